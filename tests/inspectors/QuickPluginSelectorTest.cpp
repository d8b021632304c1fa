// The quick plug-in selector: the readable names of preset and favourite files and
// their abbreviations, the texts of plug-in rows, what the finder and the replace
// dialog list, the filter words, the keys of the filter field, and insertion from
// copies that a change of the known list leaves alone.

#include "../engine/EngineTestEnvironment.h"
#include "MessagePump.h"
#include "Screenshot.h"
#include "VstDescription.h"
#include "WidgetLookDoubles.h"

#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceGraph.h"
#include "inspectors/QuickPluginSelector.h"
#include "plugins/KnownPluginSettings.h"
#include "pluginwindows/WiringHost.h"
#include "TestEngineContext.h"

#include <gtest/gtest.h>

namespace
{
using Entry = QuickPluginSelector::Entry;
// The trailing slash is needed, as the paths below are made by appending to this text directly.
const juce::String docs = "/home/player/Documents/";

// The file path is made from the name, so plug-ins with different names also have different
// identifiers.
KVPluginDescription plugin (const char* name, const char* format, const char* category, const char* maker,
                            const char* keywords = "", bool enabled = true)
{
    KVPluginDescription d;
    d.name = name;
    d.pluginFormatName = format;
    d.category = category;
    d.manufacturerName = maker;
    d.userKeywords = keywords;
    d.isEnabled = enabled;
    d.fileOrIdentifier = juce::String ("/plugins/") + name;
    return d;
}

juce::PluginDescription internal (const char* name, const char* category)
{
    juce::PluginDescription d;
    d.name = name;
    d.pluginFormatName = "Internal";
    d.category = category;
    d.manufacturerName = "Korvane";
    return d;
}

// The positions matter to the sourceIndex checks: the disabled "Cold Synth" sits at 1 between the
// two enabled plug-ins, so a place among the entries and a place in the known list differ from
// there on.
QuickPluginSelector::Sources someSources()
{
    QuickPluginSelector::Sources s;
    s.knownPlugins.add (plugin ("Warm Synth", "VST3", "Instrument", "Acme", "pads strings"));
    s.knownPlugins.add (plugin ("Cold Synth", "VST3", "Instrument", "Acme", "", false));
    s.knownPlugins.add (plugin ("Room", "VST", "", "Verbs Inc"));
    s.presetFiles.add (docs + "Korvane/Presets/Acme/Synth One/Warm_Pad.kvp_VST3");
    s.favoriteFiles.add (docs + "Korvane/Favorites/Big_Lead.kvfav");
    s.internalBlocks.add (internal ("Gain Control", "Utility"));
    s.internalBlocks.add (internal ("To Rackspaces", "Global"));
    s.documentsFolder = docs;
    return s;
}

// Visible rows hold indexes into the entries, so each name is looked up there. Files are given by
// their bare file name and everything else, internal blocks included, by the name in its
// description, independent of how the row is drawn.
juce::StringArray rowNames (const QuickPluginSelector& selector)
{
    juce::StringArray names;

    for (int index : selector.getVisibleRows())
    {
        const auto& e = selector.getEntries().getReference (index);
        names.add (e.kind == Entry::pluginKind ? e.description.name : juce::File (e.filePath).getFileName());
    }

    return names;
}
} // namespace

