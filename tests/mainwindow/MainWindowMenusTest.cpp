// The menus: names, the File menu of the default and of a named instance, the Edit
// menu in and out of the setlist view, and the Help links.

#include "mainwindow/MainWindowCommands.h"
#include "mainwindow/MainWindowMenus.h"

#include <gtest/gtest.h>

namespace
{
using C = MainWindowCommands;

/** One line per entry, submenus indented: "[id] text", "---" for separators, "# header". */
void describe (const juce::PopupMenu& menu, juce::StringArray& lines, const juce::String& indent = {})
{
    // This iterator stays on one level; the submenus are entered by the recursive call below,
    // which is what lets each level have its own indent.
    for (juce::PopupMenu::MenuItemIterator i (menu); i.next();)
    {
        auto& item = i.getItem();
        if (item.isSeparator)
            lines.add (indent + "---");
        else if (item.isSectionHeader)
            lines.add (indent + "# " + item.text);
        else if (item.subMenu != nullptr)
        {
            // The disabled mark is written for submenus alone; an ordinary entry gives the same
            // line whether it is enabled or not.
            lines.add (indent + item.text + (item.isEnabled ? "" : " (disabled)") + " >");
            // Two more spaces per level. As the tests compare whole lines, a search for "Close >"
            // finds that submenu at the top level but not inside another one.
            describe (*item.subMenu, lines, indent + "  ");
        }
        else
            lines.add (indent + "[" + juce::String::toHexString (item.itemID) + "] " + item.text);
    }
}

// Builds a new menu on each call, so a change to the context shows up in the next call.
juce::StringArray lines (const juce::String& name, const MainWindowMenus::Context& context)
{
    juce::StringArray result;
    describe (MainWindowMenus::buildMenu (name, context), result);
    return result;
}

juce::Array<int> ids (const juce::PopupMenu& menu)
{
    juce::Array<int> result;
    // The second argument makes the iterator descend into submenus, so the result is one flat list
    // in menu order and its first and last elements can be checked by position.
    for (juce::PopupMenu::MenuItemIterator i (menu, true); i.next();)
        if (i.getItem().itemID != 0)
            result.add (i.getItem().itemID);
    return result;
}
} // namespace

TEST (MainWindowMenus, ExtensionsAndActionsOnlyWhenTheyHaveEntries)
{
    // The first two arguments add "Extensions" and "Actions", each between "Options" and "Window".
    // The third stands for shutting down: it yields 8 names, two more than the basic six, although
    // both of the others are false.
    EXPECT_EQ (MainWindowMenus::getMenuBarNames (false, false, false),
               juce::StringArray ({ "File", "Edit", "View", "Options", "Window", "Help" }));
    EXPECT_EQ (MainWindowMenus::getMenuBarNames (true, false, false),
               juce::StringArray ({ "File", "Edit", "View", "Options", "Extensions", "Window", "Help" }));
    EXPECT_EQ (MainWindowMenus::getMenuBarNames (false, true, false),
               juce::StringArray ({ "File", "Edit", "View", "Options", "Actions", "Window", "Help" }));
    EXPECT_EQ (MainWindowMenus::getMenuBarNames (false, false, true).size(), 8) << "while shutting down, the list as it is";
}

TEST (MainWindowMenus, TheFileMenuOfTheDefaultInstanceManagesInstances)
{
    MainWindowMenus::Context context;
    // More names than the limit of 100, so that the cut-off itself is tested.
    for (int i = 0; i < 120; ++i)
        context.namedInstances.add ("stage" + juce::String (i));
    context.recentGigFiles = { "/gigs/a.gig", "/gigs/b.gig" };

    const auto menu = MainWindowMenus::buildMenu ("File", context);
    const auto all = ids (menu);

    EXPECT_EQ (all[0], C::newEmptyGig);
    EXPECT_EQ (all[1], C::newGigFromTemplate);
    EXPECT_TRUE (all.contains (100) && all.contains (101) && ! all.contains (102)) << "recent gigs from 100";
    EXPECT_TRUE (all.contains (C::createNewInstance));

    // At most 100 instances: every listed one has an identifier the window handles.
    EXPECT_TRUE (all.contains (201) && all.contains (300));
    // The identifiers form two blocks of 100, 201 to 300 and 301 to 400. Without the limit, 120
    // names would carry the first block to 320, into the numbers of the second.
    EXPECT_TRUE (all.contains (301) && all.contains (400) && ! all.contains (401));
    EXPECT_EQ (all.getLast(), MainWindowMenus::quitCommand);

    const auto text = lines ("File", context);
    EXPECT_FALSE (text[0].startsWith ("# ")) << "no instance header for the default instance";
    EXPECT_TRUE (text.contains ("Open Recent Script File... (disabled) >")) << "no script editor open";

    // Reuses the context with just the name changed, so the result depends on how "settings" is
    // treated.
    context.instanceName = "settings";
    EXPECT_TRUE (ids (MainWindowMenus::buildMenu ("File", context)).contains (C::createNewInstance)) << "\"settings\" is the default";
}

