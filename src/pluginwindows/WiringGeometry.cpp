/*
 * Tests a segment against the four edges of a rectangle in turn and stops at the first hit.
 */
#include "pluginwindows/WiringGeometry.h"

namespace
{
    // Proper or touching intersection of two segments.
    bool segmentsIntersect (double ax, double ay, double bx, double by,
                            double cx, double cy, double dx, double dy)
    {
        const auto cross = [] (double ox, double oy, double px, double py, double qx, double qy)
        {
            // Positive or negative as q lies on one side or the other of the line o-p, zero when
            // it is on it.
            return (px - ox) * (qy - oy) - (py - oy) * (qx - ox);
        };

        const auto onSegment = [] (double ox, double oy, double px, double py, double qx, double qy)
        {
            return qx >= (ox < px ? ox : px) && qx <= (ox > px ? ox : px)
                && qy >= (oy < py ? oy : py) && qy <= (oy > py ? oy : py);
        };

        const double d1 = cross (cx, cy, dx, dy, ax, ay);
        const double d2 = cross (cx, cy, dx, dy, bx, by);
        const double d3 = cross (ax, ay, bx, by, cx, cy);
        const double d4 = cross (ax, ay, bx, by, dx, dy);

        if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
            return true;

        // A zero puts an endpoint on the other segment's line, and only then does onSegment's box
        // test prove contact. The segment (0, 0)-(4, 0) against the edge (4, -2)-(4, 2) gives d2 =
        // 0 and touches at (4, 0).
        return (d1 == 0 && onSegment (cx, cy, dx, dy, ax, ay))
            || (d2 == 0 && onSegment (cx, cy, dx, dy, bx, by))
            || (d3 == 0 && onSegment (ax, ay, bx, by, cx, cy))
            || (d4 == 0 && onSegment (ax, ay, bx, by, dx, dy));
    }
}

bool segmentIntersectsRectangle (double x1, double y1, double x2, double y2,
                                 double x, double y, double w, double h)
{
    const double r = x + w, b = y + h;

    return segmentsIntersect (x1, y1, x2, y2, x, y, r, y)
        || segmentsIntersect (x1, y1, x2, y2, r, y, r, b)
        || segmentsIntersect (x1, y1, x2, y2, x, b, r, b)
        || segmentsIntersect (x1, y1, x2, y2, x, y, x, b);
}
