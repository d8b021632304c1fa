// The plug-in manager's table: rows of every state, the filter and counts, sorting,
// the right-click menus, double clicks, keywords, copying and removing rows.

#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "plugins/KnownPluginSettings.h"
#include "plugins/PluginManagerComponent.h"
#include "MessagePump.h"
#include "Screenshot.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
// Builds a made-up plug-in whose name also serves as its descriptive name and as part of its file
// path. The uid goes into both id fields, so different uids keep the entries distinct in the list.
// Only "Synth" gets 0 inputs; other categories get 2.
KVPluginDescription vst (const juce::String& name, const juce::String& maker, int uid, const juce::String& category)
{
    KVPluginDescription d;
    d.name = d.descriptiveName = name;
    d.pluginFormatName = "VST";
    d.category = category;
    d.manufacturerName = maker;
    d.version = "1.0";
    d.fileOrIdentifier = "/opt/kvtest-missing/" + name + "-vst.so";   // files that do not exist
    d.uniqueId = d.deprecatedUid = uid;
    d.numInputChannels = category == "Synth" ? 0 : 2;
    d.numOutputChannels = 2;
    return d;
}

// Each test starts with five rows: three plug-ins, then two failed files in rows 3 and 4. Kars
// keeps the default settings apart from what vst() fills in, MVerb is disabled, and 3BandEQ loads
// delayed.
struct PluginManagerTable : ::testing::Test
{
    kvtest::TempFolder folder;
    juce::AudioPluginFormatManager formats;
    juce::KnownPluginList list;
    std::unique_ptr<PluginManager> manager;
    std::unique_ptr<PluginManagerComponent> table;

    void SetUp() override
    {
        // The settings are one instance shared by the whole process, so whatever an earlier test
        // stored has to go before these three are written.
        KnownPluginSettings::getInstance().clear();
        auto kars = vst ("Kars", "falkTX", 1, "Synth");
        auto verb = vst ("MVerb", "Martin Eastwood, falkTX", 2, "Effect");
        verb.isEnabled = false;
        verb.userKeywords = "room";
        auto eq = vst ("3BandEQ", "DISTRHO", 3, "Effect");
        eq.useDelayedLoading = true;
        eq.userKeywords = "tone shaping";
        // The quotes inside this text are there for the filter and the copy tests, which both have
        // to cope with them.
        eq.descriptiveName = "3 Band \"EQ\"";
        for (auto* d : { &kars, &verb, &eq })
        {
            // The list is a plain juce::KnownPluginList, whose entries have no room for isEnabled,
            // useDelayedLoading or userKeywords. Those fields live in the settings, so each
            // plug-in has to be stored in both places.
            KnownPluginSettings::getInstance().setSettings (*d);
            list.addType (*d);
        }
        list.addToBlacklist ("/usr/lib/vst/KVCrashOnDescribe.so");
        list.addToBlacklist ("/usr/lib/vst/KVHangOnDescribe.so");

        // The last argument is the properties file for the scan folders. None is needed here; the
        // folder dialog test builds a second manager that has one.
        manager = std::make_unique<PluginManager> (formats, list, folder / "RecentlyCrashedPluginsList", nullptr);
        table = std::make_unique<PluginManagerComponent> (*manager);
        table->setSize (900, 300);
        // The additions above are announced by asynchronous change messages. Running the message
        // loop here delivers them before a test begins to look.
        kvtest::pump();
    }

    void TearDown() override
    {
        // The table was built on the manager, so it has to go first. Both are gone before the
        // shared settings are cleared.
        table.reset();
        manager.reset();
        KnownPluginSettings::getInstance().clear();
    }

    // Names in the order shown, after filtering and sorting. getEntryForRow turns a row into an
    // entry number: numbers below getNumTypes() are plug-ins, the rest are failed files. With 3
    // plug-ins, entry 4 is failed file 4 - 3 = 1.
    juce::StringArray namesInRows() const
    {
        juce::StringArray names;
        for (int r = 0; r < table->getNumVisibleRows(); ++r)
        {
            const auto entry = table->getEntryForRow (r);
            names.add (entry < list.getNumTypes() ? list.getTypes()[entry].name : juce::String ("failed"));
        }
        return names;
    }

    // Names in the order of the list itself. Comparing this with namesInRows() tells a sort that
    // moved the list from one that only moved the rows.
    juce::StringArray namesInList() const
    {
        juce::StringArray names;
        for (auto& t : list.getTypes())
            names.add (t.name);
        return names;
    }

