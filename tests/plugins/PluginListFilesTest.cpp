// Damaged plug-in list texts and damaged crash files: each reads as what it holds
// readably or fails with a reason, never crashes, and loses nothing already listed.

#include "plugins/CrashedPluginsFile.h"
#include "plugins/KnownPluginSettings.h"
#include "plugins/PluginManager.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
const char* const goodPlugin = "<PLUGIN name=\"Kars\" format=\"VST\" file=\"/usr/lib/vst/Kars.so\" uid=\"1\" isEnabled=\"0\"/>";

juce::String listWith (const juce::String& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KNOWNPLUGINS>" + children + "</KNOWNPLUGINS>";
}
}

TEST (PluginListText, ADamagedListFailsWithAReasonAndKeepsWhatWasListed)
{
    auto& settings = KnownPluginSettings::getInstance();
    settings.clear();
    juce::KnownPluginList list;
    ASSERT_TRUE (settings.recreateListFromText (list, listWith (goodPlugin)).wasOk());
    ASSERT_EQ (1, list.getNumTypes());
    const auto before = settings.createListXml (list)->toString();

    const struct { const char* name; juce::String text; const char* reason; } damaged[] =
    {
        { "cut short",     listWith (goodPlugin).dropLastCharacters (20),    "" },
        { "not XML",       "pluginList=garbage",                             "" },
        { "another root",  "<PLUGINS>" + juce::String (goodPlugin) + "</PLUGINS>", "PLUGINS" },
        { "deep nesting",  juce::String::repeatedString ("<a>", 5000) + juce::String::repeatedString ("</a>", 5000), "" },
    };

    for (auto& d : damaged)
    {
        const auto result = settings.recreateListFromText (list, d.text);
        EXPECT_TRUE (result.failed()) << d.name;
        EXPECT_TRUE (result.getErrorMessage().startsWith ("The list of known plug-ins is damaged")) << d.name;
        EXPECT_TRUE (result.getErrorMessage().contains (d.reason)) << d.name << ": " << result.getErrorMessage();
        EXPECT_EQ (before, settings.createListXml (list)->toString()) << d.name;
    }

    // Damage inside a well-formed list: readable entries stay, the rest take defaults
    // or are left out; nothing throws.
    const auto odd = listWith (juce::String (goodPlugin)
                               + "<PLUGIN/>"                                                   // nothing but the tag
                               + "<PLUGIN name=\"X\" file=\"/x.so\" uid=\"zz\" numInputs=\"-7\" fileTime=\"nothex\""
                                 " isEnabled=\"maybe\" b64UserKeywords=\"%%%\"/>"
                               + "<plugin name=\"lower\" file=\"/l.so\" uid=\"5\"/>"            // tag without regard to case
                               + "<BLACKLISTED/><BLACKLISTED id=\"/gone.so\"/><BLACKLISTED id=\"/gone.so\"/>"
                               + "<SOMETHINGELSE name=\"ignored\"/>");
    ASSERT_TRUE (settings.recreateListFromText (list, odd).wasOk());
    EXPECT_EQ (4, list.getNumTypes());
    EXPECT_EQ (juce::StringArray ("/gone.so"), list.getBlacklistedFiles());   // no empty failed entry, no twin

    KVPluginDescription x;
    ASSERT_TRUE (settings.findByFileOrIdentifier ("/x.so", x));
    EXPECT_TRUE (x.userKeywords.isEmpty());
    EXPECT_TRUE (settings.describe (*list.getTypeForFile ("/usr/lib/vst/Kars.so")).isEnabled == false);

    // Empty text is an empty list, not a failure.
    EXPECT_TRUE (settings.recreateListFromText (list, "  ").wasOk());
    EXPECT_EQ (0, list.getNumTypes());
    settings.clear();
}

