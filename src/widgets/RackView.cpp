#include "widgets/RackView.h"

#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "base/RuntimeFlags.h"
#include "engine/EngineServices.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"

RackView::RackView (RackSpace* rackspace)
    : owner (rackspace)
{
    setSize (800, 800);

    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus(); bus != nullptr && owner != nullptr)
    {
        bus->subscribe (NotificationNames::rackSpaceSwitched, this, [this]
        {
            if (! sendsPanelStateOnSwitches())
                return;
            announcedSwitches = owner->switchesTo.load();
            sendOSCPanelState (false);
        });
        bus->subscribe (NotificationNames::variationSwitched, this, [this]
        {
            // A rackspace switch takes a variation first: its name part comes with the
            // panel state that follows. A variation switch is announced twice (by the
            // rackspace and by the gig): the client hears its name part once.
            if (sendsPanelStateOnSwitches() && announcedSwitches == owner->switchesTo.load())
                sendOSCPanelState (true);
        });
    }
}

RackView::~RackView()
{
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
        bus->unsubscribeAll (this);

    selection.clear();
    currentPanel = nullptr;
    panels.clear (true);
}

RackUnit* RackView::addPanel (int sizeCode, int styleCode)
{
    auto* panel = panels.add (new RackUnit (*this, sizeCode, styleCode));
    addAndMakeVisible (panel);
    panel->setEditMode (editMode);
    currentPanel = panel;
    setSize (getWidth(), computeContentHeight (true));
    resized();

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

void RackView::removePanel (RackUnit* panel)
{
    if (! panels.contains (panel))
        return;

    if (currentPanel == panel)
        currentPanel = nullptr;

    panels.removeObject (panel, true);

    if (owner != nullptr)
        owner->changed();

    resized();
}

int RackView::getPanelHeight (int sizeCode, int viewWidth) noexcept
{
    switch (sizeCode)
    {
        case 10: return viewWidth / 6;
        case 11: return viewWidth / 4;
        case 12: return viewWidth / 3;
        case 13: return viewWidth / 2;
        default: return -1;
    }
}

int RackView::computeContentHeight (bool withAddPanel) const
{
    int height = withAddPanel ? addPanelHeight : 0;

    for (auto* panel : panels)
        height += getPanelHeight (panel->getSizeCode(), getWidth());

    return height;
}

void RackView::setEditMode (bool editing)
{
    if (! editing)
        selectWidget (nullptr, true);

    for (auto* panel : panels)
        panel->setEditMode (editing);

    editMode = editing;
    currentPanel = nullptr;
    resized();
}

void RackView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    // The rails beside the panels.
    g.setColour (juce::Colour (0xff2a2a2a));
    g.fillRect (0, 0, railWidth, getHeight());
    g.fillRect (getWidth() - railWidth, 0, railWidth, getHeight());
}

void RackView::resized()
{
    int y = editMode ? addPanelHeight + 1 : 0;

    for (auto* panel : panels)
    {
        const int h = juce::jmax (0, getPanelHeight (panel->getSizeCode(), getWidth()));
        panel->setBounds (0, y, getWidth(), h);
        y += h;
    }
}

