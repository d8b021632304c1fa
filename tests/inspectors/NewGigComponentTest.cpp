// The "New Gig" dialog: what it opens with, its layout, the alert for no selection,
// and what chooseGigTemplate gives for each way the dialog ends, answered as a box and
// on screen.

#include "inspectors/NewGigComponent.h"

#include "MessagePump.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "TestEngineContext.h"

#include "base/DialogService.h"

#include <gtest/gtest.h>

namespace
{
using kvtest::pump;
using kvtest::pumpUntil;

juce::String memoryBlockText (const void* data, size_t size)
{
    // This is JUCE's own text form, which begins with the byte count and differs from standard
    // Base64, so text from another encoder would not do here.
    return juce::MemoryBlock (data, size).toBase64Encoding();
}

juce::String gigText (const juce::String& gig)
{
    const auto utf8 = gig.toUTF8();
    // sizeInBytes counts the terminating zero, which must not get into the gig: "<NOT_A_GIG/>"
    // counts 13 and 12 bytes are stored.
    return memoryBlockText (utf8.getAddress(), utf8.sizeInBytes() - 1);
}

/** A small picture of our own: a coloured tile with a ring, as PNG in a memory-block text. */
juce::String pictureText (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 96, 96, true);
    {
        // The inner block ends the drawing before the image is written out as PNG.
        juce::Graphics g (image);
        g.setColour (colour);
        g.fillRoundedRectangle (4.0f, 4.0f, 88.0f, 88.0f, 12.0f);
        g.setColour (juce::Colours::white);
        g.drawEllipse (24.0f, 24.0f, 48.0f, 48.0f, 6.0f);
    }
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    return memoryBlockText (png.getData(), png.getDataSize());
}

/** A catalogue of three categories: "Keys" (Piano, a gig; Broken, not a gig; Empty, no
    gig text), "Strings" (Quartet, a gig) and "Drums" (no templates). */
juce::File writeCatalogue (const kvtest::TempFolder& folder)
{
    const auto file = folder / "kv.templates";
    // "Strings" and its template are written with lower-case tags, and the tests expect them to be
    // read like the others. "Empty" has no gig attribute, and "Drums" has no items.
    file.replaceWithText ("<CATALOGUE>"
                          "<CATEGORY title=\"Keys\" image=\"" + pictureText (juce::Colours::steelblue) + "\">"
                          "<ITEM title=\"Piano\" description=\"A grand piano with a little room around it, split at C4 for the left hand.\""
                          " image=\"" + pictureText (juce::Colours::darkorange) + "\""
                          " gig=\"" + gigText ("<VANTOR version=\"4.2\" name=\"piano\"/>") + "\"/>"
                          "<ITEM title=\"Broken\" description=\"Not a gig\" gig=\"" + gigText ("<NOT_A_GIG/>") + "\"/>"
                          "<ITEM title=\"Empty\"/>"
                          "</CATEGORY>"
                          "<category title=\"Strings\" image=\"" + pictureText (juce::Colours::seagreen) + "\">"
                          "<item title=\"Quartet\" gig=\"" + gigText ("<VANTOR version=\"4.2\" name=\"quartet\"/>") + "\"/>"
                          "</category>"
                          "<CATEGORY title=\"Drums\"/>"
                          "</CATALOGUE>");
    return file;
}

// The array owns the categories, so a test has to keep it for as long as it uses any of them.
juce::OwnedArray<KVTemplateCategory> readCatalogue (const kvtest::TempFolder& folder)
{
    juce::OwnedArray<KVTemplateCategory> categories;
    EXPECT_TRUE (loadTemplateCategories (categories, writeCatalogue (folder).getFullPathName()));
    return categories;
}

// The defaults mean that nothing was chosen at all, which differs from choosing an empty gig. The
// cases below fill the fields in this order: gig name, open file, empty gig.
struct Chosen
{
    juce::String gigName;   // empty: no gig
    bool openFile = false, emptyGig = false;
};

// Runs the whole choice on an engine of its own and returns once the dialog has ended, so whatever
// is to act on the dialog must be set up before the call.
Chosen choose (const juce::String& cataloguePath)
{
    kvtest::TestEngineContext engine;
    Chosen chosen;
    auto gig = chooseGigTemplate (engine.context(), nullptr, chosen.openFile, chosen.emptyGig, cataloguePath);
    // The name attribute in the gig's root tells which template was taken; without a gig it stays
    // empty.
    if (gig != nullptr)
        chosen.gigName = gig->getStringAttribute ("name");
    return chosen;
}

