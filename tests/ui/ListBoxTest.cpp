// The line lists: lines from any thread, the coalesced update, scrolling, keys,
// clicks, the empty text and fonts.
#include "ui/StringVLBGUI.h"
#include "ui/VirtualListBox.h"

#include "Screenshot.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
struct ShownList
{
    // Must be declared before the box, since members are initialised in declaration order and the
    // box is built from this pointer. ShownList itself never deletes it.
    StringVLBGUI* list = new StringVLBGUI();
    VirtualListBox box { list };

    ShownList (int height = 100)
    {
        // A 20-pixel font gives 20-pixel rows, which the scrolling test relies on for its
        // arithmetic.
        list->setFont (juce::Font (20.0f));
        box.setSize (300, height);
    }
};

juce::KeyPress key (int code, juce::ModifierKeys mods = {})   { return juce::KeyPress (code, mods, 0); }
} // namespace

TEST (ListBox, LinesAreSplitCountedAndJoined)
{
    StringVLBGUI list;
    // An empty string adds no line at all, unlike the empty piece after a trailing newline below.
    list.addLine ("");
    EXPECT_EQ (list.getNumLines(), 0);
    list.addLine ("a\nb");
    list.addLine ("c\n");
    // "c\n" splits into "c" and an empty line, so the three calls leave four lines, and joining
    // them gives the trailing newline back.
    EXPECT_EQ (list.getLines(), (juce::StringArray { "a", "b", "c", "" }));
    EXPECT_EQ (list.getNumRows(), 4);
    EXPECT_EQ (list.getAllText(), "a\nb\nc\n");

    list.clear();
    EXPECT_EQ (list.getNumLines(), 0);
    EXPECT_EQ (list.getAllText(), "");
    EXPECT_TRUE (list.repaintOnNextLine.load());

    // The argument caps the number of lines: of the seven added, the newest three remain.
    StringVLBGUI bounded (3);
    for (int i = 0; i < 7; ++i)
        bounded.addLine (juce::String (i));
    EXPECT_EQ (bounded.getLines(), (juce::StringArray { "4", "5", "6" }));
}

TEST (ListBox, ManyLinesPostOneUpdate)
{
    ShownList shown;
    auto& list = *shown.list;
    // Lets updates left over from building the list run first, so that the pending one seen below
    // comes from the added lines.
    kvtest::pump (20);

    for (int i = 0; i < 500; ++i)
        list.addLine ("line " + juce::String (i));

    // The lines are stored at once, but the rows on screen follow only when the message loop runs
    // the single pending update.
    EXPECT_TRUE (list.isUpdatePending());
    EXPECT_EQ (list.getNumLines(), 500);
    kvtest::pump (20);
    EXPECT_FALSE (list.isUpdatePending());
    EXPECT_FALSE (list.repaintOnNextLine.load());

    // After an update the list polls for further lines; once a poll finds nothing new,
    // polling stops and the next line posts again (no line may wait for a poll that
    // never comes).
    list.addLine ("first of a stream");
    list.addLine ("second of a stream");
    // Long enough for a poll to find nothing new and stop, which is the state the next line has to
    // wake the list from.
    kvtest::pump (300);
    list.addLine ("after the poll stopped");
    EXPECT_TRUE (list.isUpdatePending());
    kvtest::pump (20);
    EXPECT_FALSE (list.isUpdatePending());
    // 500 lines from the loop, two from the stream and one after the poll stopped.
    EXPECT_EQ (list.getNumLines(), 503);
}