    // Gives -1 when the filter hides the plug-in or it is no longer in the list. Look rows up
    // again after a sort, since their numbers change.
    int rowOf (const juce::String& name) const   { return namesInRows().indexOf (name); }

    // Reads a plug-in together with its stored settings, which list.getTypes() alone would not
    // give. An unknown name yields a default description, not a failure.
    KVPluginDescription record (const juce::String& name) const
    {
        for (auto& d : KnownPluginSettings::getInstance().getDescriptions (list))
            if (d.name == name)
                return d;
        return {};
    }

    // Replaces the selection. The last argument of selectRow is false so that each row is added;
    // with true only the last row would stay selected.
    void select (std::initializer_list<int> rows)
    {
        table->getTable().deselectAllRows();
        for (auto r : rows)
            table->getTable().selectRow (r, false, false);
    }
};
}

TEST_F (PluginManagerTable, CountsAndTheFilterFollowTheWords)
{
    EXPECT_EQ (5, table->getNumVisibleRows());
    // The total includes the failed rows: 3 plug-ins + 2 failed files = 5.
    EXPECT_EQ (juce::String ("5 total | 2 failed"), table->getCountText());
    EXPECT_EQ (juce::Colours::white, table->getFilterLabel().findColour (juce::Label::textColourId));
    kvtest::saveScreenshot (*table, "plugin_manager_rows");

    // Every word must occur (any case) in the name, version, category, info, file,
    // maker, format or keywords; failed rows are searched by their path.
    const struct { const char* text; int rows; int failedRows; } filters[] =
    {
        { "falktx", 2, 0 }, { "tone", 1, 0 }, { "FALKTX effect", 1, 0 }, { "crash", 1, 1 }, { "vst describe", 2, 2 },
        { "\"band \"EQ\"\"", 0, 0 }, { "\"EQ\"", 1, 0 }, { "nothing like it", 0, 0 }, { "  ", 5, 2 },
    };
    // Both numbers in the count text describe the filtered rows. "FALKTX effect" leaves only
    // MVerb, as Kars has the same maker word but is a Synth. "vst describe" leaves the two failed
    // paths, because no plug-in contains "describe". Blanks alone count as no filter, so all five
    // rows return.
    for (auto& f : filters)
    {
        table->setFilterText (f.text);
        EXPECT_EQ (f.rows, table->getNumVisibleRows()) << f.text;
        EXPECT_EQ (juce::String (f.rows) + " total | " + juce::String (f.failedRows) + " failed", table->getCountText()) << f.text;
    }

    table->setFilterText ("falktx");
    // The label turns red while a filter is active, and white again once the text is empty.
    EXPECT_EQ (juce::Colour (0xffff0000), table->getFilterLabel().findColour (juce::Label::textColourId));
    kvtest::saveScreenshot (*table, "plugin_manager_filtered");
    table->setFilterText ("");
    EXPECT_EQ (juce::Colours::white, table->getFilterLabel().findColour (juce::Label::textColourId));

    // A change of the list shows at once.
    list.removeType (list.getTypes()[0]);
    // The list broadcasts its change asynchronously, so the message loop has to run before the
    // table hears of it.
    kvtest::pump();
    EXPECT_EQ (4, table->getNumVisibleRows());

    // An empty list.
    list.clear();
    // KnownPluginList::clear() removes the plug-ins only. Without this second call the two failed
    // files would still be counted.
    list.clearBlacklistedFiles();
    kvtest::pump();
    EXPECT_EQ (juce::String ("0 total | 0 failed"), table->getCountText());
    kvtest::saveScreenshot (*table, "plugin_manager_empty");
}

