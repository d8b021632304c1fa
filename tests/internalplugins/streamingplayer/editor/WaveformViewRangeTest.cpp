// The time span the streaming player's editor shows, shared by all of its views.

#include "internalplugins/streamingplayer/editor/WaveformViewRange.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

namespace
{
    // Counts callbacks and ignores their source, so a test can tell how many change messages were
    // delivered, not what changed.
    struct CountingListener : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override   { ++count; }
        int count = 0;
    };
}

TEST (WaveformViewRange, ATwelveSecondTrackIsShownWholeAndZoomsWithinIt)
{
    WaveformViewRange range;
    // Half of the 12 s track caps the half width at 6, and the centre then moves from 0 to 6 so
    // that the left edge is not negative.
    range.setRange (0.0f, 10.0f, 12.0f);     // selecting the track: its first 20 s, clamped
    EXPECT_FLOAT_EQ (range.halfWidth, 6.0f);
    EXPECT_FLOAT_EQ (range.centre, 6.0f);

    range.zoomOut (6.0f, 12.0f);
    EXPECT_FLOAT_EQ (range.halfWidth, 6.0f);
    EXPECT_FLOAT_EQ (range.centre, 6.0f);

    // One step divides the half width by 1.5: 6 becomes 4, and the view runs from 2 to 10 s.
    range.zoomIn (6.0f, 12.0f);
    EXPECT_FLOAT_EQ (range.halfWidth, 4.0f);
    EXPECT_FLOAT_EQ (range.centre, 6.0f);

    range.zoomIn (0.0f, 12.0f);               // near the start the left edge stays at 0
    EXPECT_NEAR (range.halfWidth, 4.0f / 1.5f, 1.0e-5);
    EXPECT_FLOAT_EQ (range.centre, range.halfWidth);
}

TEST (WaveformViewRange, SetCentreKeepsTheSpanInsideTheTrack)
{
    struct Case { float centre; float expected; };
    const Case cases[] = {
        { 500.0f, 290.0f },     // beyond the end: the right edge at the end
        { 150.0f, 150.0f },
        { 3.0f, 10.0f },        // before the start: the left edge at 0
        { -50.0f, 10.0f },
    };

    for (const auto& c : cases)
    {
        WaveformViewRange range;
        // A fresh range is 10 s to each side and keeps that width here, so the centre can only lie
        // between 10 and 290.
        range.setCentre (c.centre, 300.0f);
        EXPECT_FLOAT_EQ (range.centre, c.expected) << c.centre;
        EXPECT_FLOAT_EQ (range.halfWidth, 10.0f);
        // Holds only while the right edge is not past 300, as jmin would otherwise return 300.
        EXPECT_FLOAT_EQ (range.getEnd(), juce::jmin (300.0f, range.getEnd()));
    }
}

TEST (WaveformViewRange, ZoomStaysBetweenATenthAndAThousandSeconds)
{
    WaveformViewRange range;

    // More steps than needed: from 10 s, dividing by 1.5 reaches the 0.1 minimum at the twelfth.
    for (int i = 0; i < 40; ++i)
        range.zoomIn (100.0f, 3600.0f);

    EXPECT_FLOAT_EQ (range.halfWidth, 0.1f);
    EXPECT_FLOAT_EQ (range.centre, 100.0f);

    for (int i = 0; i < 40; ++i)
        range.zoomOut (100.0f, 3600.0f);

    EXPECT_FLOAT_EQ (range.halfWidth, 1000.0f);
    // The track would allow a half width of 1800, so the zoom's own limit applies; a centre of 100
    // would start the view at -900, hence 1000.
    EXPECT_FLOAT_EQ (range.centre, 1000.0f);

    range.setRange (1800.0f, 1500.0f, 3600.0f);    // setRange (the wheel) may exceed 1000
    EXPECT_FLOAT_EQ (range.halfWidth, 1500.0f);
    range.setRange (1800.0f, 0.01f, 3600.0f);
    EXPECT_FLOAT_EQ (range.halfWidth, 0.1f);
}

TEST (WaveformViewRange, WithoutATrackTheSpanIsEmptyAndTheMinimumWidth)
{
    WaveformViewRange range;
    range.setCentre (42.0f, 0.0f);
    EXPECT_FLOAT_EQ (range.centre, 0.0f);
    EXPECT_FLOAT_EQ (range.halfWidth, 0.1f);

    range.zoomToFull (0.0f, 0.0f);                   // no 0.1 s minimum here
    EXPECT_FLOAT_EQ (range.centre, 0.0f);
    EXPECT_FLOAT_EQ (range.halfWidth, 0.0f);
}

TEST (WaveformViewRange, ZoomToFullShowsAtMost2000SecondsAroundThePosition)
{
    WaveformViewRange range;
    range.zoomToFull (90.0f, 300.0f);
    EXPECT_FLOAT_EQ (range.halfWidth, 150.0f);
    EXPECT_FLOAT_EQ (range.centre, 150.0f);

    // Half the track is 1350, capped at 1000; the centre can then be at most 2700 - 1000 = 1700.
    range.zoomToFull (2600.0f, 2700.0f);            // 45 minutes: clamped to the end
    EXPECT_FLOAT_EQ (range.halfWidth, 1000.0f);
    EXPECT_FLOAT_EQ (range.centre, 1700.0f);

    range.zoomToFull (10.0f, 2700.0f);
    EXPECT_FLOAT_EQ (range.centre, 1000.0f);
}

TEST (WaveformViewRange, MapsTimesToColumnsAndBack)
{
    WaveformViewRange range;
    // The view runs from 20 to 40 s, so 1000 columns give 50 a second and 25 s falls at 5 * 50 =
    // 250.
    range.setRange (30.0f, 10.0f, 300.0f);
    EXPECT_FLOAT_EQ (range.timeToX (20.0f, 1000.0f), 0.0f);
    EXPECT_FLOAT_EQ (range.timeToX (40.0f, 1000.0f), 1000.0f);
    EXPECT_FLOAT_EQ (range.timeToX (25.0f, 1000.0f), 250.0f);
    EXPECT_FLOAT_EQ (range.xToTime (250.0f, 1000.0f), 25.0f);
}

TEST (WaveformViewRange, NotifiesOnlyWhenTheSpanChanged)
{
    WaveformViewRange range;
    CountingListener listener;
    range.rangeBroadcaster.addChangeListener (&listener);

    range.setCentre (50.0f, 300.0f);
    kvtest::pumpUntil ([&] { return listener.count == 1; }, 1000);
    EXPECT_EQ (listener.count, 1);

    range.setCentre (50.0f, 300.0f);     // unchanged: no message
    range.zoomIn (50.0f, 300.0f);        // changed again
    // A fixed wait, not one ending at the second callback, leaves time for a surplus one to show
    // in the count.
    kvtest::pump (50);
    EXPECT_EQ (listener.count, 2);
    EXPECT_FLOAT_EQ (range.lastHalfWidth, range.halfWidth);

    // The listener is declared after the range and destroyed before it, so it must be removed
    // while both exist.
    range.rangeBroadcaster.removeChangeListener (&listener);
}
