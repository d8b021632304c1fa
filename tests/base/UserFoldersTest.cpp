/*
 * Checks where the program looks for its folders and which lookups create them. The fixture points
 * the documents option into a temporary folder, so the first tests see paths composed from that
 * option, while the later ones follow the platform's home and XDG variables. NamedPlugin supplies
 * the maker and plug-in name from which the per-plug-in folders are built. Whether a path ends in
 * a separator differs from function to function, and the comparisons are exact about it.
 */
#include "QuietProcessor.h"
#include "base/AppProperties.h"
#include "base/PlatformFolders.h"
#include "base/UserFolders.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
// The order of the members matters: options takes its path from temp, and being destroyed in
// reverse order it is gone before the folder is. The destructor detaches the options while they
// still exist, so the shared properties object is not left with a dangling pointer.
struct UserFoldersFixture : public ::testing::Test
{
    kvtest::TempFolder temp;
    // A negative delay turns off JUCE's timed saving, so no timer is started in a test without a
    // message loop.
    KVOptionsFile options { temp / "Korvane.settings", [] { juce::PropertiesFile::Options o; o.millisecondsBeforeSaving = -1; return o; }() };

    UserFoldersFixture()  { getAppProperties().setPropertiesFile (&options); }
    ~UserFoldersFixture() override { getAppProperties().detachFrom (&options); }
};

// Just enough of a plug-in instance to carry a description.
class NamedPlugin : public kvtest::QuietProcessor<juce::AudioPluginInstance>
{
public:
    NamedPlugin (juce::String n, juce::String maker) : name (std::move (n)), manufacturer (std::move (maker)) {}

    // Fills in just the two fields that the folder names are made of.
    void fillInPluginDescription (juce::PluginDescription& d) const override
    {
        d.name = name;
        d.manufacturerName = manufacturer;
    }

    const juce::String getName() const override   { return name; }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

private:
    juce::String name, manufacturer;
};
} // namespace

TEST_F (UserFoldersFixture, DocumentSubFoldersFollowTheDocumentsOption)
{
    const auto music = temp / "Music";
    music.createDirectory();

    // The stored option may end in a slash or not; both forms must give the same folders, without
    // a doubled separator.
    for (auto stored : { music.getFullPathName(), music.getFullPathName() + "/" })
    {
        options.setValue (OptionKeys::DefaultDocumentsFolder, stored);
        // The documents folder is returned with a closing slash, its subfolders without one.
        EXPECT_EQ (getDocumentsFolder(), music.getFullPathName() + "/");
        EXPECT_EQ (getPresetsFolder(), music.getChildFile ("Presets").getFullPathName());
        EXPECT_TRUE (music.getChildFile ("Presets").isDirectory()) << "created on request";
    }

    const std::pair<std::function<juce::String()>, const char*> folders[] = {
        { getDefaultRecordingsFolder, "Recordings" }, { getCachedAudioFilesFolder, "CachedAudioFiles" },
        { getFavoritesFolder, "Favorites" }, { getScriptsFolder, "Scripts" }, { getScalingCurvesFolder, "ScalingCurves" },
        { getGlobalOptionsFolder, "GlobalOptions" }, { getAutoSamplesFolder, "AutoSamples" }, { getRigsFolder, "Rigs" },
        { getAudioSettingsFolder, "AudioSettings" }, { getPsdFolder, "PSD" }, { getAutoLoadFolder, "AutoLoad" },
    };
    for (auto& f : folders)
    {
        // This call has to come before the next check, because asking for the folder is what
        // creates it.
        EXPECT_EQ (f.first(), music.getChildFile (f.second).getFullPathName());
        EXPECT_TRUE (music.getChildFile (f.second).isDirectory()) << f.second;
    }
}

TEST_F (UserFoldersFixture, IllegalPathCharactersDisappearFromComposedPaths)
{
    const auto odd = temp / "Set #1, live";
    odd.createDirectory();
    options.setValue (OptionKeys::DefaultDocumentsFolder, odd.getFullPathName());

    // "#" and "," are dropped from the whole path, not just from the last part, so "Set #1, live"
    // becomes "Set 1 live" and the rigs land beside the folder created above.
    EXPECT_EQ (getRigsFolder(), (temp / "Set 1 live/Rigs").getFullPathName());
    // Twelve characters disappear between the thirteen letters, while the slash stays as the
    // separator.
    EXPECT_EQ (makeLegalPath ("/a\"b#c@d,e;f:g<h>i*j^k|l?m"), "/abcdefghijklm");
}

