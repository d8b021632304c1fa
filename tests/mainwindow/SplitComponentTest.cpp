// The split between two panes: where the bar may go by code, by dragging and when the
// split is resized.

#include "mainwindow/SplitComponent.h"

#include <gtest/gtest.h>

namespace
{
// A split in a parent of 1000 by 500, whose bar can be dragged between 4 and 360. The split is
// declared last and so destroyed first, while the panes and the parent it points to still exist.
struct MainPanelSplit
{
    juce::Component parent, left, right;
    SplitComponent split { &left, &right, 4, 360 };

    MainPanelSplit()
    {
        parent.setSize (1000, 500);
        parent.addAndMakeVisible (split);
    }

    /** Drags the bar by dx pixels from where the mouse went down. */
    void drag (std::initializer_list<int> offsets)
    {
        // Calls the bar's mouse handlers directly with made-up events: one press, then one drag
        // event per offset. Offsets count from the press and don't add up, so { 50, 0 } ends where
        // it began.
        auto& bar = split.getBar();
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> press (1.0f, 10.0f);
        const auto now = juce::Time::getCurrentTime();

        bar.mouseDown (juce::MouseEvent (source, press, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &bar, &bar, now, press, now, 1, false));
        for (int dx : offsets)
        {
            const juce::Point<float> at (press.x + (float) dx, press.y);
            bar.mouseDrag (juce::MouseEvent (source, at, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &bar, &bar, now, press, now, 1, true));
        }
    }
};
} // namespace

TEST (SplitComponent, FillsItsParentAndLaysThePanesBesideTheBar)
{
    MainPanelSplit s;
    EXPECT_EQ (s.split.getBounds(), juce::Rectangle<int> (0, 0, 1000, 500));

    s.split.setSplitPosition (300);
    EXPECT_EQ (s.left.getBounds(), juce::Rectangle<int> (0, 0, 300, 500));
    // The bar takes 4 pixels: the right pane starts at 300 + 4 = 304 and gets the remaining 1000 -
    // 304 = 696.
    EXPECT_EQ (s.right.getBounds(), juce::Rectangle<int> (304, 0, 696, 500));

    s.parent.setSize (1200, 600);
    EXPECT_EQ (s.split.getBounds(), juce::Rectangle<int> (0, 0, 1200, 600));
    EXPECT_EQ (s.left.getWidth(), 300) << "widening the window leaves the left pane's width";
    EXPECT_EQ (s.right.getBounds(), juce::Rectangle<int> (304, 0, 896, 600));
}

TEST (SplitComponent, PositionsSetByCodeKeepWithinZeroAndTheMaximum)
{
    struct Case { int asked, expected; };
    // The minimum of 4 binds only dragging: code may ask for 3 or 0 and get it, while -5 becomes 0
    // and 500 becomes 360.
    const Case cases[] = { { 500, 360 }, { 360, 360 }, { 120, 120 }, { 3, 3 }, { 0, 0 }, { -5, 0 } };

    MainPanelSplit s;
    for (auto& c : cases)
    {
        s.split.setSplitPosition (c.asked);
        EXPECT_EQ (s.split.getSplitPosition(), c.expected) << c.asked;
        EXPECT_EQ (s.split.getLastPosition(), c.expected) << c.asked;
        EXPECT_EQ (s.left.getWidth(), c.expected) << c.asked;
    }
}

TEST (SplitComponent, DraggingStopsAtTheMinimumAndTheMaximum)
{
    MainPanelSplit s;
    s.split.setSplitPosition (100);

    // 100 - 200 would be -100, so the minimum applies; below, 100 + 900 = 1000 is cut to the
    // maximum.
    s.drag ({ -200 });
    EXPECT_EQ (s.split.getSplitPosition(), 4) << "the far left stops at the minimum";

    s.split.setSplitPosition (100);
    s.drag ({ 900 });
    EXPECT_EQ (s.split.getSplitPosition(), 360);
    EXPECT_EQ (s.left.getWidth(), 360);

    s.split.setSplitPosition (100);
    s.drag ({ 50, 0 });
    EXPECT_EQ (s.split.getSplitPosition(), 100) << "back to the press point: back to the start";

    // Starts from the 100 the previous drag returned to, giving 130, which is also stored as the
    // last position.
    s.drag ({ 30 });
    EXPECT_EQ (s.split.getLastPosition(), 130);
    s.parent.setSize (900, 400);
    EXPECT_EQ (s.split.getSplitPosition(), 130) << "a resize keeps the dragged position";
}

TEST (SplitComponent, UpdateLayoutHidesTheBar)
{
    juce::Component parent, list, page;
    parent.setSize (800, 400);
    SplitComponent split (&list, &page, 128, 2048);
    parent.addAndMakeVisible (split);

    split.setSplitPosition (200);
    split.updateLayout();
    // With the bar at no width the page starts right at 200 and gets 800 - 200 = 600.
    EXPECT_EQ (split.getBar().getWidth(), 0);
    EXPECT_EQ (list.getWidth(), 200);
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (200, 0, 600, 400));
}