TEST_F (PluginManagerTable, SortingOrdersTheListOrOnlyTheRows)
{
    table->sortOrderChanged (PluginManagerComponent::nameColumn, true);
    EXPECT_EQ (juce::StringArray ({ "3BandEQ", "Kars", "MVerb" }), namesInList());
    table->sortOrderChanged (PluginManagerComponent::nameColumn, false);
    // This descending order is the starting point for the next sorts, which rely on ties staying
    // as they are.
    EXPECT_EQ (juce::StringArray ({ "MVerb", "Kars", "3BandEQ" }), namesInList());

    // Disabled before enabled; the others keep their order.
    table->sortOrderChanged (PluginManagerComponent::enabledColumn, true);
    // MVerb is the only disabled plug-in. Kars and 3BandEQ tie and stay as they were; breaking the
    // tie by name would have put 3BandEQ before Kars.
    EXPECT_EQ (juce::StringArray ({ "MVerb", "Kars", "3BandEQ" }), namesInList());
    table->sortOrderChanged (PluginManagerComponent::loadTypeColumn, true);
    // Going forwards, immediate loading comes before delayed loading, so 3BandEQ stays last.
    // Backwards it moves to the front, and only that first place is checked.
    EXPECT_EQ (juce::StringArray ({ "MVerb", "Kars", "3BandEQ" }), namesInList());
    table->sortOrderChanged (PluginManagerComponent::loadTypeColumn, false);
    EXPECT_EQ (juce::String ("3BandEQ"), namesInList()[0]);

    // The maker, with the name breaking ties; the settings stay with their plug-ins.
    table->sortOrderChanged (PluginManagerComponent::makerColumn, true);
    // The order holds only if case is ignored: the maker of Kars begins with a small "f", which
    // would otherwise sort after the capital "M" of MVerb's maker.
    EXPECT_EQ (juce::StringArray ({ "3BandEQ", "Kars", "MVerb" }), namesInList());
    // Sorting moves the list entries, while the settings are kept elsewhere. These two checks show
    // that each plug-in still finds its own.
    EXPECT_FALSE (record ("MVerb").isEnabled);
    EXPECT_EQ (juce::String ("tone shaping"), record ("3BandEQ").userKeywords);

    // Keywords order the rows only: empty ones and failed files last either way.
    const auto listBefore = namesInList();
    table->sortOrderChanged (PluginManagerComponent::keywordsColumn, true);
    // "room" comes before "tone shaping", Kars has no keywords, and the failed files follow.
    // Backwards, only the first two swap.
    EXPECT_EQ (juce::StringArray ({ "MVerb", "3BandEQ", "Kars", "failed", "failed" }), namesInRows());
    table->sortOrderChanged (PluginManagerComponent::keywordsColumn, false);
    EXPECT_EQ (juce::StringArray ({ "3BandEQ", "MVerb" }), juce::StringArray (namesInRows().begin(), 2));
    EXPECT_EQ (listBefore, namesInList());

    // Deleting two selected rows in that order removes exactly those entries.
    select ({ 0, 4 });
    // Either failed file may be in row 4, so its path is looked up. This has to happen before the
    // deletion, which changes both the entry numbers and the number of plug-ins they are offset
    // by.
    const auto failedShown = list.getBlacklistedFiles()[table->getEntryForRow (4) - list.getNumTypes()];
    // Answers each box with button 0 and records it, so no real dialog waits for a click. It has
    // to exist before the key press.
    DialogService::ScopedHandler boxes (0);
    table->getTable().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
    EXPECT_EQ (juce::StringArray ({ "Kars", "MVerb" }), namesInList());
    EXPECT_FALSE (list.getBlacklistedFiles().contains (failedShown));
    EXPECT_EQ (1, list.getBlacklistedFiles().size());
    // One question covers both rows, although one is a plug-in and the other a failed file.
    ASSERT_EQ (1u, boxes.getRequests().size());
    EXPECT_EQ (juce::String ("Removing Plugins From This List"), boxes.getRequests()[0].title);
}

