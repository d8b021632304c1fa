// The command table: identifiers, names, keys and the rules that enable each command
// over the state words.

#include "mainwindow/MainWindowCommands.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
using C = MainWindowCommands;
using W = MainWindowCommands::StateWords;

// Leaves the text character at 0, which juce::KeyPress treats as a wildcard when comparing, so two
// keys built here match on key code and modifiers alone.
juce::KeyPress key (int code, int modifiers)
{
    return juce::KeyPress (code, juce::ModifierKeys (modifiers), 0);
}

// Plain ints, so that a test can combine them with | and pass the result to key().
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int alt = juce::ModifierKeys::altModifier;

/** Every combination of the boolean words, with 0, 1 and 2 rackspaces and 0 and 1 songs. */
std::vector<W> everyState()
{
    std::vector<W> states;
    // Pointers to members let one loop set the words by index. A word that is not listed here
    // keeps its default in every generated state, so a new boolean word has to be added by hand to
    // be varied.
    bool W::* flags[] = { &W::rackspace, &W::globalSelected, &W::gigHasGlobalRackspace, &W::setlistMode, &W::setlist,
                          &W::setlistIsAllSongs, &W::song, &W::songPartHasSnapshot, &W::scriptEditor, &W::lyricsWindow,
                          &W::editMode, &W::wiringShowing, &W::pluginManagerHidden };
    const int n = (int) std::size (flags);

    // Bit i of the counter drives flags[i]: bits = 5 (binary 101) sets rackspace and
    // gigHasGlobalRackspace and clears the rest. Thirteen flags give 8192 combinations, times 3
    // rackspace counts and 2 song counts: 49152 states.
    for (int bits = 0; bits < (1 << n); ++bits)
        for (int racks = 0; racks <= 2; ++racks)
            for (int songs = 0; songs <= 1; ++songs)
            {
                W w;
                for (int i = 0; i < n; ++i)
                    w.*flags[i] = (bits >> i) & 1;
                // The counts vary independently of the flags, so the list also holds combinations
                // such as rackspace set with a count of 0. A rule checked over these states has to
                // hold for those as well.
                w.rackspaceCount = racks;
                w.setlistSongCount = songs;
                states.push_back (w);
            }
    return states;
}
} // namespace

TEST (MainWindowCommands, TheTableListsTheHundredAndTenCommandsInOrder)
{
    juce::Array<juce::CommandID> ids;
    C::getAllCommands (ids);
    // Stops the test on a wrong count: juce::Array returns a default value for an index past its
    // end, so the checks by position below would compare against 0 instead of a real command.
    ASSERT_EQ (ids.size(), 110);

    // The set drops duplicates, so it reaches 110 only if no identifier is listed twice.
    std::set<int> unique (ids.begin(), ids.end());
    EXPECT_EQ (unique.size(), 110u);
    for (int id : ids)
        EXPECT_TRUE (C::isInRange (id)) << juce::String::toHexString (id);
    // A gap in the numbering: 0x30000 to 0x3006e spans 111 values, and leaving this one out gives
    // the 110 expected above.
    EXPECT_EQ (unique.count (0x30045), 0u) << "0x30045 is not a command";

    // The order of the menus' source: first the gig files, last the libraries.
    EXPECT_EQ (ids[0], 0x30006);
    EXPECT_EQ (ids[1], 0x30007);
    EXPECT_EQ (ids[2], 0x30000);
    EXPECT_EQ (ids[8], 0x3000f);
    EXPECT_EQ (ids[109], 0x3006e);

    // Used only for the failing call after the loop; the commands in the loop each get an object
    // of their own.
    juce::ApplicationCommandInfo info (0);
    for (int id : ids)
    {
        // A fresh object for each command, so that no name, key or flag is carried over from the
        // one before.
        juce::ApplicationCommandInfo each (id);
        ASSERT_TRUE (C::fillInfo (id, {}, each));
        EXPECT_EQ (each.categoryName, "General");
        EXPECT_TRUE (each.shortName.isNotEmpty());
        EXPECT_EQ (each.flags & juce::ApplicationCommandInfo::isTicked, 0);
    }
    // An identifier without a command is reported through the return value, which is why the calls
    // above assert on it before they read any field.
    EXPECT_FALSE (C::fillInfo (0x30045, {}, info));
}

