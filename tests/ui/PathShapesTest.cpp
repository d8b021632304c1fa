#include <gtest/gtest.h>

#include "ui/PathShapes.h"

// The shapes stand in for hand-built paths, so they must be the same path element by
// element, not merely cover the same area.
TEST (PathShapes, SameElementsAsTheHandBuiltPath)
{
    juce::Path closedByHand;
    closedByHand.startNewSubPath (5.0f, 0.0f);
    closedByHand.lineTo (10.0f, 5.0f);
    closedByHand.lineTo (0.0f, 5.0f);
    closedByHand.closeSubPath();
    EXPECT_EQ (PathShapes::polygon ({ { 5.0f, 0.0f }, { 10.0f, 5.0f }, { 0.0f, 5.0f } }).toString(), closedByHand.toString());

    // Two open lines and a closed outline in one path, as a crossed-out icon is drawn.
    juce::Path mixedByHand;
    mixedByHand.startNewSubPath (0.0f, 0.0f);
    mixedByHand.lineTo (14.0f, 14.0f);
    mixedByHand.startNewSubPath (14.0f, 0.0f);
    mixedByHand.lineTo (0.0f, 14.0f);
    mixedByHand.startNewSubPath (1.0f, 1.0f);
    mixedByHand.lineTo (2.0f, 1.0f);
    mixedByHand.lineTo (2.0f, 2.0f);
    mixedByHand.closeSubPath();

    juce::Path mixed;
    PathShapes::addPolyline (mixed, { { 0.0f, 0.0f }, { 14.0f, 14.0f } });
    PathShapes::addPolyline (mixed, { { 14.0f, 0.0f }, { 0.0f, 14.0f } });
    PathShapes::addPolygon (mixed, { { 1.0f, 1.0f }, { 2.0f, 1.0f }, { 2.0f, 2.0f } });
    EXPECT_EQ (mixed.toString(), mixedByHand.toString());

    // No points add nothing (not even a close).
    juce::Path empty;
    PathShapes::addPolygon (empty, {});
    EXPECT_TRUE (empty.isEmpty());
}