TEST_F (PluginManagerTable, RightClickMenusChangeEverySelectedPlugin)
{
    // MVerb is left out of the selection, so the checks below can separate selected plug-ins from
    // the rest.
    select ({ rowOf ("Kars"), rowOf ("3BandEQ") });

    // The Enabled column's menu: two items, the state ticked.
    const auto menu = table->createCellMenu (rowOf ("Kars"), PluginManagerComponent::enabledColumn);
    juce::StringArray items;
    // A "*" is added to ticked items so that text and state fit in one comparison.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (it.getItem().text + (it.getItem().isTicked ? "*" : ""));
    EXPECT_EQ (juce::StringArray ({ "Enable*", "Disable" }), items);

    // The name column's menu: sub-menus and entries needing a single selection greyed.
    juce::StringArray wide;
    const auto nameMenu = table->createCellMenu (rowOf ("Kars"), PluginManagerComponent::nameColumn);
    // Separators are skipped and a "-" marks a greyed item. The last three entries are greyed
    // because two rows are selected.
    for (juce::PopupMenu::MenuItemIterator it (nameMenu); it.next();)
        if (! it.getItem().isSeparator)
            wide.add (it.getItem().text + (it.getItem().isEnabled ? "" : "-"));
    EXPECT_EQ (juce::StringArray ({ "Enabled", "Load Type", "User Keywords", "Remove From List", "Copy as Tab Delimited",
                                    "Locate Plugin-", "Plugin Architecture...-", "More About This Plugin...-" }), wide);

    // The command is given on the row of Kars but has to reach 3BandEQ too. As the checks show,
    // 1002 disables, 1004 turns delayed loading on and 1003 turns it off.
    table->cellMenuItemChosen (1002, rowOf ("Kars"));
    EXPECT_FALSE (record ("Kars").isEnabled);
    EXPECT_FALSE (record ("3BandEQ").isEnabled);
    EXPECT_FALSE (record ("MVerb").isEnabled);     // was disabled before
    table->cellMenuItemChosen (1004, rowOf ("Kars"));
    EXPECT_TRUE (record ("Kars").useDelayedLoading);
    table->cellMenuItemChosen (1003, rowOf ("Kars"));
    // 3BandEQ started with delayed loading on, and 1004 set it again, so a false here comes from
    // 1003.
    EXPECT_FALSE (record ("3BandEQ").useDelayedLoading);
    kvtest::saveScreenshot (*table, "plugin_manager_disabled_rows");

    // The saved list carries the change.
    const auto xml = KnownPluginSettings::getInstance().createListXml (list);
    // All three are expected to be disabled: Kars and 3BandEQ through 1002, MVerb since SetUp().
    for (auto* p : xml->getChildWithTagNameIterator ("PLUGIN"))
        EXPECT_EQ (0, p->getIntAttribute ("isEnabled")) << p->getStringAttribute ("name");

    // Failed rows get their own menu.
    juce::StringArray failedItems;
    // Row 4 is a failed file, as the three plug-ins fill rows 0 to 2. Its menu has no entries for
    // enabling, load type or keywords.
    const auto failedMenu = table->createCellMenu (4, PluginManagerComponent::infoColumn);
    for (juce::PopupMenu::MenuItemIterator it (failedMenu); it.next();)
        failedItems.add (it.getItem().text);
    EXPECT_EQ (juce::StringArray ({ "Locate Plugin", "Plugin Architecture...", "Remove From List", "Copy as Tab Delimited" }), failedItems);
}

TEST_F (PluginManagerTable, DoubleClicksInsertWarnOrEditKeywords)
{
    juce::StringArray inserted;
    // Records which plug-ins the manager is asked to insert, so a refused double click shows up as
    // an unchanged count.
    manager->onInsertPlugin = [&] (const KVPluginDescription& d) { inserted.add (d.name); };
    const juce::MouseEvent* noEvent = nullptr;
    const auto doubleClick = [&] (int row, int column) { table->cellDoubleClicked (row, column, *noEvent); };

    // Types 200 characters into a box that has a text field and answers with button 0. The
    // warnings have no such field, so findField gives null for them. The request is taken by
    // reference, so that the typed text gets back to the code that asked.
    DialogService::ScopedHandler boxes ([] (DialogService::Request& r)
    {
        if (auto* field = r.findField (DialogService::Field::Kind::text))
            field->text = juce::String::repeatedString ("k", 200);
        return 0;
    });

    doubleClick (rowOf ("Kars"), PluginManagerComponent::nameColumn);
    EXPECT_EQ (juce::StringArray ("Kars"), inserted);

    doubleClick (rowOf ("MVerb"), PluginManagerComponent::makerColumn);
    // Row 3 is the first failed file. It gets the "invalid" warning, while MVerb above is valid
    // but disabled.
    doubleClick (3, PluginManagerComponent::nameColumn);
    doubleClick (rowOf ("Kars"), PluginManagerComponent::enabledColumn);   // nothing
    // Still just Kars: of the three double clicks since, two opened a warning and the one in the
    // Enabled column did nothing.
    EXPECT_EQ (1, inserted.size());
    ASSERT_EQ (2u, boxes.getRequests().size());
    EXPECT_EQ (juce::String ("Plugin is disabled"), boxes.getRequests()[0].title);
    EXPECT_EQ (juce::String ("The plugin MVerb must be enabled before it can be loaded"), boxes.getRequests()[0].message);
    EXPECT_EQ (juce::String ("Plugin is invalid"), boxes.getRequests()[1].title);

    // The keywords column edits the keywords: at most 127 characters are kept.
    doubleClick (rowOf ("Kars"), PluginManagerComponent::keywordsColumn);
    ASSERT_EQ (3u, boxes.getRequests().size());
    EXPECT_EQ (juce::String ("User keywords"), boxes.getRequests()[2].title);
    EXPECT_EQ (juce::String ("Edit your user keywords"), boxes.getRequests()[2].message);
    // 200 characters were typed and the first 127 are stored.
    EXPECT_EQ (juce::String::repeatedString ("k", 127), record ("Kars").userKeywords);
}

