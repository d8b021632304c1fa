/*
 * Turns a snapshot of the window's state, the Context, into JUCE popup menus. getMenuBarNames
 * supplies the titles, and buildMenu takes one of those titles and hands the Context, or just one
 * of its item lists, to the matching builder. The builders keep nothing between calls, so a change
 * in the program shows up only when a menu is built again from a fresh Context. Command entries go
 * through addCommands, while entries with an action of their own hold a copy of that action, since
 * it runs after the builder has returned.
 */
#include "mainwindow/MainWindowMenus.h"

#include "mainwindow/MainWindowCommands.h"

namespace
{
using C = MainWindowCommands;

// Adds the commands in the order given. With a manager, JUCE looks each id up as the entry is
// added and adds nothing for an id that is not registered, so commands must be registered before a
// menu is built. Without a manager the entries still appear under their names, but disabled.
void addCommands (juce::PopupMenu& menu, const MainWindowMenus::Context& context, std::initializer_list<int> ids)
{
    for (int id : ids)
    {
        if (context.commandManager != nullptr)
            menu.addCommandItem (context.commandManager, id);
        else
            menu.addItem (id, MainWindowCommands::getName (id, {}), false);
    }
}

// Each file gets the id base + its position, so the position can be recovered by subtracting the
// base. With base 500 and twelve files the ids run from 500 to 509 and the last two files are left
// out.
void addRecentFiles (juce::PopupMenu& menu, const juce::StringArray& files, int base)
{
    for (int i = 0; i < juce::jmin (files.size(), MainWindowMenus::maxRecentFiles); ++i)
        menu.addItem (base + i, files[i]);
}

void addLink (juce::PopupMenu& menu, const MainWindowMenus::Context& context, const juce::String& text, const juce::String& location)
{
    // The callback is copied because the entry is chosen after this function has returned, when
    // the context may be gone. An unset callback leaves an entry that does nothing.
    auto open = context.openHelpLocation;
    menu.addItem (text, [open, location] { if (open) open (location); });
}
} // namespace

bool MainWindowMenus::isDefaultInstance (const juce::String& instanceName)
{
    return instanceName.isEmpty() || instanceName == "settings";
}

juce::StringArray MainWindowMenus::getMenuBarNames (bool hasExtensionItems, bool hasActionItems, bool shuttingDown)
{
    juce::StringArray names { "File", "Edit", "View", "Options", "Extensions", "Actions", "Window", "Help" };

    if (shuttingDown)
        return names;

    // Only the title is dropped and the others keep their order: with neither kind of item, six
    // titles remain.
    if (! hasExtensionItems)
        names.removeString ("Extensions");
    if (! hasActionItems)
        names.removeString ("Actions");
    return names;
}

// Names are compared exactly, including case, so they must match the titles in getMenuBarNames. A
// title changed in only one of the two places would open as an empty menu.
juce::PopupMenu MainWindowMenus::buildMenu (const juce::String& menuName, const Context& context)
{
    if (menuName == "File")        return buildFileMenu (context);
    if (menuName == "Edit")        return buildEditMenu (context);
    if (menuName == "View")        return buildViewMenu (context);
    if (menuName == "Options")     return buildOptionsMenu (context);
    if (menuName == "Extensions")  return buildActionMenu (context.extensionItems);
    if (menuName == "Actions")     return buildActionMenu (context.actionItems);
    if (menuName == "Window")      return buildWindowMenu (context);
    if (menuName == "Help")        return buildHelpMenu (context);
    return {};
}

