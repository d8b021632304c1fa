#include "engine/RackSpaceState.h"

#include "engine/RackPanelView.h"

RackSpaceState::RackSpaceState (RackSpace& owner)
    : cachedObjects (owner)
{
}

RackSpaceState::~RackSpaceState() = default;

void RackSpaceState::setPanelView (std::unique_ptr<RackPanelView> view)
{
    panelView = std::move (view);
}