TEST_F (PluginManagerTable, CopyLocateAndArchitectureActOnTheSelection)
{
    select ({ rowOf ("Kars"), rowOf ("3BandEQ"), 3 });
    const auto lines = juce::StringArray::fromLines (table->createTabDelimitedText());
    // The header plus two plug-ins makes three lines. The selected failed file in row 3 adds none.
    ASSERT_EQ (3, lines.size());
    EXPECT_EQ (juce::String ("Name\tFormat\tCategory\tManufacturer\tDescription\tVersion\tKeywords\tFileInfo"), lines[0]);
    // Fields are wrapped in quotes, so quotes inside a field become spaces: 3 Band "EQ" turns into
    // 3 Band, two spaces, EQ and a closing space. The place of the line is left open, as it
    // depends on the row order.
    EXPECT_TRUE (lines.contains ("\"3BandEQ\"\t\"VST\"\t\"Effect\"\t\"DISTRHO\"\t\"3 Band  EQ \"\t\"1.0\"\t\"tone shaping\"\t\"/opt/kvtest-missing/3BandEQ-vst.so\""))
        << lines.joinIntoString ("\n");

    // Ctrl+C copies the same text: the table leaves the key to the manager.
    {
        // The inner block ends this handler before the next one is made, so each counts only its
        // own boxes.
        DialogService::ScopedHandler notice (0);
        const juce::KeyPress ctrlC ('c', juce::ModifierKeys::commandModifier, 0);
        // Puts known text on the clipboard first, so that a copy which did nothing would be
        // noticed.
        juce::SystemClipboard::copyTextToClipboard ("before");
        // Returning false is what lets JUCE pass the key on to the parent component. If the table
        // used it up, the manager would never see Ctrl+C.
        EXPECT_FALSE (table->getTable().keyPressed (ctrlC));
        EXPECT_TRUE (table->keyPressed (ctrlC));
        EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), table->createTabDelimitedText());
        ASSERT_EQ (1u, notice.getRequests().size());
        EXPECT_EQ (juce::String ("Plugins copied to clipboard"), notice.getRequests()[0].title);
    }

    DialogService::ScopedHandler boxes (0);

    // Locate acts on the highest selected row: a file that does not exist.
    select ({ rowOf ("Kars") });
    table->locatePlugin();
    ASSERT_EQ (1u, boxes.getRequests().size());
    EXPECT_EQ (juce::String ("This entry does not not seem to be a valid file: /opt/kvtest-missing/Kars-vst.so"), boxes.getRequests()[0].message);

    table->showPluginArchitecture();
    ASSERT_EQ (2u, boxes.getRequests().size());
    EXPECT_EQ (juce::String ("Plugin Architecture"), boxes.getRequests()[1].title);
    EXPECT_EQ (juce::String ("This plugin cannot be tested."), boxes.getRequests()[1].message);

    // Two rows selected: the architecture needs exactly one.
    select ({ 0, 1 });
    table->showPluginArchitecture();
    // The count stays at 2: with two rows selected the call opens no box at all, not even a
    // warning.
    EXPECT_EQ (2u, boxes.getRequests().size());
}

