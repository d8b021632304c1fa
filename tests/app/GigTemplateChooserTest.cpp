/*
 * Runs GigTemplateChooser against catalogues written to a temporary folder, with a
 * DialogService::ScopedHandler answering its boxes in place of a performer. The first test feeds
 * it one answer after another and checks the returned choice, the gig handed back and how many
 * boxes were asked for. The others cover catalogue paths that give nothing to choose from, and the
 * built-in catalogue, whose entries are looked up and parsed with no dialog involved.
 */
#include "app/GigTemplateChooser.h"

#include "base/DialogService.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
using Choice = MainWindowHost::TemplateChoice;

juce::String gigText (const juce::String& gig)
{
    const auto utf8 = gig.toUTF8();
    // sizeInBytes() counts the terminating null, so one is taken off: "<NOT_A_GIG/>" gives 13 and
    // 12 bytes are encoded. MemoryBlock's encoding is JUCE's own, with the byte count and a dot in
    // front, so ordinary base64 text is no substitute here.
    return juce::MemoryBlock (utf8.getAddress(), utf8.sizeInBytes() - 1).toBase64Encoding();
}

/** A catalogue of two categories: "Keys" (Piano, a valid gig; Broken, not a gig) and
    "Strings" (Quartet, a valid gig). */
juce::File writeCatalogue (const kvtest::TempFolder& folder)
{
    const auto file = folder / "kv.templates";
    // The encoding keeps the quotes and angle brackets of each gig out of the attribute that
    // carries it, so no XML escaping is needed.
    file.replaceWithText ("<CATALOGUE>"
                          "<CATEGORY title=\"Keys\">"
                          "<ITEM title=\"Piano\" gig=\"" + gigText ("<VANTOR version=\"4.2\" name=\"piano\"/>") + "\"/>"
                          "<ITEM title=\"Broken\" gig=\"" + gigText ("<NOT_A_GIG/>") + "\"/>"
                          "</CATEGORY>"
                          "<CATEGORY title=\"Strings\">"
                          "<ITEM title=\"Quartet\" gig=\"" + gigText ("<VANTOR version=\"4.2\" name=\"quartet\"/>") + "\"/>"
                          "</CATEGORY>"
                          "</CATALOGUE>");
    return file;
}
} // namespace

TEST (GigTemplateChooser, ListsEveryTemplateAndGivesWhatThePerformerChose)
{
    kvtest::TempFolder folder;
    const auto catalogue = writeCatalogue (folder);

    // button is an index into the chooser's button row (0 "Empty Gig" to 3 "Cancel"); boxes counts
    // every dialog of the run, so 2 means the chooser and then a warning.
    struct Case { int button; juce::String picked; Choice choice; juce::String gigName; int boxes; };
    const Case cases[] = {
        { 1, "Strings: Quartet", Choice::templateGig, "quartet", 1 },
        { 1, "Keys: Piano", Choice::templateGig, "piano", 1 },
        { 1, "Keys: Broken", Choice::nothing, {}, 2 },         // refused with a warning; the gig stays
        { 1, "Not listed", Choice::nothing, {}, 2 },
        { 0, "Keys: Piano", Choice::emptyGig, {}, 1 },
        { 2, "Keys: Piano", Choice::openExisting, {}, 1 },
        { 3, "Keys: Piano", Choice::nothing, {}, 1 },
        { DialogService::dismissed, "Keys: Piano", Choice::nothing, {}, 1 },
    };

    for (auto& c : cases)
    {
        // Made anew for each case, so the request count below starts from zero.
        DialogService::ScopedHandler boxes ([&] (DialogService::Request& request)
        {
            // The warning after a refused template arrives here too; it has no list to check and
            // is just answered.
            if (request.title != GigTemplateChooser::title)
                return 0;

            auto* list = request.findField (DialogService::Field::Kind::comboBox);
            EXPECT_NE (list, nullptr);
            // ASSERT_NE cannot be used in a lambda that returns a value, so the null case is
            // guarded by hand.
            if (list != nullptr)
            {
                EXPECT_EQ (list->items, juce::StringArray ({ "Keys: Piano", "Keys: Broken", "Strings: Quartet" }));
                EXPECT_EQ (list->text, "Keys: Piano") << "the first template is preselected";
                list->text = c.picked;
            }
            EXPECT_EQ (request.buttons, juce::StringArray ({ "Empty Gig", "Use Template", "Open Existing Gig...", "Cancel" }));
            return c.button;
        });

        std::unique_ptr<juce::XmlElement> gig;
        EXPECT_EQ (GigTemplateChooser::run (catalogue.getFullPathName(), gig), c.choice) << c.picked << " " << c.button;
        // A null gig reads as an empty name, which is what the rows without a template expect.
        EXPECT_EQ (gig != nullptr ? gig->getStringAttribute ("name") : juce::String(), c.gigName) << c.picked;
        EXPECT_EQ ((int) boxes.getRequests().size(), c.boxes) << c.picked;
        if (c.boxes == 2)
            EXPECT_EQ (boxes.getRequests()[1].title, "Template not used");
    }
}

TEST (GigTemplateChooser, WithoutTemplatesAnEmptyGigStartsWithoutAsking)
{
    kvtest::TempFolder folder;
    const auto empty = folder / "empty.templates";
    empty.replaceWithText ("<CATALOGUE><CATEGORY title=\"Nothing here\"/></CATALOGUE>");
    const auto broken = folder / "broken.templates";
    broken.replaceWithText ("<CATALOGUE><CATEGORY");

    // EXPECT_TRUE on the empty request list is what proves that no box came up for any of these
    // paths.
    for (auto path : { (folder / "missing.templates").getFullPathName(), empty.getFullPathName(), broken.getFullPathName(), juce::String() })
    {
        DialogService::ScopedHandler boxes (1);
        std::unique_ptr<juce::XmlElement> gig;
        EXPECT_EQ (GigTemplateChooser::run (path, gig), Choice::emptyGig) << path;
        EXPECT_EQ (gig, nullptr);
        EXPECT_TRUE (boxes.getRequests().empty()) << path;
    }
}

TEST (GigTemplateChooser, TheBuiltInCatalogueOffersGigsThatLoad)
{
    kvtest::TempFolder folder;
    const auto file = folder / "kv.templates";
    ASSERT_TRUE (installBuiltInTemplateCatalogue (file.getFullPathName()));

    juce::OwnedArray<KVTemplateCategory> categories;
    ASSERT_TRUE (loadTemplateCategories (categories, file.getFullPathName()));
    const auto entries = GigTemplateChooser::listTemplates (categories);
    ASSERT_FALSE (entries.isEmpty());

    // The position in the flat list is the key findTemplate takes, counted across categories; the
    // title check catches the two falling out of step.
    for (int i = 0; i < entries.size(); ++i)
    {
        auto* item = GigTemplateChooser::findTemplate (categories, i);
        ASSERT_NE (item, nullptr) << entries[i];
        EXPECT_TRUE (entries[i].endsWith (": " + item->title));
        juce::String error;
        EXPECT_NE (item->parseGig (error), nullptr) << entries[i] << ": " << error;
    }
    // An index just past the end or below zero gives null and is not clamped to a neighbouring
    // template.
    EXPECT_EQ (GigTemplateChooser::findTemplate (categories, entries.size()), nullptr);
    EXPECT_EQ (GigTemplateChooser::findTemplate (categories, -1), nullptr);
}
