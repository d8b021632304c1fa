/*
 * Walks the points once in addPolyline(); the polygon functions build on it and only add the
 * closing line.
 */
#include "ui/PathShapes.h"

juce::Path PathShapes::polygon (Points corners)
{
    juce::Path p;
    addPolygon (p, corners);
    return p;
}

void PathShapes::addPolygon (juce::Path& path, Points corners)
{
    addPolyline (path, corners);

    // With no corners, closing would act on a sub-path the caller had already begun.
    if (corners.size() > 0)
        path.closeSubPath();
}

void PathShapes::addPolyline (juce::Path& path, Points points)
{
    bool first = true;

    for (const auto& point : points)
    {
        if (first)
            path.startNewSubPath (point);
        else
            path.lineTo (point);

        first = false;
    }
}
