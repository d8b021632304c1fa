/*
 * Builds the editor's icons as vector paths and paints them. forButton() turns a button's
 * component ID into a call of one of the builders, and fill() scales the resulting path into the
 * area to be drawn. Each builder works in its own small coordinate system, with y growing
 * downwards, so only the proportions inside one icon matter. fill() can only fill, so line-like
 * shapes go through stroked() first, which turns them into outlines with an area. Nothing is
 * cached or shared: a call builds a new path.
 */
#include "internalplugins/streamingplayer/editor/StreamingIcons.h"

#include "ui/PathShapes.h"

namespace
{
    // Replaces the lines of a path by the outline of their stroke. The thickness is in the icon's
    // units, so it grows and shrinks with the icon. Rounded ends reach half the thickness past a
    // line's end points: 1.25 units for a 2.5 unit line, which widens the bounds that fill() fits.
    juce::Path stroked (const juce::Path& source, float thickness)
    {
        juce::Path out;
        juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (out, source);
        return out;
    }
}

void StreamingIcons::fill (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area)
{
    // forButton() returns an empty path for an ID it does not know, and such a button simply gets
    // no icon.
    if (path.isEmpty() || area.isEmpty())
        return;

    // The transform starts from the path's bounds, so where a path lies in its own units does not
    // matter. A 17 x 20 play triangle in a 40 x 40 area is scaled by 2, the smaller of 40/17 and
    // 40/20, and centred with 3 units free at either side. The colour is the one already set in g.
    g.fillPath (path, path.getTransformToScaleToFit (area, true));
}

juce::Path StreamingIcons::trigger()
{
    juce::Path p;
    PathShapes::addPolygon (p, { { 5.22f, 0.0f }, { 10.44f, 5.22f }, { 10.44f, 14.46f }, { 0.0f, 14.46f },
                                 { 0.0f, 5.22f } });
    return p;
}

juce::Path StreamingIcons::loop()
{
    juce::Path arc;
    // JUCE measures arc angles clockwise from twelve o'clock. This arc is the right half of the
    // circle and the next one the left half; stopping 0.4 radians short at both ends leaves the
    // gaps at top and bottom.
    arc.addCentredArc (10.0f, 10.0f, 8.0f, 8.0f, 0.0f, 0.4f, juce::MathConstants<float>::pi - 0.4f, true);
    juce::Path arc2;
    arc2.addCentredArc (10.0f, 10.0f, 8.0f, 8.0f, 0.0f, juce::MathConstants<float>::pi + 0.4f, juce::MathConstants<float>::twoPi - 0.4f, true);
    // The arcs are stroked before the arrow heads are added, so that the heads stay solid
    // triangles.
    auto p = stroked (arc, 2.5f);
    p.addPath (stroked (arc2, 2.5f));
    p.addTriangle (15.0f, 2.0f, 20.0f, 6.5f, 13.0f, 8.5f);
    // The first head turned by half a circle about the centre (10, 10): its corner (15, 2) becomes
    // (5, 18). Change both together to keep the symmetry.
    p.addTriangle (5.0f, 18.0f, 0.0f, 13.5f, 7.0f, 11.5f);
    return p;
}

juce::Path StreamingIcons::play()
{
    juce::Path p;
    p.addTriangle (0.0f, 0.0f, 17.0f, 10.0f, 0.0f, 20.0f);
    return p;
}

juce::Path StreamingIcons::stop()
{
    juce::Path p;
    p.addRoundedRectangle (0.0f, 0.0f, 20.0f, 20.0f, 2.0f);
    return p;
}

juce::Path StreamingIcons::skip (bool forwards, bool toBar)
{
    juce::Path p;

    if (toBar)
    {
        p.addTriangle (0.0f, 0.0f, 14.0f, 10.0f, 0.0f, 20.0f);
        p.addRectangle (15.0f, 0.0f, 4.0f, 20.0f);
    }
    else
    {
        // The two triangles overlap between x = 6 and x = 10. Their corners run in the same
        // direction, so the path's default non-zero winding fills the overlap instead of cutting
        // it out.
        p.addTriangle (0.0f, 0.0f, 10.0f, 10.0f, 0.0f, 20.0f);
        p.addTriangle (6.0f, 4.0f, 16.0f, 10.0f, 6.0f, 16.0f);
        p.addRectangle (17.0f, 4.0f, 3.0f, 12.0f);
    }

    // Mirroring moves the picture to negative x, for example 0..19 to -19..0. fill() brings it
    // back into the area; drawing the path without fitting it would put it left of the origin.
    if (! forwards)
        p.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f));

    return p;
}