TEST (MainWindowCommands, NamesDescriptionsAndKeys)
{
    struct Case
    {
        int id;
        const char* name;
        const char* description;
        // Expected in the order in which fillInfo adds them; an empty list means that the command
        // has no default key.
        std::vector<juce::KeyPress> keys;
    };

    // Log Window has two entries because '4' and '$' are different key codes to juce::KeyPress,
    // even with the same modifiers held.
    const Case cases[] = {
        { C::openGig, "Open...", "Loads a Gig from a file", { key ('o', ctrl) } },
        { C::saveGig, "Save", "Saves the current Gig to a file", { key ('s', ctrl) } },
        { C::saveGigAs, "Save As...", "Saves a copy of the current Gig to a file", { key ('s', ctrl | shift) } },
        { C::createNewInstance, "Create New Instance...", "Creates a new Korvane instance and opens it.", {} },
        { C::logWindow, "Log Window", "", { key ('4', ctrl | shift), key ('$', ctrl | shift) } },
        { C::scriptHelper, "Script Helper", "", { key (juce::KeyPress::spaceKey, ctrl | shift) } },
        { C::generalOptions, "General...", "", { key (',', ctrl) } },
        { C::closeAllPluginWindows, "Close All Plugin Windows", "", { key ('w', ctrl | alt) } },
        { C::removeSong, "Remove Song...", "", { key (juce::KeyPress::backspaceKey, ctrl | shift) } },
        { C::tunerView, "Tuner View", "", { key ('t', shift) } },
        { C::toggleFullScreen, "Toggle Full Screen", "", { key ('f', ctrl | alt) } },
        { C::syncProgramChangesWithAllSongs, "Sync PC Assignments With \"All Songs\" Setlist...", "", {} },
        { C::resetProgramChangesFirstVariation, "Reset Program Change Numbers (first variation only)...", "", {} },
        { C::reloadThirdPartyLibraries, "Reload Third Party Libraries", "", {} },
    };

    for (auto& c : cases)
    {
        // Adds the command's name to each failure in this pass, since the checks below are shared
        // by all the rows.
        SCOPED_TRACE (c.name);
        juce::ApplicationCommandInfo info (c.id);
        ASSERT_TRUE (C::fillInfo (c.id, {}, info));
        EXPECT_EQ (info.shortName, c.name);
        EXPECT_EQ (info.description, c.description);
        // Has to hold before the loop indexes both lists in step; a missing or extra key ends the
        // test here.
        ASSERT_EQ ((size_t) info.defaultKeypresses.size(), c.keys.size());
        for (size_t i = 0; i < c.keys.size(); ++i)
            EXPECT_EQ (info.defaultKeypresses[(int) i], c.keys[i]);
    }

    // Letter keys match whatever their case.
    EXPECT_EQ (key ('O', ctrl), key ('o', ctrl));
}

TEST (MainWindowCommands, NamesFollowTheGlobalToggleAndTheCustomisation)
{
    W global;
    global.globalSelected = true;
    EXPECT_EQ (C::getName (C::importRackspace, {}), "Import Rackspace...");
    EXPECT_EQ (C::getName (C::importRackspace, global), "Import Global Rackspace...");
    EXPECT_EQ (C::getName (C::exportRackspace, {}), "Export Selected Rackspace...");
    EXPECT_EQ (C::getName (C::exportRackspace, global), "Export Global Rackspace...");

    // Hiding the plug-in manager keeps its command but turns it into a disabled "-" entry without
    // keys, so its shortcut is withdrawn together with its name.
    W hidden;
    hidden.pluginManagerHidden = true;
    juce::ApplicationCommandInfo info (C::pluginManager);
    C::fillInfo (C::pluginManager, hidden, info);
    EXPECT_EQ (info.shortName, "-");
    EXPECT_TRUE (info.defaultKeypresses.isEmpty());
    EXPECT_NE (info.flags & juce::ApplicationCommandInfo::isDisabled, 0);

    // Starts from a new object, so that the disabled flag and the "-" name of the hidden case
    // cannot leak into this one.
    juce::ApplicationCommandInfo shown (C::pluginManager);
    C::fillInfo (C::pluginManager, {}, shown);
    EXPECT_EQ (shown.shortName, "Plugin Manager");
    EXPECT_EQ (shown.defaultKeypresses[0], key ('p', ctrl | shift));
    EXPECT_EQ (shown.flags & juce::ApplicationCommandInfo::isDisabled, 0);
}