TEST_F (UserFoldersFixture, PluginFoldersAreNamedAfterMakerAndPlugin)
{
    options.setValue (OptionKeys::DefaultDocumentsFolder, temp.get().getFullPathName());
    NamedPlugin plugin ("Synth 1.2", "Acme; Inc.");

    // In a maker or plug-in name an unwanted character turns into "_" instead of vanishing: "Acme;
    // Inc." gives "Acme_ Inc_" and "Synth 1.2" gives "Synth 1_2".
    const auto expected = (temp / "Presets/Acme_ Inc_/Synth 1_2").getFullPathName();
    // The plain lookup is tested before the preparing call, which creates the folder and would
    // hide a lookup that did so as well.
    EXPECT_EQ (getPluginPresetFolder (plugin), expected);
    EXPECT_FALSE (juce::File (expected).exists()) << "only looked up";
    EXPECT_EQ (preparePluginPresetFolder (&plugin, false), expected);
    EXPECT_TRUE (juce::File (expected).isDirectory());

    // Without a plug-in the result is the common root, with no maker or name below it.
    EXPECT_EQ (preparePluginPresetFolder (nullptr, false), (temp / "Presets").getFullPathName());
    EXPECT_EQ (getPluginPsdFolder (nullptr), (temp / "PSD").getFullPathName());
    EXPECT_EQ (getPluginPsdFolder (&plugin), (temp / "PSD/Acme_ Inc_/Synth 1_2").getFullPathName());
}

TEST_F (UserFoldersFixture, FixedRootsAndTheirSeparators)
{
    const auto common = PlatformFolders::getCommonDocumentsFolder().getChildFile ("Korvane");
    EXPECT_EQ (getCommonDataFolder(), common.getFullPathName() + "/");
    EXPECT_TRUE (common.isDirectory());

    EXPECT_EQ (getExtensionsFolder(), common.getChildFile ("Extensions").getFullPathName() + "/");
    EXPECT_FALSE (common.getChildFile ("Extensions").exists()) << "only its parent is created";

    const auto userData = PlatformFolders::getUserDocumentsFolder().getChildFile ("Korvane");
    EXPECT_EQ (getDefaultUserDataFolder(), userData.getFullPathName());
    EXPECT_EQ (getDefaultChordFolder(), userData.getChildFile ("Song Lyrics-Chords").getFullPathName());
    EXPECT_EQ (getDefaultCachedAudioFolder(), userData.getChildFile ("CachedAudioFiles").getFullPathName());
    EXPECT_TRUE (userData.getChildFile ("Song Lyrics-Chords").isDirectory());

    // A missing path and a plain file both give false, as neither is a folder that could be shown.
    EXPECT_FALSE (openFolderInExplorer ((temp / "missing").getFullPathName()));
    (temp / "file.txt").replaceWithText ("x");
    EXPECT_FALSE (openFolderInExplorer ((temp / "file.txt").getFullPathName()));
}

TEST (PlatformFolders, XdgVariablesAndUserDirs)
{
    kvtest::TempFolder temp;
    const auto home = PlatformFolders::getHomeFolder();
    // The test writes and deletes files below the home folder, so it stops here rather than touch
    // a real one.
    ASSERT_TRUE (home.getFullPathName().startsWith ("/tmp/")) << "tests run with a temporary home";

    EXPECT_EQ (PlatformFolders::getOptionsFolder(), home.getChildFile (".config/Korvane"));
    EXPECT_EQ (PlatformFolders::getLogFolder(), home.getChildFile (".local/state/Korvane"));
    EXPECT_EQ (PlatformFolders::getCommonDocumentsFolder(), home.getChildFile (".local/share"));

    // A relative XDG value is not honoured.
    const juce::String savedConfig (std::getenv ("XDG_CONFIG_HOME"));
    ::setenv ("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ (PlatformFolders::getConfigHome(), home.getChildFile (".config"));
    ::setenv ("XDG_CONFIG_HOME", savedConfig.toRawUTF8(), 1);

    // Without the variable, the documents folder comes from user-dirs.dirs.
    const juce::String savedDocs (std::getenv ("XDG_DOCUMENTS_DIR"));
    ::unsetenv ("XDG_DOCUMENTS_DIR");
    // Asked for after XDG_CONFIG_HOME was put back, so the file goes into the temporary home.
    const auto userDirs = PlatformFolders::getConfigHome().getChildFile ("user-dirs.dirs");
    // The comment line must be skipped, the quotes removed and $HOME replaced by the home folder.
    userDirs.replaceWithText ("# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    EXPECT_EQ (PlatformFolders::getUserDocumentsFolder(), home.getChildFile ("Papers"));
    userDirs.deleteFile();
    // With neither the variable nor the file, the fallback is Documents in the home folder.
    EXPECT_EQ (PlatformFolders::getUserDocumentsFolder(), home.getChildFile ("Documents"));
    ::setenv ("XDG_DOCUMENTS_DIR", savedDocs.toRawUTF8(), 1);
}