juce::Path StreamingIcons::seek (bool forwards)
{
    juce::Path p;
    p.addTriangle (0.0f, 0.0f, 11.0f, 10.0f, 0.0f, 20.0f);
    p.addTriangle (11.0f, 0.0f, 22.0f, 10.0f, 11.0f, 20.0f);

    if (! forwards)
        p.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f));

    return p;
}

juce::Path StreamingIcons::speaker (bool muted)
{
    juce::Path p;
    PathShapes::addPolygon (p, { { 0.0f, 7.0f }, { 5.0f, 7.0f }, { 11.0f, 1.0f }, { 11.0f, 19.0f }, { 5.0f, 13.0f },
                                 { 0.0f, 13.0f } });

    juce::Path extra;

    // Only the part right of the speaker differs: a cross when muted, otherwise two sound waves
    // centred on the speaker's front edge at x = 11.
    if (muted)
    {
        PathShapes::addPolyline (extra, { { 14.0f, 6.0f }, { 22.0f, 14.0f } });
        PathShapes::addPolyline (extra, { { 22.0f, 6.0f }, { 14.0f, 14.0f } });
    }
    else
    {
        extra.addCentredArc (11.0f, 10.0f, 5.0f, 5.0f, 0.0f, 0.6f, juce::MathConstants<float>::pi - 0.6f, true);
        extra.addCentredArc (11.0f, 10.0f, 9.0f, 9.0f, 0.0f, 0.6f, juce::MathConstants<float>::pi - 0.6f, true);
    }

    // Only the added lines are stroked; the speaker's body is already a closed shape and stays
    // solid.
    p.addPath (stroked (extra, 2.0f));
    return p;
}

juce::Path StreamingIcons::link()
{
    juce::Path rings;
    rings.addRoundedRectangle (0.0f, 6.0f, 13.0f, 8.0f, 4.0f);
    // The second ring starts at x = 9 and the first ends at x = 13, so the two outlines cross like
    // links of a chain.
    rings.addRoundedRectangle (9.0f, 6.0f, 13.0f, 8.0f, 4.0f);
    return stroked (rings, 2.0f);
}

juce::Path StreamingIcons::autoplay()
{
    juce::Path p;

    for (int i = 0; i < 4; ++i)
        p.addRectangle (0.0f, 2.0f + 5.0f * (float) i, 12.0f, 2.0f);

    p.addRectangle (17.0f, 0.0f, 2.0f, 14.0f);
    p.addTriangle (13.5f, 13.0f, 22.5f, 13.0f, 18.0f, 20.0f);
    return p;
}

juce::Path StreamingIcons::magnifier (bool plus)
{
    juce::Path lens;
    lens.addEllipse (1.0f, 1.0f, 13.0f, 13.0f);
    // The lens has its centre at (7.5, 7.5) and a radius of 6.5, so its rim crosses the diagonal
    // near (12.1, 12.1), where the handle begins.
    PathShapes::addPolyline (lens, { { 12.0f, 12.0f }, { 19.0f, 19.0f } });
    PathShapes::addPolyline (lens, { { 4.5f, 7.5f }, { 10.5f, 7.5f } });

    // The horizontal bar is part of both icons; this upright of equal length turns the minus into
    // a plus.
    if (plus)
    {
        PathShapes::addPolyline (lens, { { 7.5f, 4.5f }, { 7.5f, 10.5f } });
    }

    return stroked (lens, 2.0f);
}