/** What the performer does once the dialog is on screen: a timer that looks for it while
    the modal loop runs. */
struct WhenTheDialogShows : private juce::Timer
{
    explicit WhenTheDialogShows (std::function<void (NewGigComponent&)> actionToRun)
        : action (std::move (actionToRun))
    {
        // The timer has to run before the dialog opens: the modal loop then delivers its callbacks
        // while the test itself is held up in choose().
        startTimer (20);
    }

    ~WhenTheDialogShows() override   { stopTimer(); }

    bool shown = false;

private:
    void timerCallback() override
    {
        auto* window = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent (0));
        // Another modal window, or none, gives null here and counts as not shown yet.
        auto* dialog = window != nullptr ? dynamic_cast<NewGigComponent*> (window->getContentComponent()) : nullptr;

        if (dialog == nullptr || ! dialog->isShowing())
        {
            // 500 tries at 20 ms are about ten seconds. After that the timer gives up and shown
            // stays false.
            if (--triesLeft <= 0)
                stopTimer();
            return;
        }

        // Stopped before the action, which may end the dialog or run messages, so that the action
        // happens once.
        stopTimer();
        shown = true;
        action (*dialog);
    }

    std::function<void (NewGigComponent&)> action;
    int triesLeft = 500;
};
} // namespace

TEST (NewGigComponent, OpensOnTheFirstCategoryAndTemplateAndFollowsTheCategoryChosen)
{
    kvtest::TestEngineContext engine;
    kvtest::TempFolder folder;
    const auto categories = readCatalogue (folder);
    ASSERT_EQ (categories.size(), 3);

    NewGigComponent dialog (engine.context(), categories);
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (0, 0, 640, 480)) << "600 x 400 snaps to the minimum";
    EXPECT_EQ (dialog.getCategoryList().getSelectedRow(), 0);
    ASSERT_NE (dialog.getSelectedTemplate(), nullptr);
    EXPECT_EQ (dialog.getSelectedTemplate()->title, "Piano");
    // The list also offers "Broken" and "Empty"; that they hold no usable gig comes out only when
    // one is chosen.
    EXPECT_EQ (dialog.getTemplateList().getNumRows(), 3);

    dialog.setSize (720, 480);
    // Holds references into the dialog, so the table is good only while the dialog lives.
    struct Place { juce::Component& child; juce::Rectangle<int> bounds; };
    const Place places[] = {
        { dialog.getCategoryList(), { 0, 0, 233, 431 } },
        { dialog.getTemplateList(), { 240, 0, 479, 431 } },
        { dialog.getButton (NewGigComponent::openFile), { 8, 443, 96, 24 } },
        { dialog.getButton (NewGigComponent::recentGigLoaded), { 112, 443, 96, 24 } },
        { dialog.getButton (NewGigComponent::emptyGig), { 367, 443, 166, 24 } },
        { dialog.getButton (NewGigComponent::useSelection), { 543, 443, 166, 24 } },
    };
    for (auto& p : places)
        EXPECT_EQ (p.child.getBounds(), p.bounds) << p.child.getName();

    EXPECT_EQ (dialog.getButton (NewGigComponent::useSelection).getButtonText(), "New Gig From Selection");
    EXPECT_EQ (dialog.getButton (NewGigComponent::recentGigLoaded).getButtonText(), "Recent Files");
    kvtest::saveScreenshot (dialog, "new-gig");

    // Each side is held to its own minimum: 500 x 600 becomes 640 x 600, and 800 x 300 becomes 800
    // x 480.
    for (auto size : { juce::Point<int> (500, 600), juce::Point<int> (800, 300) })
    {
        dialog.setSize (size.x, size.y);
        EXPECT_EQ (dialog.getWidth(), juce::jmax (size.x, NewGigComponent::minimumWidth));
        EXPECT_EQ (dialog.getHeight(), juce::jmax (size.y, NewGigComponent::minimumHeight));
    }

    dialog.getCategoryList().selectRow (1);
    ASSERT_NE (dialog.getSelectedTemplate(), nullptr);
    EXPECT_EQ (dialog.getSelectedTemplate()->title, "Quartet") << "a category chosen shows its first template";

    // A category without templates: nothing to choose, and the selection button says so.
    dialog.getCategoryList().selectRow (2);
    EXPECT_EQ (dialog.getTemplateList().getNumRows(), 0);
    EXPECT_EQ (dialog.getSelectedTemplate(), nullptr);

    // While this object lives, boxes are answered with button 0 and recorded, so the alert can be
    // read afterwards without anyone closing it.
    DialogService::ScopedHandler boxes (0);
    dialog.getButton (NewGigComponent::useSelection).triggerClick();
    // triggerClick only posts the click, so the alert is waited for; the size is then asserted
    // before the first request is read.
    pumpUntil ([&] { return ! boxes.getRequests().empty(); }, 2000);
    ASSERT_EQ (boxes.getRequests().size(), 1u);
    EXPECT_EQ (boxes.getRequests()[0].title, "Info");
    EXPECT_EQ (boxes.getRequests()[0].message, "Please select a template first.");

    dialog.getCategoryList().deselectAllRows();
    EXPECT_EQ (dialog.getTemplateList().getNumRows(), 0) << "no category shown, no templates";
}