TEST (ListBox, AutoScrollShowsTheFirstLineOfTheLatestAddition)
{
    ShownList shown (100);   // five rows of 20 pixels
    auto& list = *shown.list;

    // Both lines arrive in one call, so the row to bring into view is the first of them, not the
    // last.
    list.addLine ("one\ntwo");
    kvtest::pump (20);
    EXPECT_EQ (list.getNumRows(), 2);
    EXPECT_EQ (list.getViewport()->getViewPositionY(), 0) << "row 0, the first added, is in view";

    for (int i = 0; i < 20; ++i)
        list.addLine (juce::String (i));
    // The update may take longer than a few milliseconds on a slow (sanitized) build.
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return list.getNumRows() == 22 && ! list.isRefreshPending(); }));
    // Once the rows are there, a further turn of the message loop lets remaining scroll work
    // finish before the position is read.
    kvtest::pump (20);
    const int rowHeight = list.getRowHeight();
    const int visible = list.getViewport()->getMaximumVisibleHeight();
    // The latest addition is row 21, whose lower edge is at 22 * 20 = 440. Subtracting the visible
    // height, read from the viewport rather than assumed to be 100, puts that edge at the bottom
    // of the view.
    EXPECT_EQ (list.getViewport()->getViewPositionY(), (21 + 1) * rowHeight - visible)
        << "the first line of the latest addition stands at the bottom";

    list.setAutoScroll (false);
    const int before = list.getViewport()->getViewPositionY();
    list.addLine ("more\nand more");
    kvtest::pump (20);
    EXPECT_EQ (list.getViewport()->getViewPositionY(), before) << "auto-scroll off: the view stays";

    // Above the first visible row: scrolled to the top.
    list.setAutoScroll (true);
    // Moves the view well down first, so that ending at 0 is not simply where it already stood.
    list.getViewport()->setViewPosition (0, 10 * rowHeight);
    list.clear();
    // Lets the list show its emptied state before the new line comes, so the two changes are not
    // merged into one update.
    kvtest::pump (20);
    list.addLine ("first");
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return list.getNumRows() == 1 && ! list.isRefreshPending(); }));
    kvtest::pump (20);
    EXPECT_EQ (list.getViewport()->getViewPositionY(), 0);
}

TEST (ListBox, KeysClicksAndReturn)
{
    ShownList shown;
    auto& list = *shown.list;
    list.addLine ("a\nb\nc");
    kvtest::pump (20);

    std::vector<int> moved, returned, clicked, doubleClicked;
    list.onSelectionMovedByKey = [&] (int r) { moved.push_back (r); };
    list.onReturnKey = [&] (int r) { returned.push_back (r); };
    list.onRowClicked = [&] (int r, const juce::MouseEvent&) { clicked.push_back (r); };
    list.onRowDoubleClicked = [&] (int r, const juce::MouseEvent&) { doubleClicked.push_back (r); };

    // The key handler is called directly, so the test needs neither a window nor the keyboard
    // focus.
    EXPECT_TRUE (list.keyPressed (key (juce::KeyPress::returnKey)));
    EXPECT_EQ (returned, std::vector<int> { -1 }) << "Return with nothing selected";

    // The last column is cumulative: it lists every row reported so far, so a step that must
    // report nothing repeats the list of the step before.
    struct Step { int code; juce::ModifierKeys mods; int selectedAfter; std::vector<int> movedAfter; };
    const Step steps[] = {
        { juce::KeyPress::downKey, {}, 0, { 0 } },                                       // from none to the first row
        { juce::KeyPress::upKey,   {}, 0, { 0 } },                                       // at the first row: nothing
        { juce::KeyPress::downKey, {}, 1, { 0, 1 } },
        { juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 1, { 0, 1 } },     // with Shift: ignored
        { juce::KeyPress::downKey, {}, 2, { 0, 1, 2 } },
        { juce::KeyPress::downKey, {}, 2, { 0, 1, 2 } },                                 // at the last row: nothing
        { juce::KeyPress::pageUpKey, {}, 2, { 0, 1, 2 } },                               // consumed, not handled
    };

    for (auto& s : steps)
    {
        EXPECT_TRUE (list.keyPressed (key (s.code, s.mods))) << "every key is consumed";
        EXPECT_EQ (list.getSelectedRow(), s.selectedAfter);
        EXPECT_EQ (moved, s.movedAfter);
    }

    list.keyPressed (key (juce::KeyPress::returnKey));
    EXPECT_EQ (returned, (std::vector<int> { -1, 2 }));

    const auto e = uitest::mouseAt (list, { 5, 5 });
    // The row is passed in, not worked out from the event's position; the event is there because
    // the callback takes one.
    list.listBoxItemClicked (1, e);
    EXPECT_EQ (list.getSelectedRow(), 1);
    EXPECT_EQ (clicked, std::vector<int> { 1 });
    list.listBoxItemDoubleClicked (0, e);
    EXPECT_EQ (doubleClicked, std::vector<int> { 0 });
}

