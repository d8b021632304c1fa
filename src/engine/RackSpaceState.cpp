/*
 * Hands the graph lookup to the handle cache and takes ownership of the panel view.
 */
#include "engine/RackSpaceState.h"

#include "engine/RackPanelView.h"

RackSpaceState::RackSpaceState (EngineContext& context, std::function<juce::AudioProcessorGraph*()> findGraph)
    : cachedObjects (context, std::move (findGraph))
{
}

// Defined here because unique_ptr needs the complete RackPanelView to delete it.
RackSpaceState::~RackSpaceState() = default;

void RackSpaceState::setPanelView (std::unique_ptr<RackPanelView> view)
{
    panelView = std::move (view);
}