TEST (MainWindowMenus, ANamedInstanceShowsItsNameAndNoInstanceManagement)
{
    MainWindowMenus::Context context;
    context.instanceName = "Backup";
    // Another instance is listed on purpose: the missing submenu then follows from this instance
    // having a name, not from an empty list.
    context.namedInstances = { "Main" };

    const auto text = lines ("File", context);
    EXPECT_EQ (text[0], "# Instance: Backup");
    EXPECT_EQ (text[1], "---");
    EXPECT_FALSE (text.contains ("Open Existing Instance >"));

    const auto all = ids (MainWindowMenus::buildMenu ("File", context));
    // Checks by identifier as well as by text, so an entry that was merely renamed or moved to
    // another submenu would still be caught.
    EXPECT_FALSE (all.contains (C::createNewInstance));
    EXPECT_FALSE (all.contains (201));
}

TEST (MainWindowMenus, TheEditMenuFollowsTheSetlistViewEditModeAndShift)
{
    MainWindowMenus::Context context;
    context.rightPaneExists = true;

    auto rackspaceIds = ids (MainWindowMenus::buildMenu ("Edit", context));
    EXPECT_EQ (rackspaceIds[0], C::toggleWidgetEditMode);
    EXPECT_TRUE (rackspaceIds.contains (C::newRackspace) && rackspaceIds.contains (C::newVariation));
    EXPECT_FALSE (rackspaceIds.contains (C::newSong));
    EXPECT_FALSE (rackspaceIds.contains (C::copy)) << "copy and paste only in edit mode or the wiring view";
    EXPECT_FALSE (rackspaceIds.contains (C::findSong)) << "without the lyrics window";

    // Both words change together, but they are checked through different commands: the wiring view
    // brings copy and selectAll, the lyrics window brings findSong.
    context.wiringShowing = true;
    context.lyricsWindowVisible = true;
    rackspaceIds = ids (MainWindowMenus::buildMenu ("Edit", context));
    EXPECT_TRUE (rackspaceIds.contains (C::copy) && rackspaceIds.contains (C::selectAll));
    EXPECT_TRUE (rackspaceIds.contains (C::findSong));

    // A separate context, so that the lyrics window set above plays no part in the setlist checks.
    MainWindowMenus::Context setlist;
    setlist.setlistViewShowing = true;
    setlist.rightPaneExists = true;
    setlist.wiringShowing = true;   // the wiring tab stays selected behind the setlist view
    auto setlistIds = ids (MainWindowMenus::buildMenu ("Edit", setlist));
    EXPECT_EQ (setlistIds[0], C::newSetlist);
    EXPECT_TRUE (setlistIds.contains (C::lockUnlockSong) && setlistIds.contains (C::bulkResetSongParts));
    EXPECT_FALSE (setlistIds.contains (C::newRackspace));
    EXPECT_FALSE (setlistIds.contains (C::copy));
    EXPECT_FALSE (setlistIds.contains (C::createSetlistFromRackspaces)) << "only with Shift";

    // The one change from the menu built before, so the "Advanced" submenu and its command can be
    // put down to Shift.
    setlist.shiftHeld = true;
    EXPECT_TRUE (lines ("Edit", setlist).contains ("Advanced >"));
    EXPECT_TRUE (ids (MainWindowMenus::buildMenu ("Edit", setlist)).contains (C::createSetlistFromRackspaces));
}

TEST (MainWindowMenus, ViewOptionsAndWindowMenusListTheirCommands)
{
    MainWindowMenus::Context context;
    // Compares the complete list in order, so adding, removing or moving a command in the View
    // menu means updating this line.
    EXPECT_EQ (ids (MainWindowMenus::buildMenu ("View", context)),
               juce::Array<int> ({ C::panelsView, C::wiringView, C::setlistView, C::cycleViews, C::showHideGlobalRackspace,
                                   C::tunerView, C::zoomIn, C::zoomOut, C::zoomToFit, C::fitBlocksToView, C::toggleFullScreen }));

    const auto options = ids (MainWindowMenus::buildMenu ("Options", context));
    // The Options menu is pinned by its size and its two ends; a swap in the middle would pass.
    EXPECT_EQ (options.size(), 16);
    EXPECT_EQ (options[0], C::generalOptions);
    EXPECT_EQ (options.getLast(), C::reloadThirdPartyLibraries);

    const auto window = lines ("Window", context);
    EXPECT_TRUE (window.contains ("Close >"));
    EXPECT_EQ (ids (MainWindowMenus::buildMenu ("Window", context)).getLast(), C::closeWindow);
}