TEST (CrashedPluginsFileReading, DamagedFilesReadAsTheirReadableLines)
{
    kvtest::TempFolder folder;
    const auto file = folder / "RecentlyCrashedPluginsList";

    const auto utf16 = [] (const juce::String& text, bool bom)
    {
        std::string bytes = bom ? std::string ("\xff\xfe", 2) : std::string();
        for (auto* p = text.toUTF16().getAddress(); *p != 0; ++p)
        {
            bytes.push_back ((char) (*p & 0xff));
            bytes.push_back ((char) (*p >> 8));
        }
        return bytes;
    };

    const struct { const char* name; std::string bytes; juce::StringArray lines; } cases[] =
    {
        { "empty",                std::string(),                                   {} },
        { "mark only",            std::string ("\xff\xfe", 2),                     {} },
        { "odd byte count",       utf16 ("/a.so\r\n/b.so", true) + "\x41",         { "/a.so", "/b.so" } },
        { "only line ends",       utf16 ("\r\n\r\n\r\n", true),                    {} },
        { "UTF-8 without mark",   "/plain.so\n/other.so\n",                         { "/plain.so", "/other.so" } },
        { "blank lines trimmed",  utf16 ("  /c.so  \r\n\r\n/d.so", true),          { "/c.so", "/d.so" } },
    };

    for (auto& c : cases)
    {
        if (c.bytes.empty())
            file.create();
        else
            file.replaceWithData (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (c.lines, CrashedPluginsFile::read (file)) << c.name;
    }

    // Bytes that are no text at all read as some lines or none; never a crash.
    for (auto* garbage : { "\xff\xfe\x00", "\xfe\xff\xd8\x00", "\xc3\x28\xa0\xa1\n/x.so", "\x00\x00\x00\x00" })
    {
        file.replaceWithData (garbage, 4);
        EXPECT_NO_THROW (CrashedPluginsFile::read (file));
    }

    // A folder where the file should be, or no file: nothing listed, and writing a
    // line still works once the folder is gone.
    file.deleteFile();
    EXPECT_TRUE (CrashedPluginsFile::read (file).isEmpty());
    file.createDirectory();
    EXPECT_TRUE (CrashedPluginsFile::read (file).isEmpty());
    EXPECT_TRUE (CrashedPluginsFile::add (file, "/e.so").failed());
    file.deleteRecursively();
    EXPECT_TRUE (CrashedPluginsFile::add (file, "/e.so").wasOk());

    // The manager puts every readable line of a damaged file on the failed list once,
    // keeps what the list already held, and removes the file.
    const auto damaged = utf16 ("/e.so\r\n\r\n/f.so", true) + "\x41";
    file.replaceWithData (damaged.data(), damaged.size());
    juce::KnownPluginList list;
    list.addToBlacklist ("/earlier.so");
    juce::AudioPluginFormatManager formats;
    PluginManager manager (formats, list, file, nullptr);
    EXPECT_EQ (juce::StringArray ({ "/earlier.so", "/e.so", "/f.so" }), list.getBlacklistedFiles())
        << list.getBlacklistedFiles().joinIntoString ("|");
    EXPECT_FALSE (file.exists());
}

TEST (PluginListText, AListOfRealPluginsWithSettingsReopensAndSavesToTheSameBytes)
{
    auto& settings = KnownPluginSettings::getInstance();
    settings.clear();

    // Debian's plug-ins as the scanner describes them, with the performer's settings
    // (one switched off, one loaded late, keywords outside ASCII) and a failed file.
    juce::VSTPluginFormat vst;
    juce::KnownPluginList list;
    for (auto* file : { "/usr/lib/vst/Kars-vst.so", "/usr/lib/vst/MVerb-vst.so", "/usr/lib/vst/3BandEQ-vst.so" })
    {
        juce::OwnedArray<juce::PluginDescription> found;
        vst.findAllTypesForFile (found, file);
        ASSERT_FALSE (found.isEmpty()) << file;
        list.addType (*found[0]);
    }
    list.addToBlacklist ("/usr/lib/vst/broken.so");

    auto types = list.getTypes();
    KVPluginDescription off (types[0]), late (types[1]), words (types[2]);
    off.isEnabled = false;
    late.useDelayedLoading = true;
    words.userKeywords = juce::String::fromUTF8 ("Fl\xc3\xbcgel, \xe6\xb7\xb7\xe9\x9f\xbf, Stra\xc3\x9f" "e");
    for (auto* d : { &off, &late, &words })
        settings.setSettings (*d);

    const auto saved = settings.createListXml (list)->toString();

    // Reopened from its text in a fresh list with the settings forgotten, then saved.
    settings.clear();
    juce::KnownPluginList reopened;
    ASSERT_TRUE (settings.recreateListFromText (reopened, saved).wasOk());
    EXPECT_EQ (saved, settings.createListXml (reopened)->toString());
    EXPECT_EQ (settings.describe (reopened.getTypes()[2]).userKeywords, words.userKeywords);
    EXPECT_FALSE (settings.describe (reopened.getTypes()[0]).isEnabled);
    EXPECT_TRUE (settings.describe (reopened.getTypes()[1]).useDelayedLoading);
    settings.clear();
}
