/*
 * Checks how AppProperties turns a customisation file in its folder into a display name, a logo
 * and permission flags. A test writes the file text first and constructs the store afterwards,
 * then reads the results straight from the new store. The option values live in one KVOptionsFile
 * that the stores of a test share, so a flag from the file can be set against an option of the
 * user. The input runs from no file at all, through a bare root and single attributes, to text
 * that does not count as a customisation.
 */
#include "base/AppProperties.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
struct Customisation : public ::testing::Test
{
    kvtest::TempFolder temp;
    // An empty file path together with doNotSave keeps the options in memory. Stores receive the
    // address of this member, so it has to outlive them.
    KVOptionsFile options { juce::File(), [] { juce::PropertiesFile::Options o; o.doNotSave = true; return o; }() };

    // The file must be replaced before the store is built. A second call in the same test
    // overwrites the earlier text, while options set in between remain in force for the new store.
    std::unique_ptr<AppProperties> readWith (const juce::String& kvsboText)
    {
        AppProperties::getCustomisationFile (temp.get()).replaceWithText (kvsboText);
        return std::make_unique<AppProperties> (&options, temp.get());
    }

    // MemoryBlock's own text form begins with the byte count and a dot and uses its own alphabet,
    // so output from juce::Base64 would not do as a logo here.
    static juce::String pngAsMemoryBlockText()
    {
        juce::Image image (juce::Image::ARGB, 4, 3, true);
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (image, png);
        return png.getMemoryBlock().toBase64Encoding();
    }
};
} // namespace

TEST_F (Customisation, WithoutTheFileNothingIsCustomised)
{
    AppProperties store (&options, temp.get());
    EXPECT_FALSE (store.customisationLoaded);
    EXPECT_EQ (store.customDisplayName, "");
    EXPECT_EQ (store.customLogo, nullptr);
    EXPECT_TRUE (store.allowAutoUpdate);
    EXPECT_TRUE (store.allowStartupScan);
    EXPECT_TRUE (store.allowPluginManagement);
    EXPECT_FALSE (store.hidePluginManager);
    EXPECT_TRUE (store.getAutoUpdate());
    EXPECT_TRUE (store.getScanPluginsOnStart());
}

TEST_F (Customisation, ARootAloneLocksEverythingDownWithDefaults)
{
    auto store = readWith ("<kvsbo/>"); // the root's name is compared ignoring case
    EXPECT_TRUE (store->customisationLoaded);
    // A file without the name attribute gives this default name, whereas no file at all gives an
    // empty one.
    EXPECT_EQ (store->customDisplayName, "Korvane");
    EXPECT_EQ (store->customLogo, nullptr);
    EXPECT_FALSE (store->allowAutoUpdate);
    EXPECT_FALSE (store->allowStartupScan);
    EXPECT_FALSE (store->allowPluginManagement);
    EXPECT_FALSE (store->hidePluginManager);

    // The options are switched on after the store was built, so the getters have to combine the
    // current option with the flag from the file: true and false give false.
    options.setValue (OptionKeys::autoUpdate, true);
    options.setValue (OptionKeys::scanPluginsOnStart, true);
    EXPECT_FALSE (store->getAutoUpdate()) << "the customisation forbids what the option allows";
    EXPECT_FALSE (store->getScanPluginsOnStart());
}

TEST_F (Customisation, SwitchesReadTheirFirstCharacter)
{
    // Leading blanks are skipped before the character is judged, so " true" counts as t. Upper and
    // lower case are equal, and "x1" is false because the later 1 is not looked at.
    const std::pair<const char*, bool> cases[] = { { "1", true }, { "yes", true }, { "Y", true }, { " true", true },
                                                   { "T", true }, { "0", false }, { "no", false }, { "", false },
                                                   { "false", false }, { "x1", false } };
    for (auto& c : cases)
    {
        // The four attributes carry the same text, so one pass shows that the four flags follow
        // the same rule.
        auto store = readWith (juce::String ("<KVSBO kvsbou=\"") + c.first + "\" kvsboaus=\"" + c.first
                               + "\" kvsbomps=\"" + c.first + "\" kvsbopmh=\"" + c.first + "\"/>");
        EXPECT_EQ (store->allowAutoUpdate, c.second) << "\"" << c.first << "\"";
        EXPECT_EQ (store->allowStartupScan, c.second) << c.first;
        EXPECT_EQ (store->allowPluginManagement, c.second) << c.first;
        EXPECT_EQ (store->hidePluginManager, c.second) << c.first;
    }

    options.setValue (OptionKeys::autoUpdate, false);
    EXPECT_FALSE (readWith ("<KVSBO kvsbou=\"1\"/>")->getAutoUpdate()) << "an allowed update still follows the option";
}

TEST_F (Customisation, NameAndLogo)
{
    auto store = readWith ("<KVSBO kvsbon=\"Club Rig\" kvsbol=\"" + pngAsMemoryBlockText() + "\"/>");
    EXPECT_EQ (store->customDisplayName, "Club Rig");
    ASSERT_NE (store->customLogo, nullptr);
    EXPECT_EQ (store->customLogo->getWidth(), 4);
    EXPECT_EQ (store->customLogo->getHeight(), 3);

    // A logo that is not an image, or not memory-block text, is dropped; the file still counts.
    for (auto* badLogo : { "5.AAAAAAAA", "not base64 at all" })
    {
        // "5.AAAAAAAA" has the count and dot of a memory block, but its bytes are no image. The
        // second text has no dot and already fails to decode. The name beside the logo is read in
        // both cases.
        store = readWith (juce::String ("<KVSBO kvsbon=\"X\" kvsbol=\"") + badLogo + "\"/>");
        EXPECT_TRUE (store->customisationLoaded) << badLogo;
        EXPECT_EQ (store->customLogo, nullptr) << badLogo;
        EXPECT_EQ (store->customDisplayName, "X");
    }
}

TEST_F (Customisation, FilesThatAreNotCustomisationsAreIgnored)
{
    // These are a wrong root name, an attribute without a value, a stray bracket, plain text and
    // an empty file. Updates stay allowed for them, because the strict defaults apply only once a
    // root has been accepted.
    for (auto* text : { "<OPTIONS kvsbon=\"X\"/>", "<KVSBO kvsbon=\"X\" kvsbou/>", "< >", "plain text", "" })
    {
        auto store = readWith (text);
        EXPECT_FALSE (store->customisationLoaded) << text;
        EXPECT_TRUE (store->allowAutoUpdate) << text;
    }

    // The loop left a regular file at this path, which has to go before a folder can take its
    // name.
    auto file = AppProperties::getCustomisationFile (temp.get());
    file.deleteFile();
    file.createDirectory();
    AppProperties store (&options, temp.get());
    EXPECT_FALSE (store.customisationLoaded) << "a folder named options.kvsbo is not the file";
}
