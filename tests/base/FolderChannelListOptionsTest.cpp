/*
 * Checks how AppProperties reads and writes options that need interpretation: folders with a
 * fallback, channel sets as base-2 text, numbered lists of libraries and a device list in XML. The
 * store works on a settings file in a temporary folder, and the tests use both ends. They put raw
 * text into the file to see what a getter makes of it, or call a setter and look at the text it
 * stored. Several tests finish by asking whether the file still needs saving, because a setter is
 * expected to have saved its change already. The fixture is built anew for each test, so no option
 * carries over.
 */
#include "base/AppProperties.h"
#include "base/KVApplicationProperties.h"
#include "base/PlatformFolders.h"
#include "base/UserFolders.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
struct FolderChannelListOptions : public ::testing::Test
{
    // The order of these members matters: the file lies inside temp and the store is given the
    // file's address, so they are built in this order and destroyed in reverse.
    kvtest::TempFolder temp;
    KVOptionsFile file { temp / "Korvane.settings", KVApplicationProperties::createStorageParameters ("settings") };
    AppProperties store { &file, temp.get() };

    // Lists the members in ascending order, so the set {2, 0} gives "0,2". findNextSetBit returns
    // -1 after the last member, which ends the loop, and the empty set gives an empty text.
    static juce::String channelsOf (const juce::BigInteger& set)
    {
        juce::StringArray members;
        for (int bit = set.findNextSetBit (0); bit >= 0; bit = set.findNextSetBit (bit + 1))
            members.add (juce::String (bit));
        return members.joinIntoString (",");
    }

    static juce::BigInteger set (std::initializer_list<int> channels)
    {
        juce::BigInteger s;
        for (int c : channels)
            s.setBit (c);
        return s;
    }
};

const juce::String sep = juce::File::getSeparatorString();
} // namespace