TEST (ListBox, FontsSetTheRowHeight)
{
    StringVLBGUI list;
    struct Case { float height; int rowHeight; };
    // The row height is the font height with its fraction cut off, but at least 1: 14.9 gives 14,
    // and 0.5 gives 1 instead of 0.
    for (auto c : { Case { 20.0f, 20 }, Case { 0.5f, 1 }, Case { 14.9f, 14 } })
    {
        list.setFont (juce::Font (c.height));
        EXPECT_EQ (list.getRowHeight(), c.rowHeight) << c.height;
    }

    // Bold, another typeface and a fractional height give the reset something to change in each
    // property checked below.
    list.setFont (juce::Font ("Serif", 17.6f, juce::Font::bold));
    list.resetToDefaultFont();
    EXPECT_EQ (list.getFont().getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (list.getFont().getHeight(), 17.0f);
    EXPECT_FALSE (list.getFont().isBold());
}

TEST (ListBox, EmptyTextAndComponentLayout)
{
    uitest::SystemLook look;
    ShownList shown (120);
    auto& list = *shown.list;
    EXPECT_EQ (list.emptyText, "Waiting for messages...");
    EXPECT_EQ (list.getName(), "guiImplementation");
    EXPECT_EQ (list.getBounds(), shown.box.getLocalBounds());
    EXPECT_EQ (list.getOutlineThickness(), 5);

    // Built without ShownList, which sets a size of its own, so that the box's initial size can be
    // seen.
    VirtualListBox fresh (new StringVLBGUI());
    EXPECT_EQ (fresh.getWidth(), 600);
    EXPECT_EQ (fresh.getHeight(), 400);

    // Counts the pixels clearly lighter than black. With the background and outline set to black
    // below, whatever is counted has to be text.
    auto countBright = [] (const juce::Image& image)
    {
        int bright = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.1f)
                    ++bright;
        return bright;
    };

    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::black);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::black);
    const int emptyBright = countBright (uitest::render (shown.box));
    EXPECT_GT (emptyBright, 0) << "the faint empty text is drawn";
    kvtest::saveScreenshot (shown.box, "list-empty");

    list.setEmptyText ({});
    // Also confirms the measurement itself: without the empty text nothing in the box is bright,
    // so the counts before and after come from text.
    EXPECT_EQ (countBright (uitest::render (shown.box)), 0);

    list.setColour (juce::ListBox::textColourId, juce::Colours::white);
    list.addLine ("###ff600000shown as it is\nsecond line");
    kvtest::pump (20);
    // Only checks that something is drawn; how the two lines look is left to the saved screenshot.
    EXPECT_GT (countBright (uitest::render (shown.box)), 0);
    kvtest::saveScreenshot (shown.box, "list-lines");
}

TEST (ListBox, LinesFromSeveralThreads)
{
    ShownList shown;
    auto& list = *shown.list;
    // Holds the writers back until all four exist, so that their additions really overlap.
    std::atomic<bool> go { false };
    std::vector<std::thread> writers;

    for (int t = 0; t < 4; ++t)
        writers.emplace_back ([&, t]
        {
            while (! go) std::this_thread::yield();
            for (int i = 0; i < 500; ++i)
                list.addLine ("t" + juce::String (t) + " " + juce::String (i));
        });

    go = true;

    // The message thread paints and counts while the lines arrive.
    while (list.getNumLines() < 2000)
    {
        uitest::render (shown.box);
        // The row count may lag behind the stored lines, but it must not pass the 4 * 500 that are
        // ever added.
        EXPECT_LE (list.getNumRows(), 2000);
        kvtest::pump (1);
    }

    // The loop above ends only once all 2000 lines are stored, so the writers have nothing left to
    // add and the joins are short.
    for (auto& w : writers)
        w.join();

    // Runs the last update, which may still be pending when the final line has only just arrived.
    kvtest::pump (20);
    EXPECT_EQ (list.getNumLines(), 2000);
    EXPECT_EQ (list.getLines().size(), 2000);
    EXPECT_FALSE (list.isUpdatePending());
}