void RackView::visibilityChanged()
{
    for (auto* panel : panels)
        panel->visibilityChanged();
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
    auto deselect = [] (VantorWidget* w)
    {
        w->selected = false;
        w->repaint();
    };

    if (widget != nullptr && selection.contains (widget))
    {
        if (exclusive)
        {
            for (auto* w : selection)
                w->lastPosition = w->getPosition();
        }
        else
        {
            selection.removeAllInstancesOf (widget);
            deselect (widget);
        }

        return;
    }

    if (exclusive)
    {
        for (auto* w : selection)
            deselect (w);

        selection.clear();
    }

    if (widget != nullptr)
    {
        widget->selected = true;
        widget->repaint();

        if (auto* panel = dynamic_cast<RackUnit*> (widget->getParentComponent()))
            currentPanel = panel;

        widget->lastPosition = widget->getPosition();
        selection.add (widget);
    }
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

//==============================================================================
void RackView::attachToEngine()
{
    EngineServices::getInstance().createPanelView = [] (RackSpace& rackspace) -> std::unique_ptr<RackPanelView>
    {
        return std::make_unique<RackView> (&rackspace);
    };
}

void RackView::appendPanel (int sizeCode, int styleCode)
{
    addPanel (sizeCode, styleCode);
}

void RackView::appendPanelFromXml (const juce::XmlElement& element, MidiAssignmentTable& assignments,
                                   ConsumedEventTable& consumedEvents)
{
    if (auto* panel = addPanel (element.getStringAttribute ("size").getIntValue(),
                                element.getStringAttribute ("style").getIntValue()))
        panel->restoreFromXml (element, &assignments, &consumedEvents);
}

std::unique_ptr<juce::XmlElement> RackView::createPanelXml (int index) const
{
    if (auto* panel = getPanel (index))
        return panel->createXml (false);

    return nullptr;
}

void RackView::clearSelectionAndCurrentPanel()
{
    selectWidget (nullptr, true);
    setCurrentPanel (nullptr);
}

void RackView::visitWidgets (const std::function<bool (PanelWidget*)>& function) const
{
    forEachWidget ([&function] (VantorWidget* w) { return function (w); });
}

void RackView::visitSelectedWidgets (const std::function<bool (PanelWidget*)>& function) const
{
    forEachSelectedWidget ([&function] (VantorWidget* w) { return function (w); });
}

std::vector<std::pair<PanelWidget*, int>> RackView::findWidgetsMappedToNode (juce::uint32 nodeId) const
{
    std::vector<std::pair<PanelWidget*, int>> result;

    for (auto& [widget, parameterIndex] : getWidgetsMappedToNode (nodeId))
        result.emplace_back (widget, parameterIndex);

    return result;
}

void RackView::forgetPanelWidget (PanelWidget* widget)
{
    // Called while the widget is being destroyed: compared by address, not cast.
    selection.removeIf ([widget] (VantorWidget* w) { return static_cast<PanelWidget*> (w) == widget; });
}

//==============================================================================
bool RackView::sendsPanelStateOnSwitches() const
{
    return owner != nullptr && owner->isActive.load() && ! owner->isTunerRackspace()
            && ! owner->isGlobalOrBackgroundRackspace() && ! owner->isBackgroundRackspace()
            && ! EngineServices::getInstance().isLoadingGig();
}

void RackView::sendOSCPanelState (bool nameOnly)
{
    auto* output = WidgetOSCOutput::get();

    if (output == nullptr || owner == nullptr || ! RuntimeFlags::oscEnabled.load() || ! owner->isActive.load()
         || owner->oscManager == nullptr)
        return;

    if (nameOnly)
    {
        // The same name part again (the same variation announced twice) tells nothing new.
        if (namePartText() != lastNamePart || currentRackspaceIndex() != lastNameIndex)
            sendNamePart (*output);
        return;
    }

    output->sendMessage (juce::OSCMessage ("/ClearAll"));
    sendNamePart (*output);
    output->sendShowState();

    forEachWidget ([] (VantorWidget* w)
    {
        if (w->handle.trim().isNotEmpty())
            w->resendCurrentValue();
        return false;
    });
}

juce::String RackView::namePartText() const
{
    const int variation = owner->activePreset;
    const auto variationName = juce::isPositiveAndBelow (variation, owner->getNumVariations()) ? owner->getVariationName (variation)
                                                                                               : juce::String();
    return owner->getScriptOwnerName() + " : " + variationName;
}

int RackView::currentRackspaceIndex()
{
    auto* gig = EngineServices::getInstance().gigManager;
    return gig != nullptr ? gig->getCurrentRackspaceIndex() : -1;
}

void RackView::sendNamePart (WidgetOSCOutput& output)
{
    const int variation = owner->activePreset;
    lastNamePart = namePartText();
    lastNameIndex = currentRackspaceIndex();
    output.sendCutText ("/RackspaceName", lastNamePart);

    juce::OSCMessage rackspaceIndex ("/RackspaceIndex");
    rackspaceIndex.addInt32 (lastNameIndex);
    output.sendMessage (rackspaceIndex);

    if (RuntimeFlags::oscEnableTxRackspacesAndSongs.load())
    {
        juce::OSCMessage switchMessage ("/Korvane/SwitchToRackSpace");
        switchMessage.addString (owner->getScriptOwnerName());
        switchMessage.addInt32 (variation);
        output.sendMessage (switchMessage);
    }
}
