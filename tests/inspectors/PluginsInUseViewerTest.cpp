// The plug-ins in use list: the order of its rows, one row per plug-in and rackspace,
// the copied tab-separated lines, and the reading of a saved gig (missing plug-ins,
// internal blocks, a PROCESSOR without its PLUGIN).

#include "inspectors/PluginsInUseViewer.h"

#include "Screenshot.h"

#include <gtest/gtest.h>

namespace
{
// Fields not set here, such as the category and the ids, keep JUCE's defaults, so two descriptions
// made here can differ only in the five arguments.
juce::PluginDescription plugin (const char* name, const char* maker, const char* format, const char* version, const char* file)
{
    juce::PluginDescription d;
    d.name = name;
    d.manufacturerName = maker;
    d.pluginFormatName = format;
    d.version = version;
    d.fileOrIdentifier = file;
    return d;
}

// Packs each row into "name|rackspace", with "|missing" added where it applies. A row that
// continues the plug-in above has an empty name and so begins with "|".
juce::StringArray names (const juce::Array<PluginsInUseViewer::PluginRow>& rows)
{
    juce::StringArray result;
    for (auto& r : rows)
        result.add (r.name + "|" + r.rackspace + (r.missing ? "|missing" : ""));
    return result;
}
} // namespace

TEST (PluginsInUseViewer, RowsFollowTheUsageKeyAndCopiedLinesCarryEveryField)
{
    PluginsInUseViewer::Usage usage;
    const auto reverb = plugin ("Reverb", "Acme", "VST", "1.0", "/vst/reverb.so");
    // Added before "Piano" but expected after it, so rackspaces come out sorted and not in the
    // order of adding.
    usage.add (reverb, false, "Strings");
    usage.add (reverb, false, "Piano");
    usage.add (reverb, false, "Piano");                                     // twice in one rackspace
    usage.add (plugin ("Reverb", "Acme", "VST", "2.0", "/vst/reverb2.so"), false, "Pads");
    usage.add (reverb, true, "Old");                                        // the same, missing
    usage.add (plugin ("bass", "Zed", "VST3", "", "/vst3/bass.vst3"), false, "Piano");
    usage.add (plugin ("Arp", "Acme", "VST3", "", "/vst3/arp.vst3"), false, "Piano");

    juce::Array<PluginsInUseViewer::PluginRow> rows;
    juce::StringArray lines;
    PluginsInUseViewer::makeRowsAndLines (usage, rows, lines);

    // Upper case before lower case; the missing marker sorts after every installed
    // version of the name; the second rackspace of a plug-in shows its name only.
    EXPECT_EQ (names (rows), juce::StringArray ({ "Arp|Piano", "Reverb|Piano", "|Strings", "Reverb|Pads",
                                                  "Reverb|Old|missing", "bass|Piano" }));
    // Row 2 is the second rackspace of the first Reverb; its other columns stay blank like its
    // name.
    EXPECT_TRUE (rows[2].manufacturer.isEmpty() && rows[2].location.isEmpty());

    // One header and six rows, so the line of row i is at i + 1: lines[3] belongs to the
    // blank-named row 2 and still repeats the name, and lines[5] belongs to row 4, the missing
    // one.
    ASSERT_EQ (lines.size(), 7);
    EXPECT_EQ (lines[0], "Name\tMissing\tManufacturer\tFormat\tVersion\tFileInfo\tRackspace");
    EXPECT_EQ (lines[3], "\"Reverb\"\t\"\"\t\"Acme\"\t\"VST\"\t\"1.0\"\t\"/vst/reverb.so\"\t\"Strings\"") << "every field on every line";
    EXPECT_EQ (lines[5], "\"Reverb\"\t\"X\"\t\"Acme\"\t\"VST\"\t\"1.0\"\t\"/vst/reverb.so\"\t\"Old\"");

    PluginsInUseViewer::Usage none;
    // The arrays still hold the results from above, so this also checks that old rows and lines
    // are replaced, not added to.
    PluginsInUseViewer::makeRowsAndLines (none, rows, lines);
    EXPECT_TRUE (rows.isEmpty());
    EXPECT_EQ (lines.joinIntoString ("\n"), "Name\tMissing\tManufacturer\tFormat\tVersion\tFileInfo\tRackspace");
}

TEST (PluginsInUseViewer, ASavedGigListsItsPluginsAndMarksTheOnesNotInstalled)
{
    const auto installed = plugin ("Reverb", "Acme", "VST", "1.0", "/vst/reverb.so");
    const auto absent = plugin ("Synth", "Acme", "VST3", "1.0", "/vst3/synth.vst3");
    juce::KnownPluginList known;
    known.addType (installed);

    juce::XmlElement gig ("VANTOR");
    // A null description gives a bare PROCESSOR element. The parent element takes ownership of the
    // added child, hence the release().
    auto addProcessor = [] (juce::XmlElement& rackspace, const juce::PluginDescription* d)
    {
        auto* p = rackspace.createNewChildElement ("PROCESSOR");
        if (d != nullptr)
            p->addChildElement (d->createXml().release());
    };
    auto* one = gig.createNewChildElement ("RACKSPACE");
    one->setAttribute ("name", "One");
    addProcessor (*one, &installed);
    addProcessor (*one, &absent);
    addProcessor (*one, nullptr);   // no PLUGIN: skipped
    // Not in the known list either, yet it must not turn up as missing: an internal block gets no
    // row at all.
    auto gain = plugin ("Gain", "Korvane", "Internal", "", "Gain");
    addProcessor (*one, &gain);
    auto* global = gig.createNewChildElement ("GLOBALRACKSPACE");
    addProcessor (*global, &installed);

    PluginsInUseViewer::Usage usage;
    usage.addSavedGig (gig, &known);
    PluginsInUseViewer viewer (usage);
    // The global rackspace has an empty name, which sorts before "One". It therefore gets the row
    // with the plug-in's name, although it comes last in the gig.
    EXPECT_EQ (names (viewer.getRows()), juce::StringArray ({ "Reverb|", "|One", "Synth|One|missing" }));
    EXPECT_EQ (viewer.getTable().getHeader().getNumColumns (true), 6);

    viewer.setSize (700, 300);
    // Header columns are addressed by id, which starts at 1 because JUCE does not allow 0. Six
    // columns of 110 make 660 and fit the width of 700.
    for (int i = 1; i <= 6; ++i)
        viewer.getTable().getHeader().setColumnWidth (i, 110);
    kvtest::saveScreenshot (viewer, "plugins-in-use");
}