TEST (MainWindowCommands, ActiveStatesOverTheStateWords)
{
    // The baseline with every word at its default. The states below set just the words they need,
    // on top of this or of a copy of another state.
    W none;
    W rack;
    rack.rackspace = true;
    rack.rackspaceCount = 1;
    W twoRacks = rack;
    twoRacks.rackspaceCount = 2;
    W globalOnly;
    globalOnly.globalSelected = true;
    globalOnly.gigHasGlobalRackspace = true;
    // Copied from twoRacks so that the rackspace count cannot explain a refusal: deleteRackspace
    // is active for twoRacks and inactive here, and the two global words are the sole difference.
    W globalWithRack = twoRacks;
    globalWithRack.globalSelected = true;
    globalWithRack.gigHasGlobalRackspace = true;
    W setlistSong;
    setlistSong.setlistMode = true;
    setlistSong.setlist = true;
    setlistSong.song = true;
    setlistSong.setlistSongCount = 1;
    // Differs from setlistSong in one word, so the rows that pair the two states pin down the
    // effect of setlistIsAllSongs.
    W allSongs = setlistSong;
    allSongs.setlistIsAllSongs = true;
    W wiring;
    wiring.wiringShowing = true;
    W edit = twoRacks;
    edit.editMode = true;
    W extensionLoader;
    extensionLoader.extensionReload = true;

    struct Case
    {
        int id;
        // A reference to one of the locals above, which therefore have to outlive the table.
        const W& state;
        bool active;
        // Printed when the row fails; left empty where the row needs no explanation.
        const char* why;
    };

    const Case cases[] = {
        { C::insertPlugin, globalOnly, true, "insert plug-in works on the global rackspace without a current one" },
        { C::insertPlugin, none, false, "no rackspace at all" },
        { C::exportRackspace, globalOnly, true, "the gig has a global rackspace" },
        { C::exportRackspace, none, false, "" },
        { C::rackspaceProperties, globalWithRack, false, "not with the global rackspace selected" },
        { C::duplicateRackspace, globalWithRack, false, "" },
        { C::deleteRackspace, globalWithRack, false, "" },
        { C::newVariation, globalWithRack, false, "" },
        { C::exportAllRackspaces, globalWithRack, false, "" },
        { C::deleteRackspace, rack, false, "a single rackspace cannot be deleted" },
        { C::deleteRackspace, twoRacks, true, "" },
        { C::quickJump, rack, true, "" },
        { C::quickJump, none, false, "" },
        { C::newSong, setlistSong, true, "" },
        { C::newRackspace, setlistSong, false, "Ctrl+Shift+N is New Song in setlist mode" },
        { C::newRackspace, rack, true, "" },
        { C::newSongPart, setlistSong, true, "" },
        { C::newVariation, setlistSong, false, "" },
        { C::addSongsToSetlist, allSongs, false, "not while All Songs is the current setlist" },
        { C::addSongsToSetlist, setlistSong, true, "" },
        { C::removeSetlist, allSongs, false, "" },
        { C::duplicateSetlist, allSongs, false, "" },
        { C::renameSetlist, allSongs, false, "" },
        { C::renameSetlist, setlistSong, true, "" },
        { C::exportAllSetlistSongs, setlistSong, true, "" },
        { C::findSong, none, false, "" },
        { C::zoomIn, wiring, true, "" },
        { C::zoomIn, rack, false, "" },
        { C::fitBlocksToView, wiring, true, "" },
        { C::showHideGlobalRackspace, edit, false, "not in edit mode" },
        { C::showHideGlobalRackspace, twoRacks, true, "" },
        { C::toggleWidgetEditMode, setlistSong, false, "" },
        { C::duplicate, setlistSong, false, "Ctrl+D is Duplicate Song Part in setlist mode" },
        { C::duplicateRackspace, setlistSong, false, "Ctrl+Shift+D is Duplicate Song in setlist mode" },
        { C::saveGig, none, true, "" },
        { C::reloadThirdPartyLibraries, none, false, "nothing reloads the libraries without an extension loader" },
        { C::reloadThirdPartyLibraries, extensionLoader, true, "" },
    };

    // Uses EXPECT, so one wrong rule does not hide the results of the remaining rows.
    for (auto& c : cases)
        EXPECT_EQ (C::isActive (c.id, c.state), c.active) << juce::String::toHexString (c.id) << " " << c.why;
}

TEST (MainWindowCommands, SharedKeysAreNeverActiveTogether)
{
    // Which commands each key press belongs to.
    std::map<juce::String, std::vector<int>> owners;
    // Groups by the lower-cased text of the key press, so that the same shortcut written with 'N'
    // or 'n' lands in one group. A command with two keys is entered under both.
    for (auto& entry : C::getTable())
        for (auto& k : entry.keys)
            owners[k.getTextDescription().toLowerCase()].push_back (entry.id);

    std::vector<std::vector<int>> shared;
    for (auto& owner : owners)
        if (owner.second.size() > 1)
            shared.push_back (owner.second);

    // Ctrl+Shift+N, Ctrl+N, Ctrl+Backspace, Ctrl+Shift+Backspace, Ctrl+Shift+D,
    // Ctrl+Shift+F and Ctrl+D.
    EXPECT_EQ (shared.size(), 7u);

    // Tries each shared key in all 49152 states. A key may have no active owner in a state, but
    // two would make it ambiguous which command the key press runs.
    for (auto& state : everyState())
        for (auto& ids : shared)
        {
            int active = 0;
            for (int id : ids)
                active += C::isActive (id, state) ? 1 : 0;
            // Stops at the first conflict, as one wrong rule could otherwise fail in thousands of
            // states. The message names the first owner of the key, which need not be one of the
            // active ones.
            ASSERT_LE (active, 1) << juce::String::toHexString (ids[0]) << " shares its key with an active command";
        }
}