TEST_F (FolderChannelListOptions, FoldersFallBackWithoutStoringTheFallback)
{
    const auto existing = temp / "My Recordings";
    ASSERT_TRUE (existing.createDirectory());
    const auto aFile = temp / "not-a-folder.txt";
    ASSERT_TRUE (aFile.replaceWithText ("x"));

    struct Case
    {
        const char* what;
        const char* key;
        // Getter and fallback are kept as functions, so both are evaluated afresh for each stored
        // text.
        std::function<juce::String()> get;
        std::function<juce::String()> fallback;
    };

    const Case cases[] = {
        { "recordings", OptionKeys::recordFolder, [this] { return store.getRecordFolder(); }, [] { return getDefaultRecordingsFolder(); } },
        { "cached audio", OptionKeys::cachedAudioFolder, [this] { return store.getCachedAudioFolder(); }, [] { return getCachedAudioFilesFolder(); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // None of these names a usable folder: nothing stored, the path of a file, a path that
        // does not exist, and a relative path.
        for (auto stored : { juce::String(), aFile.getFullPathName(), (temp / "missing").getFullPathName(), juce::String ("relative/path") })
        {
            file.setValue (c.key, stored);
            EXPECT_EQ (c.get(), c.fallback()) << stored;
            EXPECT_EQ (file.getValue (c.key), stored) << "the fallback is never stored";
        }

        file.setValue (c.key, existing.getFullPathName());
        EXPECT_EQ (c.get(), existing.getFullPathName());
    }

    // The trailing separator survives this setter, whereas setChordFolder strips it.
    store.setRecordFolder (existing.getFullPathName() + sep);
    EXPECT_EQ (file.getValue (OptionKeys::recordFolder), existing.getFullPathName() + sep) << "stored unchanged";
    EXPECT_FALSE (file.needsToBeSaved());
}

TEST_F (FolderChannelListOptions, TheChordFolderIsNeitherCreatedNorStored)
{
    const auto fallback = PlatformFolders::getUserDocumentsFolder().getFullPathName() + sep + "Song Lyrics-Chords";
    // The check after the getter proves something only if the folder was absent beforehand, so the
    // test stops here if it exists.
    ASSERT_FALSE (juce::File (fallback).exists());

    EXPECT_EQ (store.getChordFolder(), fallback);
    EXPECT_FALSE (juce::File (fallback).exists()) << "not created";

    const auto lyrics = temp / "Lyrics";
    ASSERT_TRUE (lyrics.createDirectory());
    // Two separators are appended to show that stripping does not stop after one.
    store.setChordFolder (lyrics.getFullPathName() + sep + sep);
    EXPECT_EQ (file.getValue (OptionKeys::chordFolder), lyrics.getFullPathName()) << "trailing separators removed";
    EXPECT_EQ (store.getChordFolder(), lyrics.getFullPathName());

    // This bypasses the setter, so the getter itself has to remove the separator.
    file.setValue (OptionKeys::chordFolder, lyrics.getFullPathName() + sep);
    EXPECT_EQ (store.getChordFolder(), lyrics.getFullPathName());

    file.setValue (OptionKeys::chordFolder, (temp / "gone").getFullPathName());
    EXPECT_EQ (store.getChordFolder(), fallback);
}

TEST_F (FolderChannelListOptions, ChannelSetsAreBase2TextWithChannelZeroLast)
{
    EXPECT_EQ (channelsOf (store.getMetronomeChannels()), "0,1") << "default \"11\"";

    // Channel n is the digit worth 2 to the power n: channels 2 and 5 give 4 + 32 = 36, which is
    // 100100.
    store.setMetronomeChannels (set ({ 2, 5 }));
    EXPECT_EQ (file.getValue (OptionKeys::metronomeChannels), "100100");
    store.setMetronomeChannels ({});
    EXPECT_EQ (file.getValue (OptionKeys::metronomeChannels), "0") << "the empty set";

    // Without the x and the blank, 101 is left, which means channels 0 and 2.
    file.setValue (OptionKeys::metronomeChannels, "1x0 1");
    EXPECT_EQ (channelsOf (store.getMetronomeChannels()), "0,2") << "characters that are no base-2 digits are skipped";

    // Defaults of the recording sets.
    EXPECT_EQ (store.getRecordChannels (false).countNumberOfSetBits(), 256) << "every input recorded";
    // The flag selects the outputs. Their set starts out empty, while the set of inputs starts out
    // full.
    EXPECT_EQ (store.getRecordChannels (true).countNumberOfSetBits(), 0);
    // The default output pairs begin at even channels, up to 254, whose partner is 255.
    for (int channel : { 0, 2, 100, 254 })
        EXPECT_TRUE (store.isRecordStereoPair (channel, true)) << channel;
    // Odd channels and numbers outside 0 to 255 begin no pair. Asking about them is allowed and
    // gives false.
    for (int channel : { -1, 1, 3, 255, 256, 1000 })
        EXPECT_FALSE (store.isRecordStereoPair (channel, true)) << channel;
    EXPECT_FALSE (store.isRecordStereoPair (0, false));

    // An over-long text loses its first digit and keeps the next 256.
    file.setValue (OptionKeys::recordChannels, "11" + juce::String::repeatedString ("0", 254) + "1");
    // The text has 257 digits. Without the first, 256 remain with a 1 at either end, which are
    // channels 255 and 0.
    EXPECT_EQ (channelsOf (store.getRecordChannels (false)), "0,255");
    file.setValue (OptionKeys::recordChannels, "1" + juce::String::repeatedString ("0", 255) + "11");
    // The text has 258 digits. After the first is dropped, the 256 that are kept are 255 zeros and
    // a 1, and the final 1 is cut off. Channel 0 therefore comes from the last digit but one.
    EXPECT_EQ (channelsOf (store.getRecordChannels (false)), "0") << "only 256 digits after the first are kept";

    // Passing true stores the set under the option for the outputs: 1 + 8 = 9, which is 1001.
    store.setRecordChannels (set ({ 0, 3 }), true);
    EXPECT_EQ (file.getValue (OptionKeys::recordChannelsOut), "1001");
}

TEST_F (FolderChannelListOptions, StereoPairsAreSetAndClearedChannelByChannel)
{
    file.setValue (OptionKeys::recordStereo, "100010");   // channels 1 and 5

    // The text shrinks with its highest member: once channel 5 is gone only channel 1 remains,
    // written as 10 and not as 000010.
    store.setRecordStereoPair (5, false, false);
    EXPECT_EQ (file.getValue (OptionKeys::recordStereo), "10") << "the highest member falls to the next set bit";
    EXPECT_FALSE (store.isRecordStereoPair (5, false));

    store.setRecordStereoPair (1, false, false);
    EXPECT_EQ (file.getValue (OptionKeys::recordStereo), "0") << "the only member cleared";

    store.setRecordStereoPair (-1, true, false);
    EXPECT_EQ (file.getValue (OptionKeys::recordStereo), "0") << "a negative channel changes nothing";

    // A channel above the highest member lengthens the text: channel 6 alone is a 1 followed by
    // six zeros.
    store.setRecordStereoPair (6, true, false);
    EXPECT_EQ (file.getValue (OptionKeys::recordStereo), "1000000");
    EXPECT_TRUE (store.isRecordStereoPair (6, false));
    EXPECT_FALSE (file.needsToBeSaved());
}

TEST_F (FolderChannelListOptions, ExtensionListsEndAtTheFirstMissingNumber)
{
    // Numbers 0 and 2 exist but 1 does not, so reading ends at 1 and does not get to c.so.
    file.setValue ("thirdPartyEnabledLibraryindex_0", "a.so");
    file.setValue ("thirdPartyEnabledLibraryindex_2", "c.so");

    EXPECT_TRUE (store.isExtensionLibraryEnabled ("a.so"));
    EXPECT_FALSE (store.isExtensionLibraryEnabled ("c.so")) << "beyond the gap";
    EXPECT_FALSE (store.isExtensionLibraryEnabled ("A.so")) << "names compare case-sensitively";

    // The new names take numbers 0 and 1, which closes the gap in front of the old number 2.
    // Unless that entry is removed, c.so would count as enabled from now on.
    EXPECT_TRUE (store.setEnabledExtensionLibraries ({ "x.so", "y.so" }));
    EXPECT_TRUE (store.isExtensionLibraryEnabled ("y.so"));
    EXPECT_FALSE (file.containsKey ("thirdPartyEnabledLibraryindex_2"))
        << "an old entry beyond a gap must not join a longer list later";

    file.setValue ("thirdPartyExistsLibraryindex_0", "old0.so");
    file.setValue ("thirdPartyExistsLibraryindex_1", "old1.so");
    file.setValue ("thirdPartyExistsLibraryindex_2", "old2.so");
    // One name replaces three, so the leftover entries have to go, or old1.so would directly
    // follow new.so and be read as part of the list.
    store.setKnownExtensionLibraries ({ "new.so" });

    // Starts with one name, to show that the getter does not clear the list it is given.
    juce::StringArray known { "first" };
    store.getKnownExtensionLibraries (known);
    EXPECT_EQ (known.joinIntoString (","), "first,new.so") << "appended to the given list";
    EXPECT_FALSE (file.containsKey ("thirdPartyExistsLibraryindex_1"));

    store.clearEnabledExtensionLibraries();
    EXPECT_FALSE (store.isExtensionLibraryEnabled ("x.so"));
    EXPECT_FALSE (file.needsToBeSaved());
}

TEST_F (FolderChannelListOptions, RemovingAnAllowedDeviceAlwaysRewritesTheList)
{
    file.setValue (OptionKeys::acceptPCFrom, "<ALLOWED_MIDI_PC_DEV><DEVICE name=\"Stale\"/></ALLOWED_MIDI_PC_DEV>");

    // Without Globals there are no allowed devices in memory: the option becomes the
    // empty list even for a name that was never there.
    store.removeAllowedPCDevice ("Never There");

    // The stale device vanishes although another name was passed, because the stored list is
    // rebuilt from memory and not edited in place.
    auto xml = file.getXmlValue (OptionKeys::acceptPCFrom);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("ALLOWED_MIDI_PC_DEV"));
    // An empty list is still stored as its root element without children, so the option remains
    // readable as XML.
    EXPECT_EQ (xml->getNumChildElements(), 0);
    EXPECT_FALSE (file.needsToBeSaved());
}
