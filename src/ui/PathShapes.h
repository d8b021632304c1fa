#pragma once

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>

/**
    Outlines drawn from a list of points, for the icons and markers the system draws
    itself: each point after the first is joined to the one before it by a straight line.
    The path is the same as one built by startNewSubPath, lineTo ... (and closeSubPath).

    Threads: any (pure functions).
*/
class PathShapes
{
public:
    using Points = std::initializer_list<juce::Point<float>>;

    /** A closed outline through the corners, in order. */
    static juce::Path polygon (Points corners);

    /** Adds a closed outline through the corners as a new sub-path. */
    static void addPolygon (juce::Path& path, Points corners);

    /** Adds an open line through the points as a new sub-path. */
    static void addPolyline (juce::Path& path, Points points);
};