TEST (MainWindowMenus, HelpEntriesOpenTheirLocations)
{
    // The callbacks below capture these locals by reference, so both are declared before the
    // context and the menu that hold the callbacks.
    juce::StringArray opened;
    bool aboutShown = false;
    MainWindowMenus::Context context;
    // Set before the menu is built, since buildMenu receives the context and puts the actions into
    // the entries.
    context.openHelpLocation = [&] (const juce::String& location) { opened.add (location); };
    context.showAbout = [&] { aboutShown = true; };

    const auto menu = MainWindowMenus::buildMenu ("Help", context);
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator i (menu, true); i.next();)
    {
        auto& item = i.getItem();
        // Submenu titles and separators carry no action and are skipped; calling an empty
        // std::function would throw.
        if (item.action != nullptr)
        {
            // Texts and opened locations grow in step, which lets a text's index find its location
            // further down. "About Korvane..." adds a text without a location, but it comes last
            // and so shifts nothing.
            texts.add (item.text);
            item.action();
        }
    }

    // Equal lists mean that each location is opened once and in the order of getHelpLocations().
    EXPECT_EQ (opened, MainWindowMenus::getHelpLocations());
    EXPECT_TRUE (aboutShown);
    EXPECT_EQ (texts[0], "New to Korvane?");

    // It opens the "Documentation" submenu, before the user guide; the menu itself
    // starts with that submenu.
    juce::PopupMenu::MenuItemIterator top (menu);
    // Asserted because the iterator has no current item until next() has succeeded.
    ASSERT_TRUE (top.next());
    EXPECT_EQ (top.getItem().text, "Documentation");
    ASSERT_NE (top.getItem().subMenu, nullptr);
    juce::PopupMenu::MenuItemIterator inside (*top.getItem().subMenu);
    ASSERT_TRUE (inside.next());
    EXPECT_EQ (inside.getItem().text, "New to Korvane?");
    ASSERT_TRUE (inside.next());
    EXPECT_EQ (inside.getItem().text, "User Guide");
    EXPECT_EQ (opened[texts.indexOf ("Ask a Question in Our Online Community")],
               opened[texts.indexOf ("Korvane Online Community")]) << "both open the community";
    EXPECT_EQ (texts.getReference (texts.size() - 1), "About Korvane...");
}

TEST (MainWindowMenus, ActionEntriesRunTheirActions)
{
    // The actions add 1 and 10, so the sum shows which of them ran: 11 means each ran once, while
    // running the first one twice would give 12.
    int run = 0;
    MainWindowMenus::Context context;
    context.actionItems.push_back ({ "Lights On", [&] { ++run; } });
    context.actionItems.push_back ({ "Lights Off", [&] { run += 10; } });

    const auto text = lines ("Actions", context);
    ASSERT_EQ (text.size(), 2);
    // Compares the end of the line because describe() puts the identifier in brackets before the
    // text, and that number is not part of this check.
    EXPECT_TRUE (text[0].endsWith ("Lights On"));

    const auto menu = MainWindowMenus::buildMenu ("Actions", context);
    for (juce::PopupMenu::MenuItemIterator i (menu); i.next();)
        i.getItem().action();
    EXPECT_EQ (run, 11);
}

TEST (MainWindowMenus, ExtensionEntriesStandInOneSubMenuPerLibrary)
{
    int run = 0;
    MainWindowMenus::Context context;
    context.extensionItems.push_back ({ "Say Hello", [&] { ++run; }, "Example Extension" });
    context.extensionItems.push_back ({ "Say Goodbye", [&] { run += 10; }, "Example Extension" });
    context.extensionItems.push_back ({ "Dim", [&] { run += 100; }, "Light Desk" });

    const auto menu = MainWindowMenus::buildMenu ("Extensions", context);
    juce::StringArray libraries;
    for (juce::PopupMenu::MenuItemIterator i (menu); i.next();)
    {
        libraries.add (i.getItem().text);
        // Ends the test if an entry has no submenu, as the next line dereferences the pointer.
        ASSERT_NE (i.getItem().subMenu, nullptr) << i.getItem().text;
        for (juce::PopupMenu::MenuItemIterator entry (*i.getItem().subMenu); entry.next();)
            entry.getItem().action();
    }

    // Three entries from two libraries give two submenus: the entries that share a library name
    // are gathered under one title.
    EXPECT_EQ (libraries, juce::StringArray ({ "Example Extension", "Light Desk" }));
    // 1 + 10 + 100: each of the three actions ran exactly once, whichever submenu it was in.
    EXPECT_EQ (run, 111);
}
