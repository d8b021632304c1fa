/*
 * Checks how a template catalogue, an XML file of categories and their items, is loaded into a
 * list, kept through failed loads and installed from the built-in copy. The helpers turn raw bytes
 * into the text form that the attributes hold, so a test can write a whole catalogue as a string,
 * load it and compare the resulting objects. Loading judges the file as a whole, while a bad
 * picture or gig inside a readable file leaves just that one value empty. Whether a gig is usable
 * shows later, when parseGig is called on the item. All files live in a temporary folder that each
 * test makes for itself.
 */
#include "ui/KVTemplateCategory.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// MemoryBlock's own encoding is not standard Base64: it writes the byte count, a dot and then the
// characters. A value made by another encoder would not decode, which is why the tests build
// theirs through the same class.
juce::String memoryBlockText (const void* data, size_t size)
{
    return juce::MemoryBlock (data, size).toBase64Encoding();
}

// The size of 8 by 4 is what the width check in the first test relies on. PNG is lossless, so the
// fill colour can be compared exactly after decoding.
juce::String pngText (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 8, 4, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    return memoryBlockText (png.getData(), png.getDataSize());
}

juce::String gigText (const juce::String& gig)
{
    const auto utf8 = gig.toUTF8();
    // sizeInBytes counts the terminating zero, and the 1 taken off keeps that zero out of the
    // encoded gig.
    return memoryBlockText (utf8.getAddress(), utf8.sizeInBytes() - 1);
}
} // namespace

TEST (GigTemplateCatalogue, ReadsCategoriesAndTemplatesInFileOrder)
{
    kvtest::TempFolder folder;
    const auto file = folder / "kv.templates";
    // The root's name is arbitrary, and "Category" and "item" stand beside "CATEGORY" and "ITEM"
    // because tag names match in either case. OTHER and skipped must be passed over without an
    // error, leaving two categories with two items each.
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ANYTHING>\n"
                          "<Category title=\"Keys\" image=\"" + pngText (juce::Colours::red) + "\">\n"
                          "  <ITEM title=\"Piano\" description=\"One piano\" gig=\"" + gigText ("<VANTOR version=\"4.2\"/>") + "\"/>\n"
                          "  <item title=\"Organ\" image=\"" + pngText (juce::Colours::blue) + "\"/>\n"
                          "  <OTHER title=\"skipped\"/>\n"
                          "</Category>\n"
                          "<skipped/>\n"
                          "<CATEGORY>\n"
                          "  <ITEM image=\"12.notbase64!\" gig=\"!!!\"/>\n"
                          "  <ITEM image=\"" + memoryBlockText ("not a picture", 13) + "\" gig=\"" + gigText ("not a gig") + "\"/>\n"
                          "</CATEGORY>\n"
                          "</ANYTHING>\n");

    juce::OwnedArray<KVTemplateCategory> categories;

    for (int load = 0; load < 2; ++load)   // a second load replaces the first
    {
        ASSERT_TRUE (loadTemplateCategories (categories, file.getFullPathName()));
        ASSERT_EQ (categories.size(), 2);
    }

    auto& keys = *categories[0];
    EXPECT_EQ (keys.title, "Keys");
    EXPECT_EQ (keys.picture.getWidth(), 8);
    ASSERT_EQ (keys.items.size(), 2);
    EXPECT_EQ (keys.items[0]->title, "Piano");
    EXPECT_EQ (keys.items[0]->description, "One piano");
    EXPECT_FALSE (keys.items[0]->picture.isValid());
    EXPECT_EQ (keys.items[0]->gigText, "<VANTOR version=\"4.2\"/>");
    EXPECT_EQ (keys.items[1]->title, "Organ");
    EXPECT_EQ (keys.items[1]->picture.getPixelAt (1, 1), juce::Colours::blue);
    EXPECT_TRUE (keys.items[1]->gigText.isEmpty());

    // parseGig gives null on failure and puts the reason in error. Organ has no gig attribute, so
    // its message differs from the one for a gig that is present but unreadable.
    juce::String error;
    EXPECT_NE (keys.items[0]->parseGig (error), nullptr);
    EXPECT_EQ (keys.items[1]->parseGig (error), nullptr);
    EXPECT_EQ (error, "The template \"Organ\" holds no gig.");

    // Missing titles become "unknown". The first item's values cannot be decoded at all, so its
    // gigText is empty. The second item's values decode properly, but the bytes are no picture and
    // no gig, so the failure shows first in the picture and in parseGig.
    auto& unnamed = *categories[1];
    EXPECT_EQ (unnamed.title, "unknown");
    EXPECT_FALSE (unnamed.picture.isValid());
    ASSERT_EQ (unnamed.items.size(), 2);
    EXPECT_EQ (unnamed.items[0]->title, "unknown");
    EXPECT_FALSE (unnamed.items[0]->picture.isValid());
    EXPECT_TRUE (unnamed.items[0]->gigText.isEmpty());
    EXPECT_FALSE (unnamed.items[1]->picture.isValid());
    EXPECT_EQ (unnamed.items[1]->parseGig (error), nullptr) << "a template that holds no gig document is refused";
    EXPECT_EQ (error, "The template \"unknown\" does not hold a valid gig.");
}

