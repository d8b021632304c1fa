// The known plug-in list in the options file carries the performer's settings of each
// plug-in (enabled, delayed loading, user keywords) through a start and a save.
#include "GlobalsOnJack.h"

#include "base/OptionKeys.h"
#include "plugins/KVPluginDescription.h"
#include "plugins/KnownPluginSettings.h"

using namespace kvtest;

namespace
{
// The same name and uid give equal fields each time, so a test can build the description again to
// ask for a plug-in's settings instead of holding on to the first one.
KVPluginDescription vst2 (const juce::String& name, int uid)
{
    KVPluginDescription d;
    d.name = d.descriptiveName = name;
    d.pluginFormatName = "VST";
    d.category = "Effect";
    d.manufacturerName = "DISTRHO";
    d.version = "1.0";
    d.fileOrIdentifier = "/usr/lib/vst/" + name + "-vst.so";
    d.uniqueId = d.deprecatedUid = uid;
    d.numInputChannels = d.numOutputChannels = 2;
    return d;
}

// Takes the first PLUGIN child with exactly this name, or null when there is none. The pointer
// belongs to the list, so it must not be used after that XML is replaced or freed.
const juce::XmlElement* pluginNamed (const juce::XmlElement& list, const juce::String& name)
{
    for (auto* p : list.getChildWithTagNameIterator ("PLUGIN"))
        if (p->getStringAttribute ("name") == name)
            return p;
    return nullptr;
}
}

struct KnownPluginListStore : GlobalsOnJack {};

TEST_F (KnownPluginListStore, SettingsAndKeywordsSurviveAStartAndAListSave)
{
    auto kars = vst2 ("Kars", 1100);
    // Off, because a plug-in without stored settings is expected to save as enabled (3BandEQ
    // below): a lost setting would show.
    kars.isEnabled = false;
    kars.useDelayedLoading = true;
    // Comma, semicolon and quotes check that the encoding brings punctuation back unchanged.
    kars.userKeywords = "pad, warm; \"live\"";

    juce::KnownPluginList stored;
    stored.addType (kars);
    stored.addToBlacklist ("/usr/lib/vst/Broken-vst.so");
    KnownPluginSettings::getInstance().clear();
    KnownPluginSettings::getInstance().setSettings (kars);
    options.setValue (OptionKeys::pluginList, KnownPluginSettings::getInstance().createListXml (stored).get());
    // The settings live in one instance for the whole process. Emptied here, it can only give
    // Kars's values after the start if they were read from the option's text.
    KnownPluginSettings::getInstance().clear();

    auto* g = start();
    ASSERT_NE (g, nullptr);

    // Read at start-up, settings included.
    ASSERT_EQ (g->getKnownPlugins().getNumTypes(), 1);
    const auto read = KnownPluginSettings::getInstance().describe (g->getKnownPlugins().getTypes()[0]);
    EXPECT_FALSE (read.isEnabled);
    EXPECT_TRUE (read.useDelayedLoading);
    EXPECT_EQ (read.userKeywords, kars.userKeywords);
    EXPECT_TRUE (g->getKnownPlugins().getBlacklistedFiles().contains ("/usr/lib/vst/Broken-vst.so"));

    // A change of the list writes it back with the settings of every plug-in.
    g->getKnownPlugins().addType (vst2 ("3BandEQ", 2200));

    std::unique_ptr<juce::XmlElement> saved;
    // The change reaches its listeners through the message loop, so it is pumped. The stored text
    // had two children (Kars and the blacklisted file); the third is 3BandEQ, so the old text
    // cannot meet the condition.
    ASSERT_TRUE (pumpUntil ([&] {
        saved = options.getXmlValue (OptionKeys::pluginList);
        return saved != nullptr && saved->getNumChildElements() == 3;
    }));

    EXPECT_TRUE (saved->hasTagName ("KNOWNPLUGINS"));
    auto* savedKars = pluginNamed (*saved, "Kars");
    auto* savedEq = pluginNamed (*saved, "3BandEQ");
    ASSERT_NE (savedKars, nullptr);
    ASSERT_NE (savedEq, nullptr);
    EXPECT_EQ (KVPluginDescription::decodeKeywords (savedKars->getStringAttribute ("b64UserKeywords")), kars.userKeywords);
    // The fallback is the opposite of the expected value here and in the next two checks, so a
    // missing attribute fails too.
    EXPECT_FALSE (savedKars->getBoolAttribute ("isEnabled", true));
    EXPECT_TRUE (savedKars->getBoolAttribute ("useDelayedLoading", false));
    EXPECT_TRUE (savedEq->getBoolAttribute ("isEnabled", false));
    EXPECT_NE (saved->getChildByName ("BLACKLISTED"), nullptr);

    // Keywords changed alone are written when asked.
    auto eq = KnownPluginSettings::getInstance().describe (vst2 ("3BandEQ", 2200));
    eq.userKeywords = "tone";
    KnownPluginSettings::getInstance().setSettings (eq);
    // The list itself has not changed, so the save is asked for, and its result is read back at
    // once without pumping.
    g->saveKnownPluginList();
    saved = options.getXmlValue (OptionKeys::pluginList);
    ASSERT_NE (saved, nullptr);
    ASSERT_NE (pluginNamed (*saved, "3BandEQ"), nullptr);
    EXPECT_EQ (KVPluginDescription::decodeKeywords (pluginNamed (*saved, "3BandEQ")->getStringAttribute ("b64UserKeywords")), "tone");
}

TEST_F (KnownPluginListStore, ADamagedListIsKeptInAFileAndReported)
{
    // Cut off inside the PLUGIN tag, so it does not parse as XML.
    const juce::String damaged ("<KNOWNPLUGINS><PLUGIN name=\"Kars\" file=\"/usr/lib/vst/Kars-vst.so\"");
    options.setValue (OptionKeys::pluginList, damaged);

    std::vector<DialogService::Request> boxes;
    // Set before the start so that a box asked for during it is recorded too; each gets the answer
    // 0.
    answer = [&] (const DialogService::Request& r) { boxes.push_back (r); return 0; };

    auto* g = start();
    ASSERT_NE (g, nullptr);
    EXPECT_EQ (0, g->getKnownPlugins().getNumTypes());

    // The text is kept before any save can replace it, and the performer is told.
    const auto kept = options.getFile().getSiblingFile ("DamagedPluginList.xml");
    EXPECT_EQ (damaged, kept.loadFileAsString());
    ASSERT_TRUE (pumpUntil ([&] { return ! boxes.empty(); }));
    // The damage report has to be the first box asked for, since only that one is looked at.
    EXPECT_EQ (juce::String ("Plugin list not read"), boxes[0].title);
    EXPECT_TRUE (boxes[0].message.startsWith ("The list of known plug-ins is damaged")) << boxes[0].message;
    EXPECT_TRUE (boxes[0].message.contains (kept.getFullPathName()));
}
