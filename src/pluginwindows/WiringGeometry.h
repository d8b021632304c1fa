#pragma once

/**
    Geometry the wiring view needs beyond JUCE's: whether a straight segment crosses
    the outline of a rectangle (a block dragged over a connection).
*/

/** True when the segment (x1, y1)-(x2, y2) crosses one of the four edges of the
    rectangle (x, y, w, h); a segment lying wholly inside does not count. */
bool segmentIntersectsRectangle (double x1, double y1, double x2, double y2,
                                 double x, double y, double w, double h);
