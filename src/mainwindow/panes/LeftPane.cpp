/*
 * Builds the three tab pages and connects the rackspace list's commands to the main window's
 * command targets. The constructor adds the pages in the order of the Page enum and then registers
 * one handler per command id; the destructor resets the same ids to null. The handlers run long
 * after registration, so they hold the list through a weak pointer and look up the gig when the
 * command comes. The page getters cast by tab index and so depend on the order in which the
 * constructor adds the tabs.
 */
#include "mainwindow/panes/LeftPane.h"

#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "inspectors/RackspaceListCommands.h"
#include "inspectors/RacksAndVariations.h"
#include "mainwindow/MainWindowCommandTargets.h"
#include "mainwindow/panes/SetlistPanel.h"
#include "mainwindow/panes/WidgetPanel.h"

namespace
{
// The ids the destructor resets, the same set that registerRackspaceListCommands fills. A command
// added there must be added here too, or its handler would outlive the pane. The order has no
// meaning.
const int rackspaceListCommands[] = {
    MainWindowCommands::newRackspace, MainWindowCommands::deleteRackspace, MainWindowCommands::rackspaceProperties,
    MainWindowCommands::duplicateRackspace, MainWindowCommands::newVariation, MainWindowCommands::deleteVariation,
    MainWindowCommands::variationProperties, MainWindowCommands::showHideGlobalRackspace,
    MainWindowCommands::quickJump, MainWindowCommands::bulkResetSongParts,
    MainWindowCommands::sortRackspacesByName, MainWindowCommands::sortRackspacesByProgramChange,
    MainWindowCommands::resetProgramChangesFirstVariation, MainWindowCommands::resetProgramChangesAllVariations,
    MainWindowCommands::resetProgramChangesNewBank, MainWindowCommands::clearProgramChanges,
    MainWindowCommands::resetSongPartsToVariation, MainWindowCommands::pushSongPartChanges
};

// Gives each id in rackspaceListCommands its handler. The context is captured by reference, so it
// must live until the destructor has reset the ids.
void registerRackspaceListCommands (EngineContext& context, RacksAndVariations& list)
{
    using C = MainWindowCommands;
    namespace R = RackspaceListCommands;
    // Turns null by itself when the list component is deleted, so a handler that still holds it
    // has no dangling pointer.
    juce::Component::SafePointer<RacksAndVariations> pane (&list);
    // Looked up at each call, not once here: the handlers then act on the gig present when the
    // command is given, and do nothing when there is none.
    auto gig = [&context] { return context.findGig(); };

    MainWindowCommandTargets::set (C::newRackspace, [pane, &context] { R::addNewRackspaceInteractive (context, pane); });
    MainWindowCommandTargets::set (C::deleteRackspace, [&context] { R::removeRackspaceWithConfirmation (context); });
    MainWindowCommandTargets::set (C::newVariation, [pane, &context] { R::addNewVariationInteractive (context, pane); });
    MainWindowCommandTargets::set (C::deleteVariation, [&context] { R::removeVariationWithConfirmation (context); });
    MainWindowCommandTargets::set (C::rackspaceProperties, [pane, gig, &context]
    {
        if (auto* g = gig())
            R::showRackspacePropertiesDialog (context, pane, g->getCurrentRackspace (false));
    });
    // Rackspace and variation are passed as indices read at the moment of the command, whereas the
    // rackspace dialog above takes a pointer.
    MainWindowCommandTargets::set (C::variationProperties, [pane, gig, &context]
    {
        if (auto* g = gig())
            R::showVariationPropertiesDialog (context, pane, g->getCurrentRackspaceIndex(), g->getCurrentVariationIndex ());
    });
    MainWindowCommandTargets::set (C::duplicateRackspace, [gig]
    {
        if (auto* g = gig())
            g->duplicateRackspace (g->getCurrentRackspaceIndex());
    });
    MainWindowCommandTargets::set (C::quickJump, [pane, &context] { R::quickJump (context, pane); });
    MainWindowCommandTargets::set (C::bulkResetSongParts, [&context] { R::bulkResetSongParts (context); });
    MainWindowCommandTargets::set (C::sortRackspacesByName, [&context] { R::sortRackspacesByName (context); });
    MainWindowCommandTargets::set (C::sortRackspacesByProgramChange, [&context] { R::sortRackspacesByProgramChange (context); });
    MainWindowCommandTargets::set (C::resetProgramChangesFirstVariation, [&context] { R::resetProgramChangesFirstVariation (context); });
    MainWindowCommandTargets::set (C::resetProgramChangesAllVariations, [&context] { R::resetProgramChangesEveryVariation (context); });
    MainWindowCommandTargets::set (C::resetProgramChangesNewBank, [&context] { R::resetProgramChangesWithBanks (context); });
    MainWindowCommandTargets::set (C::clearProgramChanges, [&context] { R::removeAllProgramChanges (context); });
    MainWindowCommandTargets::set (C::resetSongPartsToVariation, [&context] { R::resetSongPartsToVariation (context); });
    MainWindowCommandTargets::set (C::pushSongPartChanges, [&context] { R::pushSongPartChanges (context); });
    MainWindowCommandTargets::set (C::showHideGlobalRackspace, [pane]
    {
        // This handler calls the list directly, so it tests the weak pointer itself.
        if (pane != nullptr)
            pane->toggleGlobalRackspaceView();
    });
}
} // namespace

LeftPane::LeftPane (EngineContext& context)
{
    setName ("leftPane");
    tabs.setName ("tabs");
    tabs.setTabBarDepth (30);

    const juce::Colour tabColour (0xffd3d3d3);
    const char* const names[] = { "Racks/Variations", "Widgets", "Setlist" };

    // Kept in a local because the registration below needs it; the tabs own it and delete it, as
    // the last argument of addTab says.
    auto* list = new RacksAndVariations (context);
    tabs.addTab (names[0], tabColour, list, true);

    tabs.addTab (names[1], tabColour, new WidgetPanel(), true);
    // Must stay the third tab: getSetlistPanel() casts the content of index 2 to this type without
    // a check.
    tabs.addTab (names[2], tabColour, new SetlistPanel (context), true);

    registerRackspaceListCommands (context, *list);

    tabs.setCurrentTabIndex (0);
    // A depth of zero hides the tab bar, so pages change through setCurrentPage() and not by a
    // click on a tab.
    tabs.setTabBarDepth (0);
    tabs.setColour (juce::TabbedComponent::outlineColourId, juce::Colour (0xff3c3c3c));
    addAndMakeVisible (tabs);
    setSize (600, 400);
}

LeftPane::~LeftPane()
{
    // This body runs before the member tabs, and the list inside it, are destroyed, so the
    // commands are unplugged while their target still exists.
    for (int id : rackspaceListCommands)
        MainWindowCommandTargets::set (id, nullptr);
}

SetlistPanel& LeftPane::getSetlistPanel() const
{
    return *static_cast<SetlistPanel*> (tabs.getTabContentComponent (setlist));
}

// The cast is unchecked and relies on the constructor having put the list at index 0.
RacksAndVariations& LeftPane::getRacksAndVariations() const
{
    return *static_cast<RacksAndVariations*> (tabs.getTabContentComponent (racksAndVariations));
}

void LeftPane::resized()
{
    tabs.setBounds (getLocalBounds());
}