TEST (GigTemplateCatalogue, AMissingOrDamagedCatalogueLeavesTheListAsItWas)
{
    kvtest::TempFolder folder;
    const auto good = folder / "good.templates";
    good.replaceWithText ("<T><CATEGORY title=\"Kept\"/></T>");

    juce::OwnedArray<KVTemplateCategory> categories;
    ASSERT_TRUE (loadTemplateCategories (categories, good.getFullPathName()));

    const auto write = [&] (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        (folder / name).replaceWithData (bytes.getData(), bytes.getSize());
        return (folder / name).getFullPathName();
    };

    // The sizes are passed by hand because a MemoryBlock takes a pointer and a count, so they must
    // be changed together with the literals.
    juce::MemoryBlock truncated ("<T><CATEGORY title=\"x\"><ITEM", 29);
    juce::MemoryBlock notUtf8 ("<T title=\"\xff\xfe\"/>", 15);
    juce::MemoryBlock binary (4096);
    // A block made from a size alone is not initialised, so the loop gives it fixed contents. As 7
    // is odd, each run of 256 bytes holds every byte value once, zero included.
    for (size_t i = 0; i < binary.getSize(); ++i)
        binary[i] = (char) (i * 7);

    // The first four are paths with no readable file behind them: empty, relative, absent and a
    // folder. The other four exist, but their contents must be refused.
    const juce::String paths[] = {
        {}, "relative/kv.templates", (folder / "missing").getFullPathName(), folder.get().getFullPathName(),
        write ("empty", {}), write ("truncated", truncated), write ("notutf8", notUtf8), write ("binary", binary),
    };

    for (auto& path : paths)
    {
        // The load must fail before it touches the list, so the category from the good file
        // survives each round.
        EXPECT_FALSE (loadTemplateCategories (categories, path)) << path;
        ASSERT_EQ (categories.size(), 1) << path;
        EXPECT_EQ (categories[0]->title, "Kept");
    }

    // A catalogue above the size limit is not read (a sparse file: no disk space used).
    const auto huge = folder / "huge.templates";
    {
        // The inner scope closes the stream before the file is resized below.
        juce::FileOutputStream out (huge);
        ASSERT_TRUE (out.openedOk());
        out.writeText ("<T>", false, false, nullptr);
        out.flush();
    }
    // Extends the file to one byte above the limit, the smallest size that has to be refused.
    ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), (off_t) maxTemplateCatalogueBytes + 1), 0);
    EXPECT_FALSE (loadTemplateCategories (categories, huge.getFullPathName()));
    EXPECT_EQ (categories.size(), 1);
}

TEST (GigTemplateCatalogue, TheBuiltInCatalogueIsInstalledOnceAndHoldsValidGigs)
{
    kvtest::TempFolder folder;
    // The test does not make the Templates folder, so the installation has to create it.
    const auto file = folder / "Templates/kv.templates";

    ASSERT_TRUE (installBuiltInTemplateCatalogue (file.getFullPathName()));

    juce::OwnedArray<KVTemplateCategory> categories;
    ASSERT_TRUE (loadTemplateCategories (categories, file.getFullPathName()));
    ASSERT_FALSE (categories.isEmpty());

    int templates = 0;
    for (auto* category : categories)
    {
        EXPECT_TRUE (category->picture.isValid()) << category->title;
        for (auto* item : category->items)
        {
            juce::String error;
            EXPECT_NE (item->parseGig (error), nullptr) << item->title << ": " << error;
            EXPECT_TRUE (item->description.isNotEmpty()) << item->title;
            ++templates;
        }
    }
    EXPECT_GE (templates, 3);

    // The performer's own catalogue, even a broken one, is never replaced; bad paths write nothing.
    file.replaceWithText ("mine");
    EXPECT_FALSE (installBuiltInTemplateCatalogue (file.getFullPathName()));
    EXPECT_EQ (file.loadFileAsString(), "mine");
    EXPECT_FALSE (installBuiltInTemplateCatalogue ({}));
    EXPECT_FALSE (installBuiltInTemplateCatalogue ("relative/kv.templates"));
}
