#include "widgets/RackView.h"

#include "engine/RackSpace.h"

RackView::RackView (RackSpace* rackspace)
    : owner (rackspace)
{
}

RackView::~RackView()
{
    selection.clear();
    currentPanel = nullptr;
    panels.clear (true);
}

RackUnit* RackView::addPanel (int sizeCode, int styleCode)
{
    auto* panel = panels.add (new RackUnit (*this, sizeCode, styleCode));
    addAndMakeVisible (panel);
    currentPanel = panel;

    if (owner != nullptr)
        owner->changed();

    return panel;
}

void RackView::deleteAllPanels()
{
    currentPanel = nullptr;
    selection.clear();
    panels.clear (true);
}

void RackView::forEachWidget (const std::function<bool (VantorWidget*)>& function) const
{
    for (auto* panel : panels)
        for (int i = 0; i < panel->getNumWidgets(); ++i)
            if (function (panel->getWidget (i)))
                return;
}

void RackView::forEachSelectedWidget (const std::function<bool (VantorWidget*)>& function) const
{
    for (auto* w : selection)
        if (function (w))
            return;
}

void RackView::selectWidget (VantorWidget* widget, bool exclusive)
{
    if (exclusive)
        selection.clear();

    if (widget != nullptr)
        selection.addIfNotAlreadyThere (widget);
}

std::vector<std::pair<VantorWidget*, int>> RackView::getWidgetsMappedToNode (juce::uint32 nodeId) const
{
    std::vector<std::pair<VantorWidget*, int>> result;

    forEachWidget ([&] (VantorWidget* w)
    {
        if (nodeId != 0 && w->getMappedNodeId() == nodeId)
            result.emplace_back (w, w->getMappedParameter());
        return false;
    });

    return result;
}

void RackView::getWidgetStatesForNode (juce::uint32 nodeId, std::vector<WidgetState>& out) const
{
    forEachWidget ([&] (VantorWidget* w)
    {
        if (nodeId != 0 && w->getMappedNodeId() == nodeId)
            out.push_back ({ w, w->getMappedParameter(), w->getValue() });
        return false;
    });
}
