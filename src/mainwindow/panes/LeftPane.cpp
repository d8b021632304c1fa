#include "mainwindow/panes/LeftPane.h"

#include "engine/EngineServices.h"
#include "engine/GigManager.h"
#include "inspectors/RackspaceListCommands.h"
#include "inspectors/RacksAndVariations.h"
#include "mainwindow/MainWindowCommandTargets.h"
#include "mainwindow/panes/SetlistPanel.h"
#include "mainwindow/panes/WidgetPanel.h"

namespace
{
const int rackspaceListCommands[] = {
    MainWindowCommands::newRackspace, MainWindowCommands::deleteRackspace, MainWindowCommands::rackspaceProperties,
    MainWindowCommands::duplicateRackspace, MainWindowCommands::newVariation, MainWindowCommands::deleteVariation,
    MainWindowCommands::variationProperties, MainWindowCommands::showHideGlobalRackspace,
    MainWindowCommands::quickJump, MainWindowCommands::bulkResetSongParts
};

void registerRackspaceListCommands (RacksAndVariations& list)
{
    using C = MainWindowCommands;
    namespace R = RackspaceListCommands;
    juce::Component::SafePointer<RacksAndVariations> pane (&list);
    auto gig = [] { return EngineServices::getInstance().gigManager; };

    MainWindowCommandTargets::set (C::newRackspace, [pane] { R::addNewRackspaceInteractive (pane); });
    MainWindowCommandTargets::set (C::deleteRackspace, [] { R::removeRackspaceWithConfirmation(); });
    MainWindowCommandTargets::set (C::newVariation, [pane] { R::addNewVariationInteractive (pane); });
    MainWindowCommandTargets::set (C::deleteVariation, [] { R::removeVariationWithConfirmation(); });
    MainWindowCommandTargets::set (C::rackspaceProperties, [pane, gig]
    {
        if (auto* g = gig())
            R::showRackspacePropertiesDialog (pane, g->getCurrentRackspace (false));
    });
    MainWindowCommandTargets::set (C::variationProperties, [pane, gig]
    {
        if (auto* g = gig())
            R::showVariationPropertiesDialog (pane, g->getCurrentRackspaceIndex(), g->getCurrentVariationIndex());
    });
    MainWindowCommandTargets::set (C::duplicateRackspace, [gig]
    {
        if (auto* g = gig())
            g->duplicateRackspace (g->getCurrentRackspaceIndex());
    });
    MainWindowCommandTargets::set (C::quickJump, [pane] { R::quickJump (pane); });
    MainWindowCommandTargets::set (C::bulkResetSongParts, [] { R::bulkResetSongParts(); });
    MainWindowCommandTargets::set (C::showHideGlobalRackspace, [pane]
    {
        if (pane != nullptr)
            pane->toggleGlobalRackspaceView();
    });
}
} // namespace

LeftPane::LeftPane()
{
    setName ("leftPane");
    tabs.setName ("tabs");
    tabs.setTabBarDepth (30);

    const juce::Colour tabColour (0xffd3d3d3);
    const char* const names[] = { "Racks/Variations", "Widgets", "Setlist" };

    auto* list = new RacksAndVariations();
    tabs.addTab (names[0], tabColour, list, true);

    tabs.addTab (names[1], tabColour, new WidgetPanel(), true);
    tabs.addTab (names[2], tabColour, new SetlistPanel(), true);

    registerRackspaceListCommands (*list);

    tabs.setCurrentTabIndex (0);
    tabs.setTabBarDepth (0);
    tabs.setColour (juce::TabbedComponent::outlineColourId, juce::Colour (0xff3c3c3c));
    addAndMakeVisible (tabs);
    setSize (600, 400);
}

LeftPane::~LeftPane()
{
    for (int id : rackspaceListCommands)
        MainWindowCommandTargets::set (id, nullptr);
}

SetlistPanel& LeftPane::getSetlistPanel() const
{
    return *static_cast<SetlistPanel*> (tabs.getTabContentComponent (setlist));
}

RacksAndVariations& LeftPane::getRacksAndVariations() const
{
    return *static_cast<RacksAndVariations*> (tabs.getTabContentComponent (racksAndVariations));
}

void LeftPane::resized()
{
    tabs.setBounds (getLocalBounds());
}