TEST (NewGigComponent, TheChoiceAnsweredAsABoxGivesTheGigOrWhatToDoInstead)
{
    kvtest::TempFolder folder;
    const auto catalogue = writeCatalogue (folder).getFullPathName();

    struct Case { int button; juce::String picked; Chosen expected; int boxes; const char* what; };
    // The button numbers follow the box's order: 0 is "New Empty Gig", 1 "New Gig From Selection"
    // and 2 "Open File". The box count includes the note that follows an unusable template. A text
    // that matches no template sets neither flag.
    const Case cases[] = {
        { 1, "Strings: Quartet", { "quartet" }, 1, "a template" },
        { 1, "Keys: Piano", { "piano" }, 1, "the first template, as offered" },
        { 1, "Keys: Broken", { {}, false, true }, 2, "not a gig: said, then an empty gig" },
        { 1, "Keys: Empty", { {}, false, true }, 2, "no gig text: said, then an empty gig" },
        { 1, "Not listed", {}, 1, "no template chosen: nothing" },
        { 0, "Keys: Piano", { {}, false, true }, 1, "New Empty Gig" },
        { 2, "Keys: Piano", { {}, true, false }, 1, "Open File" },
        { DialogService::dismissed, "Keys: Piano", { {}, false, true }, 1, "closed: an empty gig" },
    };

    for (auto& c : cases)
    {
        DialogService::ScopedHandler boxes ([&] (DialogService::Request& request)
        {
            // The handler is asked about every box. The note after an unusable template has
            // another title and is just acknowledged.
            if (request.title != "New Gig")
                return 0;

            auto* list = request.findField (DialogService::Field::Kind::comboBox);
            EXPECT_NE (list, nullptr);
            if (list != nullptr)
            {
                // One entry per template as "category: template", in catalogue order. "Drums" has
                // no templates and so does not appear.
                EXPECT_EQ (list->items, juce::StringArray ({ "Keys: Piano", "Keys: Broken", "Keys: Empty", "Strings: Quartet" }));
                EXPECT_EQ (list->text, "Keys: Piano");
                // The choice goes back through the request itself: the text written here is what
                // the caller reads as picked.
                list->text = c.picked;
            }
            EXPECT_EQ (request.buttons, juce::StringArray ({ "New Empty Gig", "New Gig From Selection", "Open File" }));
            return c.button;
        });

        const auto chosen = choose (catalogue);
        EXPECT_EQ (chosen.gigName, c.expected.gigName) << c.what;
        EXPECT_EQ (chosen.openFile, c.expected.openFile) << c.what;
        EXPECT_EQ (chosen.emptyGig, c.expected.emptyGig) << c.what;
        EXPECT_EQ ((int) boxes.getRequests().size(), c.boxes) << c.what;
        if (c.boxes == 2)
        {
            EXPECT_EQ (boxes.getRequests()[1].title, "Template not used") << c.what;
        }
    }
}