TEST_F (PluginManagerTable, TheMenusAndTheFolderDialogAsShown)
{
    // On screen with the focus, as a performer sees them (a menu of a process in the
    // background closes at once).
    table->setSize (900, 420);
    // Gives the component its own window, which the menus need for their screen positions.
    table->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    table->setVisible (true);
    table->toFront (true);
    // Showing the window and giving it the focus finish through the message loop, so this wait is
    // longer than the usual one.
    kvtest::pump (200);
    select ({ 0 });

    // Each menu as it opens below its button (the row menu beside the row).
    const auto shot = [&] (juce::PopupMenu menu, juce::Point<int> at, const juce::String& name)
    {
        // The menu is opened from inside the callback so that the helper can catch it as the next
        // new window.
        EXPECT_TRUE (kvtest::saveScreenshotOfNextWindow ([&]
        {
            // A rectangle of 1 by 1 pixel moved to the point, in screen coordinates, stands in for
            // the button the menu belongs to.
            menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (juce::Rectangle<int> (1, 1) + table->localPointToGlobal (at)));
        }, name).existsAsFile()) << name;
        // The menu has to be closed, and the closing processed, before the next shot; otherwise it
        // would still be open when the next menu appears.
        juce::PopupMenu::dismissAllActiveMenus();
        kvtest::pump (50);
    };
    shot (table->createManageMenu(), { 8, 390 }, "plugin_manager_manage_menu");
    shot (table->createScanMenu(), { 100, 390 }, "plugin_manager_scan_menu");
    shot (table->createCellMenu (0, PluginManagerComponent::nameColumn), { 60, 70 }, "plugin_manager_row_menu");

    juce::StringArray manageItems;
    const auto manageMenu = table->createManageMenu();
    for (juce::PopupMenu::MenuItemIterator it (manageMenu); it.next();)
        if (! it.getItem().isSeparator)
            manageItems.add (juce::String (it.getItem().itemID) + (it.getItem().isEnabled ? "" : "-"));
    // The ids are listed in menu order, which is not numeric: 8 sits between 2 and 3. No "-"
    // appears, so every item is enabled.
    EXPECT_EQ (juce::StringArray ({ "1", "2", "8", "3", "4", "5", "6", "7", "9", "10", "11" }), manageItems);

    // The folder dialog of the VST format, then cancelled: nothing stored.
    kvtest::TempFolder optionsFolder;
    juce::PropertiesFile::Options options;
    options.applicationName = "folders";
    // The folder is declared before this file and therefore outlives it, which matters because a
    // PropertiesFile saves pending changes when it is destroyed.
    juce::PropertiesFile optionsFile (optionsFolder / "folders.settings", options);
    juce::AudioPluginFormatManager vstFormats;
    // The format manager takes ownership of the new format. The fixture's own manager has no
    // formats added, so this test needs a separate one.
    vstFormats.addFormat (new juce::VSTPluginFormat());
    // Works on the same list as the fixture but with a properties file, so chosen folders can be
    // stored. It is declared after the formats and the file it refers to, and so is destroyed
    // before them.
    PluginManager scanning (vstFormats, list, folder / "RecentlyCrashedPluginsList", &optionsFile);
    PluginManager::setLastPluginScanPath (&optionsFile, *vstFormats.getFormat (0), juce::FileSearchPath ("/usr/lib/vst;/usr/local/lib/vst"));

    scanning.chooseScanFolders ("vst3");   // no such format here
    EXPECT_EQ (nullptr, scanning.getFolderDialog());
    // The format's name is "VST", so the lookup ignores case. "vst3" above found nothing, so a
    // name that merely begins with a known format is not enough.
    scanning.chooseScanFolders ("vst");
    ASSERT_NE (nullptr, scanning.getFolderDialog());
    kvtest::pump (100);
    kvtest::saveScreenshot (*scanning.getFolderDialog(), "plugin_manager_folder_dialog");
    scanning.getFolderDialog()->exitModalState (0);
    // The dialog does not vanish inside exitModalState; it is released later from the message
    // loop, so the test waits for the pointer to become null.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return scanning.getFolderDialog() == nullptr; }));
    EXPECT_EQ (juce::String ("/usr/lib/vst;/usr/local/lib/vst"), PluginManager::getLastPluginScanPath (&optionsFile, *vstFormats.getFormat (0)).toString());

    // Folders that hold other files are asked about one by one; "No" leaves one out.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    // Answers 1, the "No" button, for the home folder and 0, "Yes", for any other. The quotes
    // around the path keep a folder inside home from matching.
    DialogService::ScopedHandler boxes ([&] (DialogService::Request& r) { return r.message.contains ("\"" + home.getFullPathName() + "\"") ? 1 : 0; });
    juce::FileSearchPath chosen;
    chosen.add (home);
    chosen.add (juce::File ("/usr/lib/vst"));
    chosen.add (temp);
    scanning.applyScanFolders ("VST", chosen);
    // Three folders are given but only home and temp lead to a question; /usr/lib/vst is accepted
    // without one.
    ASSERT_EQ (2u, boxes.getRequests().size());
    EXPECT_EQ (juce::String ("Are you sure?"), boxes.getRequests()[0].title);
    EXPECT_TRUE (boxes.getRequests()[0].message.contains (temp.getFullPathName()));   // the last folder first
    EXPECT_EQ (juce::StringArray ({ "Yes", "No" }), boxes.getRequests()[0].buttons);
    const auto stored = PluginManager::getLastPluginScanPath (&optionsFile, *vstFormats.getFormat (0));
    // From home, /usr/lib/vst and temp only home was refused, so two remain in the order they were
    // added.
    EXPECT_EQ (2, stored.getNumPaths());
    EXPECT_EQ (juce::File ("/usr/lib/vst"), stored[0]);
    EXPECT_EQ (temp, stored[1]);
}