juce::Path StreamingIcons::fullWidth()
{
    juce::Path p;
    PathShapes::addPolyline (p, { { 0.0f, 0.0f }, { 0.0f, 14.0f } });
    PathShapes::addPolyline (p, { { 20.0f, 0.0f }, { 20.0f, 14.0f } });
    PathShapes::addPolyline (p, { { 3.0f, 7.0f }, { 17.0f, 7.0f } });
    auto out = stroked (p, 2.0f);
    out.addTriangle (3.0f, 7.0f, 8.0f, 3.0f, 8.0f, 11.0f);
    out.addTriangle (17.0f, 7.0f, 12.0f, 3.0f, 12.0f, 11.0f);
    return out;
}

juce::Path StreamingIcons::follow()
{
    juce::Path p;
    p.addRectangle (2.0f, 0.0f, 2.0f, 20.0f);
    p.addTriangle (8.0f, 5.0f, 16.0f, 10.0f, 8.0f, 15.0f);
    p.addRectangle (4.0f, 9.0f, 5.0f, 2.0f);
    return p;
}

juce::Path StreamingIcons::cross()
{
    juce::Path p;
    PathShapes::addPolyline (p, { { 0.0f, 0.0f }, { 14.0f, 14.0f } });
    PathShapes::addPolyline (p, { { 14.0f, 0.0f }, { 0.0f, 14.0f } });
    return stroked (p, 2.5f);
}

juce::Path StreamingIcons::folder()
{
    juce::Path p;
    PathShapes::addPolygon (p, { { 0.0f, 2.0f }, { 7.0f, 2.0f }, { 9.0f, 4.0f }, { 20.0f, 4.0f }, { 20.0f, 16.0f },
                                 { 0.0f, 16.0f } });
    auto out = stroked (p, 1.8f);
    out.addRectangle (9.0f, 9.0f, 2.0f, 6.0f);
    out.addTriangle (6.0f, 10.0f, 14.0f, 10.0f, 10.0f, 6.0f);
    return out;
}

juce::Path StreamingIcons::dice()
{
    juce::Path box;
    box.addRoundedRectangle (0.0f, 0.0f, 18.0f, 18.0f, 3.0f);
    auto out = stroked (box, 1.8f);

    for (auto xy : { juce::Point<float> (5, 5), { 13, 5 }, { 9, 9 }, { 5, 13 }, { 13, 13 } })
        out.addEllipse (xy.x - 1.6f, xy.y - 1.6f, 3.2f, 3.2f);

    return out;
}

juce::Path StreamingIcons::sort()
{
    juce::Path p;

    for (int i = 0; i < 4; ++i)
        p.addRectangle (0.0f, 2.0f + 5.0f * (float) i, 6.0f + 4.0f * (float) i, 2.0f);

    p.addRectangle (19.0f, 0.0f, 2.0f, 14.0f);
    p.addTriangle (15.5f, 13.0f, 24.5f, 13.0f, 20.0f, 20.0f);
    return p;
}

// IDs are compared exactly, including upper and lower case, so renaming a button's component ID
// must be followed here. The on state changes the icon only for "playButton" and "mute".
juce::Path StreamingIcons::forButton (const juce::String& id, bool on)
{
    if (id == "playButton")                         return on ? stop() : play();
    if (id == "nextTrack")                          return skip (true, true);
    if (id == "previousTrack")                      return skip (false, true);
    if (id == "nextTrigger")                        return skip (true, false);
    if (id == "previousTrigger")                    return skip (false, false);
    if (id == "fastForward")                        return seek (true);
    if (id == "rewind")                             return seek (false);
    if (id == "loop")                               return loop();
    if (id == "sync")                               return link();
    if (id == "mute")                               return speaker (on);
    if (id == "autoplay")                           return autoplay();
    if (id == "zoomIn")                             return magnifier (true);
    if (id == "zoomOut")                            return magnifier (false);
    if (id == "zoomFull")                           return fullWidth();
    if (id == "follow")                             return follow();
    if (id == "addMarker" || id == "MLaddMarker")   return trigger();
    if (id == "addLoop" || id == "MLaddLoop")       return loop();
    if (id == "deleteTrack" || id == "TLDelete" || id == "MLdeleteTrack" || id == "remove")   return cross();
    if (id == "TLLoad")                             return folder();
    if (id == "TLRAndom")                           return dice();
    if (id == "TLSort")                             return sort();
    return {};
}