juce::PopupMenu MainWindowMenus::buildFileMenu (const Context& context)
{
    juce::PopupMenu menu;
    // Decides two things below: a named instance gets a header with its name, and only the default
    // instance offers to create, open or delete other instances.
    const bool defaultInstance = isDefaultInstance (context.instanceName);

    if (! defaultInstance)
    {
        menu.addSectionHeader ("Instance: " + context.instanceName);
        menu.addSeparator();
    }

    juce::PopupMenu newMenu;
    addCommands (newMenu, context, { C::newEmptyGig, C::newGigFromTemplate });
    menu.addSubMenu ("New", newMenu);

    addCommands (menu, context, { C::openGig });

    // With no recent files the sub-menu stays empty, and JUCE then shows its parent entry
    // disabled. It has to be filled before addSubMenu, which takes the menu by value: entries
    // added afterwards would not appear.
    juce::PopupMenu recent;
    addRecentFiles (recent, context.recentGigFiles, recentGigBase);
    menu.addSubMenu ("Open Recent", recent);

    addCommands (menu, context, { C::saveGig, C::saveGigAs });
    menu.addSeparator();
    addCommands (menu, context, { C::importRackspace, C::exportRackspace, C::exportAllRackspaces });

    if (defaultInstance)
    {
        menu.addSeparator();
        addCommands (menu, context, { C::createNewInstance });

        juce::PopupMenu openInstances, deleteInstances;
        // Both sub-menus use the same position, so the third name gets the ids 203 and 303. The
        // cap keeps the two ranges apart: the last open id is 201 + 99 = 300, one below
        // deleteInstanceBase. Raising the cap without moving that base would give an open entry
        // the id of a delete entry.
        for (int i = 0; i < juce::jmin (context.namedInstances.size(), maxInstances); ++i)
        {
            openInstances.addItem (openInstanceBase + i, context.namedInstances[i]);
            deleteInstances.addItem (deleteInstanceBase + i, context.namedInstances[i]);
        }
        menu.addSubMenu ("Open Existing Instance", openInstances);
        menu.addSubMenu ("Delete Existing Instance", deleteInstances);
    }

    menu.addSeparator();
    addCommands (menu, context, { C::importSongs, C::exportSelectedSong, C::exportAllSetlistSongs, C::createGigFromSetlist });
    menu.addSeparator();
    addCommands (menu, context, { C::loadLyricsChords, C::saveLyricsChords, C::importChordProFiles });
    menu.addSeparator();
    addCommands (menu, context, { C::openScriptFromFile });

    // The files are listed in any case, but the sub-menu can be opened only while a script editor
    // exists.
    juce::PopupMenu recentScripts;
    addRecentFiles (recentScripts, context.recentScriptFiles, recentScriptBase);
    menu.addSubMenu ("Open Recent Script File...", recentScripts, context.scriptEditorExists);

    addCommands (menu, context, { C::saveScriptToFile });
    menu.addSeparator();

    // The quit entry is there even when no command manager knows the quit command.
    if (context.commandManager != nullptr && context.commandManager->getCommandForID (quitCommand) != nullptr)
        menu.addCommandItem (context.commandManager, quitCommand);
    else
        menu.addItem (quitCommand, "Quit");

    return menu;
}