TEST (QuickPluginSelector, FileEntriesShowReadableAndAbbreviatedNames)
{
    struct Case { juce::String path, shown, abbreviated; const char* what; };
    // In the readable name, slashes and underscores turn into blanks and the extension's letters
    // go: "Warm_Pad.kvp_VST3" ends as "Warm Pad VST3", while the inner dot of "E.Piano_2" stays.
    // The abbreviated name keeps the underscores, drops the leading folders, puts a preset's maker
    // in brackets and separates the parts with two blanks.
    const Case cases[] = {
        { docs + "Korvane/Favorites/Big_Lead.kvfav", "Korvane Favorites Big Lead", "Big_Lead", "a favourite" },
        { docs + "Korvane/Favorites/Keys/E.Piano_2.kvfav", "Korvane Favorites Keys E.Piano 2", "Keys  E.Piano_2", "a favourite in a folder" },
        { docs + "Korvane/Presets/Acme/Synth One/Warm_Pad.kvp_VST3", "Korvane Presets Acme Synth One Warm Pad VST3",
          "(Acme)  Synth One  Warm_Pad", "a preset keeps the format after the extension's letters" },
        { docs + "Korvane/Presets/Brisane Audio Works/Bass_1.kvp_VST", "Korvane Presets Brisane Audio Works Bass 1 VST",
          "(Brisane)  Bass_1", "a maker folder beginning with Brisane" },
        { docs + "Elsewhere/Odd_One.kvfav", "Elsewhere Odd One", "Elsewhere Odd One", "neither folder: the readable name" },
        { "/short", "", "", "a path shorter than the documents folder" },
    };

    for (const auto& c : cases)
    {
        const auto e = Entry::forFile (c.path, docs, 7);
        EXPECT_EQ (e.displayName, c.shown) << c.what;
        // The first flag asks for the maker, the second for the abbreviated form, and the second
        // wins when both are set. For "/short" the readable name is empty, so the text with maker
        // is just " - User".
        EXPECT_EQ (e.getDisplayText (false, true), c.abbreviated) << c.what;
        EXPECT_EQ (e.getDisplayText (true, false), c.shown + " - User") << c.what;
        EXPECT_EQ (e.getDisplayText (true, true), c.abbreviated) << c.what << ": no maker when abbreviated";
        EXPECT_EQ (e.getManufacturer(), "User");
    }
}

TEST (QuickPluginSelector, PluginRowsCarryFormatCategoryMakerAndKeywords)
{
    struct Case { KVPluginDescription d; bool withMaker; const char* text; };
    // The text is built as name, format and category in brackets, maker, keywords. A part that is
    // blank or not wanted goes together with its separator: a category of two blanks gives "(VST)"
    // and not "(VST )". Keywords are trimmed, and they stay when the maker is left out.
    const Case cases[] = {
        { plugin ("Warm Synth", "VST3", "Instrument", "Acme", "pads strings"), true, "Warm Synth (VST3 Instrument) - Acme - pads strings" },
        { plugin ("Warm Synth", "VST3", "Instrument", "Acme", "  pads  "), false, "Warm Synth (VST3 Instrument) - pads" },
        { plugin ("Room", "VST", "  ", "Verbs Inc"), true, "Room (VST) - Verbs Inc" },
        { plugin ("Room", "VST", "Effect", "Verbs Inc"), false, "Room (VST Effect)" },
    };

    for (const auto& c : cases)
    {
        const auto e = Entry::forPlugin (c.d, 0);
        EXPECT_EQ (e.getDisplayText (c.withMaker, false), c.text);
        EXPECT_EQ (e.getDisplayText (c.withMaker, true), c.text) << "plug-ins are never abbreviated";
        // The maker is available here even when the row text leaves it out.
        EXPECT_EQ (e.getManufacturer(), c.d.manufacturerName);
    }
}

TEST (QuickPluginSelector, ListsEnabledPluginsThenPresetsFavouritesAndBlocks)
{
    kvtest::TestEngineContext engine;
    auto sources = someSources();
    QuickPluginSelector finder (engine.context(), 0, sources);
    EXPECT_EQ (rowNames (finder), juce::StringArray ({ "Warm Synth", "Room", "Warm_Pad.kvp_VST3", "Big_Lead.kvfav",
                                                       "Gain Control", "To Rackspaces" }));
    // The first row is selected from the start, without any key or click.
    EXPECT_EQ (finder.getListBox().getSelectedRow(), 0);

    // Where each entry came from: the known list index, the list size plus the file
    // index, the internal index below zero.
    const auto& entries = finder.getEntries();
    // "Room" is the second entry but the third known plug-in, because the disabled one before it
    // gets no entry. The index must refer to the known list, not to the entries.
    EXPECT_EQ (entries[1].sourceIndex, 2);
    // Files are counted through presets and then favourites: three known plug-ins plus file index
    // 1 gives 4 for the favourite. The disabled plug-in counts towards the three.
    EXPECT_EQ (entries[3].sourceIndex, 3 + 1);
    EXPECT_EQ (entries[5].sourceIndex, 1 - QuickPluginSelector::internalIndexOffset);

    sources.globalRackspaceSelected = true;
    QuickPluginSelector global (engine.context(), 0, sources);
    EXPECT_FALSE (rowNames (global).contains ("To Rackspaces")) << "no global block while the global rackspace is edited";

    // With a node id other than 0 the selector replaces a block, and then only plug-ins and
    // internal blocks are offered, no preset or favourite files.
    QuickPluginSelector replace (engine.context(), 42, someSources());
    EXPECT_EQ (rowNames (replace), juce::StringArray ({ "Warm Synth", "Room", "Gain Control", "To Rackspaces" }));
}