TEST_F (PluginManagerTable, OpeningWithASavedSortColumnLeavesTheListAsItIs)
{
    const auto before = namesInList();
    auto& header = table->getTable().getHeader();
    header.setSortColumnId (PluginManagerComponent::makerColumn, false);
    // The header's state as text includes the sort column and its direction; this is what a window
    // restores when it opens.
    const auto state = header.toString();
    // The header reports a new sort column asynchronously, so the list is sorted only after the
    // message loop has run.
    kvtest::pump (50);
    EXPECT_NE (before, namesInList());   // a performer's click sorts the list ...

    // Puts the list in an order that the saved column would reverse: by name it runs 3BandEQ,
    // Kars, MVerb, by maker backwards MVerb, Kars, 3BandEQ. A sort caused by restoring could not
    // go unnoticed.
    table->sortOrderChanged (PluginManagerComponent::nameColumn, true);
    PluginManagerComponent reopened (*manager);
    const auto sorted = namesInList();
    reopened.restoreHeaderState (state);
    // Gives a late sort message time to arrive; without this wait the next check would pass too
    // early.
    kvtest::pump (50);
    EXPECT_EQ (sorted, namesInList());   // ... opening the window again does not
    // The header still has to show the saved column, even though the list was not sorted by it.
    EXPECT_EQ (PluginManagerComponent::makerColumn, reopened.getTable().getHeader().getSortColumnId());
}

TEST_F (PluginManagerTable, ACustomisationThatForbidsManagingHidesManageAndScanAndRemovesNothing)
{
    auto& options = getAppProperties();
    // These options are global. The setters put the old values back when the test ends, however it
    // ends, so other tests are not affected.
    const juce::ScopedValueSetter<bool> loaded (options.customisationLoaded, true);
    const juce::ScopedValueSetter<bool> forbidden (options.allowPluginManagement, false);

    // A new component is built because the fixture's table was made before the two options
    // changed.
    PluginManagerComponent locked (*manager);
    locked.setSize (900, 300);
    for (auto* child : locked.getChildren())
        if (child->getName() == "btnManage" || child->getName() == "btnScan")
            EXPECT_FALSE (child->isVisible()) << child->getName();

    const auto before = namesInList();
    locked.getTable().selectRow (0, false, true);
    // Hiding the buttons is not enough, as removal can also be called directly or by key. The call
    // itself has to leave plug-ins and failed files alone.
    locked.removeSelectedPlugins();
    EXPECT_EQ (namesInList(), before);
    EXPECT_EQ (list.getBlacklistedFiles().size(), 2);

    // Allowed (or no customisation file): the buttons show and removing works.
    options.allowPluginManagement = true;
    // Built after the option changed, so it shows the buttons. The setter above still restores the
    // original value at the end.
    PluginManagerComponent open (*manager);
    for (auto* child : open.getChildren())
        if (child->getName() == "btnManage" || child->getName() == "btnScan")
            EXPECT_TRUE (child->isVisible()) << child->getName();
    open.getTable().selectRow (0, false, true);
    open.removeSelectedPlugins();
    // Adding both counts makes the check independent of what row 0 holds. There were 3 plug-ins
    // and 2 failed files; with one entry removed 4 remain, which is 3 + 1.
    EXPECT_EQ (namesInList().size() + list.getBlacklistedFiles().size(), before.size() + 1);
}