// setlistViewShowing is tested twice because the clipboard block and undo lie between the two
// view-dependent halves and serve both views.
juce::PopupMenu MainWindowMenus::buildEditMenu (const Context& context)
{
    juce::PopupMenu menu;

    if (! context.setlistViewShowing)
    {
        addCommands (menu, context, { C::toggleWidgetEditMode });
        menu.addSeparator();
        addCommands (menu, context, { C::newRackspace, C::duplicateRackspace, C::deleteRackspace, C::rackspaceProperties, C::quickJump });
        menu.addSeparator();
        addCommands (menu, context, { C::newVariation, C::deleteVariation, C::variationProperties, C::resetSongPartsToVariation });

        if (context.lyricsWindowVisible)
        {
            menu.addSeparator();
            addCommands (menu, context, { C::findSong });
        }
    }
    else
    {
        addCommands (menu, context, { C::newSetlist, C::removeSetlist, C::duplicateSetlist, C::renameSetlist });
        menu.addSeparator();
        addCommands (menu, context, { C::newSong, C::duplicateSong, C::removeSong, C::songProperties, C::findSong,
                                      C::addSongsToSetlist, C::lockUnlockSong, C::quickJump });
        menu.addSeparator();
        addCommands (menu, context, { C::newSongPart, C::duplicateSongPart, C::removeSongPart, C::songPartProperties,
                                      C::pushSongPartChanges, C::bulkResetSongParts });
    }

    // The clipboard commands need the right pane. Edit mode is then enough in either view, but the
    // wiring view counts only outside the setlist view: with the setlist showing, wiringShowing
    // true and editMode false, the block is left out.
    if (context.rightPaneExists && (context.editMode || (! context.setlistViewShowing && context.wiringShowing)))
    {
        menu.addSeparator();
        addCommands (menu, context, { C::copy, C::paste, C::duplicate, C::selectAll });
    }

    menu.addSeparator();
    addCommands (menu, context, { C::undo });
    menu.addSeparator();

    if (! context.setlistViewShowing)
    {
        addCommands (menu, context, { C::sortRackspacesByProgramChange, C::sortRackspacesByName });
        juce::PopupMenu reset;
        addCommands (reset, context, { C::resetProgramChangesFirstVariation, C::resetProgramChangesAllVariations,
                                       C::resetProgramChangesNewBank, C::clearProgramChanges });
        menu.addSubMenu ("Reset Program Change Assignments", reset);
        menu.addSeparator();
        addCommands (menu, context, { C::insertPlugin });
        menu.addSeparator();
        addCommands (menu, context, { C::scriptHelper });
    }
    else
    {
        addCommands (menu, context, { C::insertPlugin });
        menu.addSeparator();
        addCommands (menu, context, { C::sortSongsByProgramChange, C::sortSongsByName });
        juce::PopupMenu reset;
        addCommands (reset, context, { C::resetSongProgramChangesFirstPart, C::resetSongProgramChangesAllParts,
                                       C::resetSongProgramChangesNewBank, C::clearSongProgramChanges,
                                       C::syncProgramChangesWithAllSongs });
        menu.addSubMenu ("Reset Program Change Assignments", reset);

        // This is the key's state from when the context was filled, so pressing Shift with the
        // menu already open does not add the sub-menu.
        if (context.shiftHeld)
        {
            juce::PopupMenu advanced;
            addCommands (advanced, context, { C::createSetlistFromRackspaces });
            menu.addSubMenu ("Advanced", advanced);
        }
    }

    return menu;
}

// Reads nothing but the command manager from the context, as do the Options and Window menus.
// Their entries are the same in every view, and whether one is enabled is left to the manager.
juce::PopupMenu MainWindowMenus::buildViewMenu (const Context& context)
{
    juce::PopupMenu menu;
    addCommands (menu, context, { C::panelsView, C::wiringView, C::setlistView, C::cycleViews,
                                  C::showHideGlobalRackspace, C::tunerView });
    menu.addSeparator();
    addCommands (menu, context, { C::zoomIn, C::zoomOut, C::zoomToFit, C::fitBlocksToView });
    menu.addSeparator();
    addCommands (menu, context, { C::toggleFullScreen });
    return menu;
}

juce::PopupMenu MainWindowMenus::buildOptionsMenu (const Context& context)
{
    juce::PopupMenu menu;
    addCommands (menu, context, { C::generalOptions, C::displayOptions, C::audioSetup, C::globalMidiOptions,
                                  C::setlistOptions, C::recordingOptions, C::midiPortsOptions, C::oscSetup,
                                  C::scriptingOptions, C::extensionsOptions, C::locationsOptions, C::tapTempoOptions });
    menu.addSeparator();
    addCommands (menu, context, { C::exportAllOptions, C::importAllOptions });
    menu.addSeparator();
    addCommands (menu, context, { C::recompileAllScripts });
    menu.addSeparator();
    addCommands (menu, context, { C::reloadThirdPartyLibraries });
    return menu;
}