TEST (QuickPluginSelector, FilterWordsMatchInAnyOrderIgnoringCase)
{
    kvtest::TestEngineContext engine;
    QuickPluginSelector finder (engine.context(), 0, someSources());
    // Abbreviated rows do not show "User", so with the switch on, the "user" case below proves
    // that the filter searches more than the text on display.
    finder.getAbbreviationSwitch().setToggleState (true, juce::dontSendNotification);

    struct Case { const char* filter; juce::StringArray rows; const char* what; };
    // Words match as parts of longer ones: "pad" finds "Warm Synth" through its keyword "pads",
    // and "vst" finds it through "VST3". All words must match, so "vst instrument" leaves out
    // "Room", which has the format but no category. "global" appears only in the category of "To
    // Rackspaces", not in its name.
    const Case cases[] = {
        { "", { "Warm Synth", "Room", "Warm_Pad.kvp_VST3", "Big_Lead.kvfav", "Gain Control", "To Rackspaces" }, "empty" },
        { " \t ", { "Warm Synth", "Room", "Warm_Pad.kvp_VST3", "Big_Lead.kvfav", "Gain Control", "To Rackspaces" }, "blanks" },
        { "user", { "Warm_Pad.kvp_VST3", "Big_Lead.kvfav" }, "every file, whatever the abbreviation switch" },
        { "pad warm", { "Warm Synth", "Warm_Pad.kvp_VST3" }, "words in any order; keywords count" },
        { "ACME", { "Warm Synth", "Warm_Pad.kvp_VST3" }, "the maker, and a folder of the path" },
        { "vst instrument", { "Warm Synth" }, "format and category" },
        { "verbs  room", { "Room" }, "two blanks between words" },
        { "cold", {}, "a disabled plug-in is never listed" },
        { "global", { "To Rackspaces" }, "the category of a block" },
    };

    for (const auto& c : cases)
    {
        finder.applyFilter (c.filter);
        EXPECT_EQ (rowNames (finder), c.rows) << c.what;
        // An empty result has no row to select. The "global" case follows the empty "cold" one, so
        // it also shows that the selection returns to the first row once there are rows again.
        if (! c.rows.isEmpty())
        {
            EXPECT_EQ (finder.getListBox().getSelectedRow(), 0) << c.what;
        }
    }
}

TEST (QuickPluginSelector, ArrowsInTheFilterStopAtTheEnds)
{
    kvtest::TestEngineContext engine;
    QuickPluginSelector finder (engine.context(), 0, someSources());
    auto& field = finder.getFilterField();
    // Leaves "Warm Synth" and the preset from the Acme folder, with the first selected. One step
    // down therefore reaches the last row.
    finder.applyFilter ("acme");
    ASSERT_EQ (finder.getVisibleRows().size(), 2);

    // The keys are handed straight to the selector with the field as their origin. A result of
    // true means the key was used to move the selection; false lets it go on to the field.
    const juce::KeyPress up (juce::KeyPress::upKey), down (juce::KeyPress::downKey);
    EXPECT_FALSE (finder.keyPressed (up, &field)) << "up on the first row is left to the field";
    EXPECT_TRUE (finder.keyPressed (down, &field));
    EXPECT_EQ (finder.getListBox().getSelectedRow(), 1);
    EXPECT_FALSE (finder.keyPressed (down, &field)) << "down on the last row is left to the field";
    // The selection is on the last row here, where a plain up would move it, as the next line
    // shows. The refusal is therefore due to the shift key and not to an end of the list.
    EXPECT_FALSE (finder.keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0), &field));
    EXPECT_TRUE (finder.keyPressed (up, &field));
    EXPECT_EQ (finder.getListBox().getSelectedRow(), 0);
}