TEST (NewGigComponent, WithoutAReadableCatalogueAnEmptyGigStarts)
{
    kvtest::TempFolder folder;
    const auto broken = folder / "broken.templates";
    // Both elements are left open, so the file exists but does not parse.
    broken.replaceWithText ("<CATALOGUE><CATEGORY title=\"x\">");

    struct Case { juce::String path; int boxes; const char* what; };
    // A path that leads to no file ends quietly in an empty gig; a file that is there but cannot
    // be read is reported as well, with its path in the message.
    const Case cases[] = {
        { (folder / "missing.templates").getFullPathName(), 0, "no catalogue: no dialog, nothing said" },
        { {}, 0, "no path" },
        { folder.get().getFullPathName(), 0, "a folder" },
        { broken.getFullPathName(), 1, "not XML: said" },
    };

    for (auto& c : cases)
    {
        DialogService::ScopedHandler boxes (0);
        const auto chosen = choose (c.path);
        EXPECT_TRUE (chosen.emptyGig) << c.what;
        EXPECT_FALSE (chosen.openFile) << c.what;
        EXPECT_EQ (chosen.gigName, "") << c.what;
        // Asserted, because the first request is read below and must exist.
        ASSERT_EQ ((int) boxes.getRequests().size(), c.boxes) << c.what;
        if (c.boxes > 0)
        {
            EXPECT_TRUE (boxes.getRequests()[0].message.contains (broken.getFullPathName())) << c.what;
        }
    }
}

TEST (NewGigComponent, TheDialogOnScreenEndsAsThePerformerLeavesIt)
{
    kvtest::TempFolder folder;
    const auto catalogue = writeCatalogue (folder).getFullPathName();

    struct Case { std::function<void (NewGigComponent&)> act; Chosen expected; const char* what; };
    // These actions run inside the dialog's modal loop and have to end it, or choose() would not
    // return.
    const Case cases[] = {
        { [] (NewGigComponent& d) { d.getTemplateList().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); },
          { "piano" }, "Return on the first template" },
        { [] (NewGigComponent& d)
          {
              // Choosing the category also selects its first template, "Quartet", so the button
              // has something to use.
              d.getCategoryList().selectRow (1);
              d.getButton (NewGigComponent::useSelection).triggerClick();
          },
          { "quartet" }, "another category, then New Gig From Selection" },
        { [] (NewGigComponent& d) { d.getButton (NewGigComponent::emptyGig).triggerClick(); }, { {}, false, true }, "New Empty Gig" },
        { [] (NewGigComponent& d) { d.getButton (NewGigComponent::openFile).triggerClick(); }, { {}, true, false }, "Open File" },
        { [] (NewGigComponent& d)
          {
              // The key goes to the window around the dialog, and the result is the same as with
              // the "New Empty Gig" button.
              if (juce::Component* w = d.findParentComponentOfClass<juce::DialogWindow>())
                  w->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
          },
          { {}, false, true }, "Escape: as New Empty Gig" },
        { [] (NewGigComponent&) { EXPECT_TRUE (NewGigComponent::dismissOpenDialog()); }, { {}, false, true },
          "closed by the main window" },
    };

    for (auto& c : cases)
    {
        // Created before choose(), which does not return until the dialog has ended.
        WhenTheDialogShows performer (c.act);
        const auto chosen = choose (catalogue);
        EXPECT_TRUE (performer.shown) << c.what;
        EXPECT_EQ (chosen.gigName, c.expected.gigName) << c.what;
        EXPECT_EQ (chosen.openFile, c.expected.openFile) << c.what;
        EXPECT_EQ (chosen.emptyGig, c.expected.emptyGig) << c.what;
        // The global pointer to the open dialog must be null again whichever way it ended, since
        // the dialog is gone by now.
        EXPECT_EQ (openNewGigComponent, nullptr) << c.what;
    }

    EXPECT_FALSE (NewGigComponent::dismissOpenDialog()) << "no dialog runs";

    // Another modal dialog in front: nothing shows and nothing is chosen.
    juce::Component blocker;
    blocker.setSize (10, 10);
    blocker.addToDesktop (0);
    // The blocker holds the modal state before the choice starts. The result then has no gig and
    // neither flag set, unlike a dialog that was closed, which gives an empty gig.
    blocker.enterModalState (false);
    const auto chosen = choose (catalogue);
    EXPECT_FALSE (chosen.emptyGig || chosen.openFile || chosen.gigName.isNotEmpty());
    blocker.exitModalState (0);
}