juce::PopupMenu MainWindowMenus::buildWindowMenu (const Context& context)
{
    juce::PopupMenu menu;
    addCommands (menu, context, { C::pluginManager, C::rigManager, C::globalMidiMonitor, C::songLyricsChords,
                                  C::midiAssignments, C::pluginsInUse, C::measureDeviceLatency });
    menu.addSeparator();
    addCommands (menu, context, { C::openContentFolders });
    menu.addSeparator();
    addCommands (menu, context, { C::rackspaceScriptEditor, C::globalRackspaceScriptEditor, C::songScriptEditor,
                                  C::gigScriptEditor, C::logWindow });
    menu.addSeparator();
    juce::PopupMenu close;
    addCommands (close, context, { C::closeActivePluginWindow, C::closeAllPluginWindows, C::closeWindow });
    menu.addSubMenu ("Close", close);
    return menu;
}

// Kept by hand beside the addLink calls in buildHelpMenu, so a link added, moved or removed there
// needs the same change here. The key "community" stands twice because two entries lead to it, one
// under Support and one under Community.
juce::StringArray MainWindowMenus::getHelpLocations()
{
    return { "newuser", "userguide", "osccommands", "kvlanguage", "kvsystemfunctions", "support", "community",
             "community", "communitycontent", "youtube", "facebook", "twitter", "instagram" };
}

juce::PopupMenu MainWindowMenus::buildHelpMenu (const Context& context)
{
    juce::PopupMenu menu;

    juce::PopupMenu documentation;
    addLink (documentation, context, "New to Korvane?", "newuser");
    addLink (documentation, context, "User Guide", "userguide");
    addLink (documentation, context, "OSC Messages", "osccommands");
    documentation.addSeparator();
    addLink (documentation, context, "KV Script Language Manual", "kvlanguage");
    addLink (documentation, context, "KV Script System Functions", "kvsystemfunctions");
    menu.addSubMenu ("Documentation", documentation);

    juce::PopupMenu support;
    addLink (support, context, "Support Center", "support");
    addLink (support, context, "Ask a Question in Our Online Community", "community");
    menu.addSubMenu ("Support", support);

    addCommands (menu, context, { C::showHint });
    menu.addSeparator();

    juce::PopupMenu community;
    addLink (community, context, "Korvane Online Community", "community");
    addLink (community, context, "Community Shared Gigs, Rackspaces and More", "communitycontent");
    menu.addSubMenu ("Community", community);

    juce::PopupMenu social;
    addLink (social, context, "YouTube", "youtube");
    addLink (social, context, "Facebook", "facebook");
    addLink (social, context, "Twitter", "twitter");
    addLink (social, context, "Instagram", "instagram");
    menu.addSubMenu ("Social Channels", social);
    menu.addSeparator();

    // Copied for the same reason as in addLink: the entry must not refer to the context once the
    // menu is open.
    auto about = context.showAbout;
    menu.addItem ("About Korvane...", [about] { if (about) about(); });
    return menu;
}

// Only neighbours are gathered. The groups A, A, none, B give a sub-menu A with two entries, a
// direct entry and a sub-menu B, while A, B, A gives two sub-menus named A. Items of one group
// must therefore arrive next to each other.
juce::PopupMenu MainWindowMenus::buildActionMenu (const std::vector<ActionItem>& items)
{
    juce::PopupMenu menu;
    // There is no increment here because the inner loop moves i on, by at least one each round.
    for (size_t i = 0; i < items.size();)
    {
        // Stays bound to the first item of the run while i advances, so the later items are
        // compared with that one.
        const auto& group = items[i].group;
        juce::PopupMenu sub;
        auto& target = group.isEmpty() ? menu : sub;

        // A run of entries of one group (an extension library) fills its sub-menu.
        do
        {
            auto action = items[i].action;
            target.addItem (items[i].text, true, false, [action] { if (action) action(); });
            ++i;
        }
        while (group.isNotEmpty() && i < items.size() && items[i].group == group);

        // Attached only after the run is complete, since the sub-menu is passed by value. For an
        // ungrouped item it is empty and is dropped.
        if (group.isNotEmpty())
            menu.addSubMenu (group, sub);
    }
    return menu;
}
