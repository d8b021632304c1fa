// The plug-in manager's table: enabled, disabled, delayed and failed rows and the filter.

#include "plugins/KnownPluginSettings.h"
#include "plugins/PluginManagerComponent.h"
#include "Screenshot.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
KVPluginDescription vst (const juce::String& name, const juce::String& maker, int uid, const juce::String& category)
{
    KVPluginDescription d;
    d.name = d.descriptiveName = name;
    d.pluginFormatName = "VST";
    d.category = category;
    d.manufacturerName = maker;
    d.fileOrIdentifier = "/usr/lib/vst/" + name + "-vst.so";
    d.uniqueId = d.deprecatedUid = uid;
    d.numInputChannels = category == "Synth" ? 0 : 2;
    d.numOutputChannels = 2;
    return d;
}
}

TEST (PluginManagerTable, ShowsEveryStateAndFilters)
{
    kvtest::TempFolder folder;
    juce::AudioPluginFormatManager formats;
    juce::KnownPluginList list;
    KnownPluginSettings::getInstance().clear();

    auto kars = vst ("Kars", "falkTX", 1, "Synth");
    auto verb = vst ("MVerb", "Martin Eastwood, falkTX", 2, "Effect");
    verb.isEnabled = false;
    auto eq = vst ("3BandEQ", "DISTRHO", 3, "Effect");
    eq.useDelayedLoading = true;
    eq.userKeywords = "tone shaping";
    for (auto* d : { &kars, &verb, &eq })
    {
        KnownPluginSettings::getInstance().setSettings (*d);
        list.addType (*d);
    }
    list.addToBlacklist ("/usr/lib/vst/KVCrashOnDescribe.so");

    PluginManager manager (formats, list, folder / "RecentlyCrashedPluginsList", nullptr);
    PluginManagerComponent table (manager);
    table.setSize (1000, 260);
    EXPECT_EQ (4, table.getNumVisibleRows());
    kvtest::saveScreenshot (table, "plugin_manager_rows");

    // The filter looks at names, makers, categories, files and keywords.
    const struct { const char* text; int rows; } filters[] =
    {
        { "falktx", 2 }, { "tone", 1 }, { "crash", 1 }, { "effect", 2 }, { "nothing like it", 0 }, { "", 4 },
    };
    for (auto& f : filters)
    {
        table.setFilterText (f.text);
        EXPECT_EQ (f.rows, table.getNumVisibleRows()) << f.text;
    }

    table.setFilterText ("falktx");
    kvtest::saveScreenshot (table, "plugin_manager_filtered");

    // A change of the list shows at once.
    list.removeType (kars);
    table.setFilterText ("");
    EXPECT_EQ (3, table.getNumVisibleRows());
    KnownPluginSettings::getInstance().clear();
}