TEST (QuickPluginSelector, InsertsItsOwnCopyEvenAfterTheKnownListChanged)
{
    kvtest::EngineTestEnvironment env (48000.0, 512, 2, 2);
    env.gig->addNewRackspace ("Finder", false);
    env.deliverMessages();

    juce::KnownPluginList known;
    known.addType (kvtest::vstDescription ("/usr/lib/vst/MVerb-vst.so"));
    known.addType (kvtest::vstDescription ("/usr/lib/vst/Kars-vst.so"));
    // The hook hands out the address of the local list, so it must be set before fromApplication()
    // runs and must not outlive that list.
    WiringHost::get().knownPlugins = [&known] { return &known; };
    // Declared after the list, so it is destroyed first and clears the hook while the list still
    // exists. Being a destructor, it also runs when a failed ASSERT leaves the test early.
    struct Restore { ~Restore() { WiringHost::get().knownPlugins = nullptr; } } restore;

    QuickPluginSelector finder (env.context(), 0, QuickPluginSelector::Sources::fromApplication (false));
    finder.applyFilter ("kars");
    ASSERT_EQ (finder.getVisibleRows().size(), 1);

    // A scan replaces the list while the finder is open.
    known.clear();
    // From here on the known list holds neither of the plug-ins the finder was opened with, so
    // looking up the selected one there could not give the right result.
    known.addType (kvtest::vstDescription ("/usr/lib/vst/3BandEQ-vst.so"));

    auto* rackspace = env.gig->getCurrentRackspace (false);
    ASSERT_NE (rackspace, nullptr);
    // Only the difference is checked, so it does not matter how many nodes the rackspace has to
    // begin with.
    const int before = rackspace->getGraph()->getNumNodes();
    finder.insertSelectedEntry();
    ASSERT_EQ (rackspace->getGraph()->getNumNodes(), before + 1);
    // The new node is expected at the end of the graph's node list. Its processor's name tells the
    // chosen plug-in from the one that is now in the known list.
    auto* inserted = rackspace->getGraph()->getNodes().getLast()->getProcessor();
    EXPECT_TRUE (inserted->getName().containsIgnoreCase ("Kars")) << inserted->getName();

    // Nothing selected: nothing inserted.
    finder.applyFilter ("no such plugin");
    // The filter matches no row, so there is no selection, and the call must leave the graph as it
    // is.
    finder.insertSelectedEntry();
    EXPECT_EQ (rackspace->getGraph()->getNumNodes(), before + 1);
}

TEST (QuickPluginSelector, Screenshots)
{
    kvtest::TestEngineContext engine;
    kvtest::catalogueLookAndFeel();
    QuickPluginSelector finder (engine.context(), 0, someSources());
    finder.setSize (480, 420);
    kvtest::pump (30);
    const auto full = kvtest::snapshotOf (finder);
    EXPECT_TRUE (kvtest::showsDetail (full));
    kvtest::saveScreenshot (full, "quick-plugin-selector");

    // The switch is set without a notification and the picture is taken at once, so drawing the
    // rows must follow the switch's state without being told of the change.
    finder.getAbbreviationSwitch().setToggleState (true, juce::dontSendNotification);
    const auto abbreviated = kvtest::snapshotOf (finder);
    EXPECT_TRUE (kvtest::picturesDiffer (full, abbreviated)) << "the names show abbreviated";
    kvtest::saveScreenshot (abbreviated, "quick-plugin-selector-abbreviated");

    // The text is set without a notification, so the filter is applied by a call of its own. The
    // check after it makes sure that filtering leaves the typed text alone.
    finder.getFilterField().setText ("acme", false);
    finder.applyFilter ("acme");
    EXPECT_EQ (finder.getFilterField().getText(), "acme");
    const auto filtered = kvtest::snapshotOf (finder);
    EXPECT_TRUE (kvtest::picturesDiffer (abbreviated, filtered)) << "the filter leaves fewer rows";
    kvtest::saveScreenshot (filtered, "quick-plugin-selector-filtered");

    // Plug-in rows are never abbreviated, so of the two rows left by "acme" only the preset's name
    // can change between these pictures.
    finder.getAbbreviationSwitch().setToggleState (false, juce::dontSendNotification);
    const auto filteredFull = kvtest::snapshotOf (finder);
    EXPECT_TRUE (kvtest::picturesDiffer (filtered, filteredFull));
    kvtest::saveScreenshot (filteredFull, "quick-plugin-selector-filtered-full");

    // The replacing form gets the same size and sources as the finder; its picture is only checked
    // for having content, not compared with the others.
    QuickPluginSelector replace (engine.context(), 42, someSources());
    replace.setSize (480, 420);
    const auto replacing = kvtest::snapshotOf (replace);
    EXPECT_TRUE (kvtest::showsDetail (replacing));
    kvtest::saveScreenshot (replacing, "quick-plugin-selector-replace");
}
