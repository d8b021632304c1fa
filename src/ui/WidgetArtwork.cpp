/*
 * Draws the pictures of the widgets in code with JUCE: knobs, sliders, buttons, back plates, panel
 * textures, icons and small marks. The public functions that take a style or size check it first
 * and return a null image, an empty function or an empty string when there is nothing to draw.
 * Otherwise they get a cleared bitmap, nearly always from newImage, and pass a Graphics on it to
 * the paint helpers, which work in fractions of the width and height they are given. Knobs are
 * split into a still body and a moving part, painted in that order. State outlives a call in three
 * places: the radio button rim behind its mutex, the body held by a knob frame painter, and JUCE's
 * image cache in getShared.
 */
#include "ui/WidgetArtwork.h"

#include "ui/EmbeddedFonts.h"

#include <cmath>
#include <mutex>

namespace
{
using juce::Colour;
using juce::ColourGradient;
using juce::Graphics;
using juce::Image;
using juce::Path;
using juce::Rectangle;

constexpr float pi = juce::MathConstants<float>::pi;

// Knob pointers turn from 135 degrees left of twelve o'clock to 135 degrees right.
constexpr float knobStartAngle = -0.75f * pi;
constexpr float knobEndAngle = 0.75f * pi;

// The frames are spread evenly with both ends included, hence the division by numFrames - 1. With
// 101 frames, frame 50 gives a proportion of 0.5 and so angle 0, straight up. A single frame would
// divide by zero, so it rests at the start angle. The frame number is not clamped here.
float angleOfFrame (int frame, int numFrames)
{
    const float proportion = numFrames > 1 ? (float) frame / (float) (numFrames - 1) : 0.0f;
    return knobStartAngle + (knobEndAngle - knobStartAngle) * proportion;
}

// Sizes below 1 are raised to 1, so the result always has pixels to draw on. The true argument
// clears them: ARGB starts transparent and RGB starts black. The software image type keeps the
// pixels in ordinary memory, which suits the direct BitmapData access in paintTexture and the knob
// strips.
Image newImage (int width, int height, Image::PixelFormat format = Image::ARGB)
{
    return Image (format, juce::jmax (1, width), juce::jmax (1, height), true, juce::SoftwareImageType());
}

void fillRadial (Graphics& g, Rectangle<float> circle, Colour inner, juce::Point<float> innerAt, Colour outer, float outerRadius)
{
    // A radial gradient takes its radius from the distance between its two points, so the second
    // point is simply outerRadius to the right of the first. Placing innerAt up and left of the
    // centre makes the circle look lit from there.
    ColourGradient gradient (inner, innerAt.x, innerAt.y, outer, innerAt.x + outerRadius, innerAt.y, true);
    g.setGradientFill (gradient);
    g.fillEllipse (circle);
}

// The gradient spans exactly the top and bottom of the area, so both colours are reached whatever
// its size. The corner size counts only for rectangles; with ellipse set it is ignored.
void fillVertical (Graphics& g, Rectangle<float> area, Colour top, Colour bottom, bool ellipse, float corner = 0.0f)
{
    g.setGradientFill (ColourGradient (top, area.getX(), area.getY(), bottom, area.getX(), area.getBottom(), false));
    if (ellipse)
        g.fillEllipse (area);
    else
        g.fillRoundedRectangle (area, corner);
}

Rectangle<float> circleAt (float cx, float cy, float radius)
{
    return { cx - radius, cy - radius, radius * 2.0f, radius * 2.0f };
}

// A soft shadow under a round thing.
void dropShadow (Graphics& g, float cx, float cy, float radius)
{
    // The shadow sits 6% of the radius low and reaches 1.12 radii, so under a body of the same
    // radius it shows 0.18 radii below and 0.06 above. It must be painted before the body, which
    // hides its middle.
    ColourGradient shadow (Colour (0x80000000), cx, cy + radius * 0.06f, Colour (0x00000000), cx + radius * 1.12f, cy + radius * 0.06f, true);
    // The shadow stays fairly dark for 80% of its reach and fades to nothing in the last fifth, so
    // the visible rim ends softly.
    shadow.addColour (0.8, Colour (0x60000000));
    g.setGradientFill (shadow);
    g.fillEllipse (circleAt (cx, cy + radius * 0.06f, radius * 1.12f));
}

// A line from radius r0 to r1 along a direction (clockwise from twelve o'clock).
void radialLine (Graphics& g, float cx, float cy, float angle, float r0, float r1, float thickness, Colour colour)
{
    // Angles run clockwise from twelve o'clock while y grows downwards, hence sine for x and minus
    // cosine for y. Angle 0 gives (0, -1), which is up, and a quarter turn gives (1, 0), which is
    // right.
    const float sx = std::sin (angle), sy = -std::cos (angle);
    Path p;
    p.startNewSubPath (cx + sx * r0, cy + sy * r0);
    p.lineTo (cx + sx * r1, cy + sy * r1);
    g.setColour (colour);
    // The rounded ends reach half the thickness beyond r0 and r1, so a line that must stay inside
    // a rim needs that much room.
    g.strokePath (p, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Deterministic value noise that tiles over cellsX x cellsY cells.
struct TileNoise
{
    // The cell counts must be positive, as cell() takes remainders by them. The same seed gives
    // the same lattice, which keeps a texture identical from one run to the next.
    TileNoise (int cellsX_, int cellsY_, juce::int64 seed) : cellsX (cellsX_), cellsY (cellsY_)
    {
        juce::Random random (seed);
        values.resize ((size_t) (cellsX * cellsY));
        for (auto& v : values)
            v = random.nextFloat();
    }

    // u and v in 0..1 over the tile.
    float at (float u, float v) const
    {
        // The whole part picks the lattice cell and the eased fraction says how far to blend
        // towards its neighbour. With 4 cells, u = 0.3 gives x = 1.2, so x0 is 1 and the fraction
        // 0.2 is eased to 0.104.
        const float x = u * (float) cellsX, y = v * (float) cellsY;
        const int x0 = (int) std::floor (x), y0 = (int) std::floor (y);
        const float fx = smooth (x - (float) x0), fy = smooth (y - (float) y0);
        const float a = cell (x0, y0), b = cell (x0 + 1, y0), c = cell (x0, y0 + 1), d = cell (x0 + 1, y0 + 1);
        // Blends along the top pair of corners, then along the bottom pair, then between the two
        // results. A blend cannot leave the range of its corners, so the value stays within 0 to
        // 1.
        return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
    }

    // Eases a fraction so that it starts and ends with zero slope; without this the cell borders
    // would show as creases. 0.25 becomes about 0.156, while 0, 0.5 and 1 stay as they are.
    static float smooth (float t)   { return t * t * (3.0f - 2.0f * t); }

    float cell (int x, int y) const
    {
        // Adding the count before the second remainder also wraps negative positions: with 4
        // cells, -1 becomes 3 and 4 becomes 0. Reading past the last cell thus returns the first,
        // which makes opposite edges of the tile meet.
        x = ((x % cellsX) + cellsX) % cellsX;
        y = ((y % cellsY) + cellsY) % cellsY;
        return values[(size_t) (y * cellsX + x)];
    }

    int cellsX, cellsY;
    // Stored row by row, with cell (x, y) at y * cellsX + x.
    std::vector<float> values;
};

//==============================================================================
// Knobs, pedal and drawbars: a still body drawn once, and the moving part per frame.

struct KnobDesign
{
    enum Kind { cap, metal, oldSchool, metalAngled, eleven, plastic, knurled, pedal, drawbar, unknown };

    // A default design stays unknown, which is how designOfKnob reports a style it has no picture
    // for.
    Kind kind = unknown;
    // The two colours play different parts for each kind: rim shading on metal knobs, the pointer
    // on old-school ones, the handle and its line on drawbars. Cap and plastic designs derive
    // their shades from the first colour and leave the second unset.
    Colour colour;
    Colour second;
};

// Styles 0 to 25 have a design and other numbers return an unknown one, which callers must test
// for before painting. Several styles share a kind and differ only in colour.
KnobDesign designOfKnob (int style)
{
    switch (style)
    {
        case 0:  return { KnobDesign::cap, Colour (0xff2f7fd0), {} };
        case 1:  return { KnobDesign::cap, Colour (0xff3aa655), {} };
        case 2:  return { KnobDesign::cap, Colour (0xff8a8f96), {} };
        case 3:  return { KnobDesign::cap, Colour (0xff8a4fc8), {} };
        // These two style numbers give the same picture.
        case 4:
        case 21: return { KnobDesign::cap, Colour (0xffd03a32), {} };
        case 5:  return { KnobDesign::metal, Colour (0xffdadada), Colour (0xff6c6c6c) };
        case 6:  return { KnobDesign::oldSchool, Colour (0xff1c1c1c), Colour (0xfff0f0f0) };
        case 7:  return { KnobDesign::metalAngled, Colour (0xffc8c8cc), Colour (0xff55565a) };
        case 8:  return { KnobDesign::eleven, Colour (0xff161616), Colour (0xffe8e8e8) };
        case 9:  return { KnobDesign::pedal, Colour (0xff2a2a2a), Colour (0xff8c8c8c) };
        case 10: return { KnobDesign::drawbar, Colour (0xff1a1a1a), Colour (0xfff0f0f0) };
        case 11: return { KnobDesign::drawbar, Colour (0xff6b3a1e), Colour (0xfff0f0f0) };
        case 12: return { KnobDesign::drawbar, Colour (0xffeeeeea), Colour (0xff202020) };
        case 13: return { KnobDesign::metal, Colour (0xff6a6a6a), Colour (0xff1e1e1e) };
        case 14: return { KnobDesign::plastic, Colour (0xffd02828), {} };
        case 15: return { KnobDesign::plastic, Colour (0xff8040c0), {} };
        case 16: return { KnobDesign::plastic, Colour (0xff2ea84a), {} };
        case 17: return { KnobDesign::plastic, Colour (0xff2a6fd0), {} };
        case 18: return { KnobDesign::knurled, Colour (0xff3c3c3c), Colour (0xff0a0a0a) };
        case 19: return { KnobDesign::knurled, Colour (0xfff3d27a), Colour (0xff8a6212) };
        case 20: return { KnobDesign::cap, Colour (0xffe0c030), {} };
        case 22: return { KnobDesign::cap, Colour (0xffe57a25), {} };
        case 23: return { KnobDesign::plastic, Colour (0xffececec), {} };
        case 24: return { KnobDesign::plastic, Colour (0xffe8c81e), {} };
        case 25: return { KnobDesign::plastic, Colour (0xffee7a1c), {} };
        default: return {};
    }
}

// Paints what stays still while the knob turns. One body is reused for all the frames of a strip,
// so nothing here may depend on the frame. Later fills cover earlier ones, which makes the order
// from shadow to highlights matter.
void paintKnobBody (Graphics& g, const KnobDesign& d, float w, float h)
{
    // The radius comes from the width alone, so the knob stays round in a frame that is not
    // square. paintKnobMoving computes the same three values, and they must be changed together or
    // the pointer will no longer fit the body.
    const float cx = w * 0.5f, cy = h * 0.5f, r = w * 0.34f;

    switch (d.kind)
    {
        case KnobDesign::cap:
        {
            dropShadow (g, cx, cy, r);
            fillVertical (g, circleAt (cx, cy, r), Colour (0xff3c3c3c), Colour (0xff101010), true);
            g.setColour (Colour (0x90000000));
            // The circle is inset by half the line width, so the outer edge of the line lands
            // exactly on the radius.
            g.drawEllipse (circleAt (cx, cy, r - w * 0.004f), w * 0.008f);
            const float capR = r * 0.74f;
            fillRadial (g, circleAt (cx, cy, capR), d.colour.brighter (0.5f), { cx - capR * 0.35f, cy - capR * 0.45f },
                        d.colour.darker (0.6f), capR * 1.5f);
            g.setColour (juce::Colours::white.withAlpha (0.22f));
            g.drawEllipse (circleAt (cx, cy, capR), w * 0.010f);
            break;
        }
        case KnobDesign::metal:
        {
            dropShadow (g, cx, cy, r);
            fillVertical (g, circleAt (cx, cy, r), d.colour, d.second, true);
            const float faceR = r * 0.84f;
            // The face runs from dark at the top to light at the bottom, against the direction of
            // the rim around it, which makes it look sunken.
            fillVertical (g, circleAt (cx, cy, faceR), d.second.brighter (0.2f), d.colour.brighter (0.1f), true);
            // Both the radii and the step are fractions of the width, so about 21 faint rings are
            // drawn at any size.
            for (float ring = faceR * 0.12f; ring < faceR; ring += w * 0.012f)
            {
                g.setColour (juce::Colours::white.withAlpha (0.05f));
                g.drawEllipse (circleAt (cx, cy, ring), w * 0.004f);
            }
            g.setColour (Colour (0x60000000));
            g.drawEllipse (circleAt (cx, cy, r), w * 0.006f);
            break;
        }
        case KnobDesign::oldSchool:
        {
            dropShadow (g, cx, cy, r);
            g.setColour (d.colour);
            g.fillEllipse (circleAt (cx, cy, r));
            // 36 ribs stand 10 degrees apart on the outer tenth of the knob; the smaller disc
            // drawn next leaves them uncovered.
            for (int rib = 0; rib < 36; ++rib)
                radialLine (g, cx, cy, (float) rib * 2.0f * pi / 36.0f, r * 0.9f, r * 1.0f, w * 0.012f, Colour (0xff3a3a3a));
            fillVertical (g, circleAt (cx, cy, r * 0.82f), Colour (0xff2e2e2e), Colour (0xff0c0c0c), true);
            g.setColour (Colour (0xffb0b0b0));
            g.drawEllipse (circleAt (cx, cy, r * 0.82f), w * 0.006f);
            break;
        }
        case KnobDesign::metalAngled:
        {
            dropShadow (g, cx, cy, r);
            fillVertical (g, circleAt (cx, cy, r), Colour (0xff303034), Colour (0xff0c0c0e), true);
            Path facets;
            const int sides = 12;
            for (int i = 0; i < sides; ++i)
            {
                // Twelve corners lie 30 degrees apart at 0.8 of the radius, the first straight up.
                // The edges between them dip to about 0.77, still well outside the inner disc at
                // 0.58.
                const float a = (float) i * 2.0f * pi / (float) sides;
                const float x = cx + std::sin (a) * r * 0.8f, y = cy - std::cos (a) * r * 0.8f;
                if (i == 0)
                    facets.startNewSubPath (x, y);
                else
                    facets.lineTo (x, y);
            }
            facets.closeSubPath();
            g.setGradientFill (ColourGradient (d.colour, cx, cy - r, d.second, cx, cy + r, false));
            g.fillPath (facets);
            fillVertical (g, circleAt (cx, cy, r * 0.58f), d.second.brighter (0.3f), d.colour, true);
            g.setColour (Colour (0x50000000));
            g.strokePath (facets, juce::PathStrokeType (w * 0.006f));
            break;
        }
        case KnobDesign::eleven:
        {
            g.setColour (d.second.withAlpha (0.85f));
            g.setFont (EmbeddedFonts::sans (w * 0.075f, true));
            // Twelve numbers with eleven gaps use the same start and end angles as the pointer, so
            // number n stands where the pointer is after n/11 of its turn. They do not turn, and
            // so belong to the body.
            for (int n = 0; n <= 11; ++n)
            {
                const float a = knobStartAngle + (knobEndAngle - knobStartAngle) * (float) n / 11.0f;
                // The numbers are centred 1.26 radii out, about 0.43 of the width. Half a text box
                // adds 0.06, so they still fit inside the frame at the sides.
                const float tx = cx + std::sin (a) * r * 1.26f, ty = cy - std::cos (a) * r * 1.26f;
                g.drawText (juce::String (n), Rectangle<float> (tx - w * 0.06f, ty - w * 0.045f, w * 0.12f, w * 0.09f),
                            juce::Justification::centred, false);
            }
            dropShadow (g, cx, cy, r);
            fillVertical (g, circleAt (cx, cy, r), Colour (0xff2a2a2a), d.colour, true);
            fillRadial (g, circleAt (cx, cy, r * 0.72f), Colour (0xff3a3a3a), { cx - r * 0.2f, cy - r * 0.3f }, Colour (0xff080808), r);
            g.setColour (Colour (0xffa0a0a0));
            g.drawEllipse (circleAt (cx, cy, r * 0.99f), w * 0.010f);
            break;
        }
        case KnobDesign::plastic:
        {
            dropShadow (g, cx, cy, r);
            ColourGradient dome (d.colour.brighter (0.6f), cx - r * 0.35f, cy - r * 0.4f, d.colour.darker (0.9f), cx + r, cy + r, true);
            // The plain colour is placed at 45% of the way from highlight to shade; without this
            // stop the dome would be a mix of the light and dark tints throughout.
            dome.addColour (0.45, d.colour);
            g.setGradientFill (dome);
            g.fillEllipse (circleAt (cx, cy, r));
            // The gloss has almost faded out where its ellipse ends, 0.23 radii above the centre,
            // so its lower edge does not show.
            g.setGradientFill (ColourGradient (juce::Colours::white.withAlpha (0.55f), cx, cy - r * 0.85f,
                                               juce::Colours::white.withAlpha (0.0f), cx, cy - r * 0.2f, false));
            g.fillEllipse (cx - r * 0.55f, cy - r * 0.88f, r * 1.1f, r * 0.65f);
            g.setColour (d.colour.darker (1.2f).withAlpha (0.7f));
            g.drawEllipse (circleAt (cx, cy, r), w * 0.006f);
            break;
        }
        case KnobDesign::knurled:
        {
            dropShadow (g, cx, cy, r);
            fillVertical (g, circleAt (cx, cy, r), d.colour, d.second, true);
            // 60 ticks stand 6 degrees apart. They begin at 0.86 of the radius, outside the face
            // drawn over the middle at 0.78.
            for (int tick = 0; tick < 60; ++tick)
                radialLine (g, cx, cy, (float) tick * 2.0f * pi / 60.0f, r * 0.86f, r * 0.99f, w * 0.008f,
                            Colour (0x55000000));
            fillVertical (g, circleAt (cx, cy, r * 0.78f), d.second.brighter (0.3f), d.colour.brighter (0.2f), true);
            g.setColour (juce::Colours::white.withAlpha (0.18f));
            g.drawEllipse (circleAt (cx, cy, r * 0.78f), w * 0.008f);
            break;
        }
        case KnobDesign::pedal:
        {
            // The housing, seen from the side.
            fillVertical (g, { w * 0.10f, h * 0.70f, w * 0.80f, h * 0.16f }, Colour (0xff3c3c3c), Colour (0xff141414), false, w * 0.02f);
            g.setColour (Colour (0xff5a5a5a));
            g.drawRoundedRectangle (w * 0.10f, h * 0.70f, w * 0.80f, h * 0.16f, w * 0.02f, w * 0.006f);
            g.setColour (Colour (0xff0a0a0a));
            // The two feet start at the bottom edge of the housing, 0.86 of the height, and mirror
            // each other: 0.12 to 0.20 and 0.80 to 0.88 of the width.
            g.fillRoundedRectangle (w * 0.12f, h * 0.86f, w * 0.08f, h * 0.03f, w * 0.01f);
            g.fillRoundedRectangle (w * 0.80f, h * 0.86f, w * 0.08f, h * 0.03f, w * 0.01f);
            break;
        }
        // Just the slot is still. The rod is painted later from the very top of the frame and
        // covers the middle of it.
        case KnobDesign::drawbar:
        {
            // The slot the bar comes out of.
            fillVertical (g, { 0.0f, 0.0f, w, h * 0.035f }, Colour (0xff0a0a0a), Colour (0xff2a2a2a), false);
            break;
        }
        case KnobDesign::unknown:
            break;
    }
}

// Paints over whatever is already there without clearing it, so it needs a fresh body of the same
// width and height underneath. Painting two frames onto one body would leave both pointers
// visible.
void paintKnobMoving (Graphics& g, const KnobDesign& d, float w, float h, int frame, int numFrames)
{
    const float cx = w * 0.5f, cy = h * 0.5f, r = w * 0.34f;
    const float angle = angleOfFrame (frame, numFrames);
    // The same share of the travel that angleOfFrame uses, for the pedal and the drawbar, which do
    // not turn like a knob.
    const float proportion = numFrames > 1 ? (float) frame / (float) (numFrames - 1) : 0.0f;

    switch (d.kind)
    {
        case KnobDesign::cap:
            radialLine (g, cx, cy, angle, r * 0.16f, r * 0.66f, w * 0.042f, juce::Colours::white.withAlpha (0.92f));
            g.setColour (d.colour.brighter (0.7f));
            // The dot lies at 0.87 of the radius, on the dark skirt outside the coloured cap,
            // which ends at 0.74.
            g.fillEllipse (circleAt (cx + std::sin (angle) * r * 0.87f, cy - std::cos (angle) * r * 0.87f, w * 0.018f));
            break;
        case KnobDesign::metal:
            radialLine (g, cx, cy, angle, r * 0.28f, r * 0.96f, w * 0.034f, d.second.darker (1.2f));
            // A thin pale line set slightly right and down on top of the dark one makes the
            // pointer look engraved.
            radialLine (g, cx + w * 0.003f, cy + w * 0.003f, angle, r * 0.28f, r * 0.96f, w * 0.010f, juce::Colours::white.withAlpha (0.35f));
            break;
        case KnobDesign::oldSchool:
            radialLine (g, cx, cy, angle, r * 0.18f, r * 0.98f, w * 0.040f, d.second);
            break;
        case KnobDesign::metalAngled:
        {
            const float sx = std::sin (angle), sy = -std::cos (angle);
            // (px, py) is the pointer direction turned by a quarter, used to give the notch its
            // width. At angle 0 the direction is (0, -1) and this is (1, 0), so the tip points up
            // and the base lies level.
            const float px = -sy, py = sx;
            Path notch;
            notch.addTriangle (cx + sx * r * 0.98f, cy + sy * r * 0.98f,
                               cx + sx * r * 0.66f + px * r * 0.1f, cy + sy * r * 0.66f + py * r * 0.1f,
                               cx + sx * r * 0.66f - px * r * 0.1f, cy + sy * r * 0.66f - py * r * 0.1f);
            g.setColour (Colour (0xfff0f0f0));
            g.fillPath (notch);
            break;
        }
        case KnobDesign::eleven:
            radialLine (g, cx, cy, angle, r * 0.10f, r * 0.95f, w * 0.036f, d.second);
            break;
        case KnobDesign::plastic:
            radialLine (g, cx, cy, angle, r * 0.34f, r * 0.92f, w * 0.038f, d.colour.darker (1.4f).withAlpha (0.9f));
            break;
        case KnobDesign::knurled:
            // The pointer colour follows the brightness of the knob: dark brown on the light gold
            // style, near white on the dark grey one. One fixed colour would be lost on one of
            // them.
            radialLine (g, cx, cy, angle, r * 0.20f, r * 0.74f, w * 0.040f,
                        d.colour.getPerceivedBrightness() > 0.5f ? Colour (0xff3a2608) : juce::Colours::white.withAlpha (0.9f));
            break;
        case KnobDesign::pedal:
        {
            // The foot plate turns about its heel: toe up at the minimum, down at the maximum.
            const float tilt = (-24.0f + 20.0f * proportion) * pi / 180.0f;
            // The tilt runs from -24 degrees at the first frame to -4 at the last, with -14 half
            // way. A negative angle lifts the right-hand end, as y points down. The hinge sits
            // just above the housing painted in the body.
            const float hingeX = w * 0.16f, hingeY = h * 0.68f;
            Path plate;
            // The plate is laid out with its heel at the origin, so the rotation turns it about
            // the heel.
            plate.addRoundedRectangle (0.0f, -h * 0.08f, w * 0.78f, h * 0.08f, w * 0.02f);
            // The rotation must come before the move to the hinge; the other way round the plate
            // would swing about the corner of the frame.
            const auto transform = juce::AffineTransform::rotation (tilt).translated (hingeX, hingeY);
            // The transform given to fillPath applies to the path and not to the fill, so the
            // gradient is written in frame coordinates.
            g.setGradientFill (ColourGradient (Colour (0xff4a4a4a), 0.0f, hingeY - h * 0.3f, Colour (0xff1a1a1a), 0.0f, hingeY, false));
            g.fillPath (plate, transform);
            // Eleven ribs divide the plate into twelve parts, leaving both ends free. They are
            // drawn through the same transform as the plate, which keeps them fixed to it at any
            // tilt.
            for (int rib = 1; rib < 12; ++rib)
            {
                Path line;
                const float x = w * 0.78f * (float) rib / 12.0f;
                line.startNewSubPath (x, -h * 0.075f);
                line.lineTo (x, -h * 0.058f);
                g.setColour (d.second.withAlpha (0.7f));
                g.strokePath (line, juce::PathStrokeType (w * 0.008f), transform);
            }
            g.setColour (Colour (0xff707070));
            g.strokePath (plate, juce::PathStrokeType (w * 0.005f), transform);
            g.setColour (Colour (0xff9a9a9a));
            g.fillEllipse (circleAt (hingeX, hingeY - h * 0.02f, w * 0.025f));
            break;
        }
        case KnobDesign::drawbar:
        {
            // Frame 0 is the bar pulled out furthest (the widget's maximum).
            const float handleH = h * 0.23f;
            const float top = h * 0.03f;
            // The handle may travel what remains of the height after both margins and the handle
            // itself, 0.725 of it. Its top thus moves from 0.755 of the height at frame 0 to 0.03
            // at the last frame, and it never leaves the frame.
            const float travel = h - top - handleH - h * 0.015f;
            const float handleTop = top + travel * (1.0f - proportion);
            const float rodW = w * 0.32f;
            // The rod reaches 2 pixels under the handle so that rounding cannot open a gap; the
            // handle is painted later and covers the overlap.
            fillVertical (g, { cx - rodW * 0.5f, 0.0f, rodW, handleTop + 2.0f }, Colour (0xffe8e2d0), Colour (0xffc8c0a8), false);
            g.setFont (EmbeddedFonts::sans (w * 0.2f, true));
            for (int mark = 1; mark <= 8; ++mark)
            {
                // Marks count upwards from the handle, travel / 8.5 apart, and move with it. At
                // frame 0 mark 8 lies at about 0.07 of the height, so all eight can be seen when
                // the bar is fully out.
                const float y = handleTop - (float) mark * travel / 8.5f;
                // Each further mark is higher still, so the first one out of sight ends the loop.
                // The allowance of 0.2 of the width keeps a mark whose line is above the margin
                // while its number, drawn below the line, may still show.
                if (y < top - w * 0.2f)
                    break;
                g.setColour (Colour (0xff202020));
                g.fillRect (cx - rodW * 0.5f, y, rodW, w * 0.02f);
                g.drawText (juce::String (mark), Rectangle<float> (cx - rodW * 0.5f, y + w * 0.03f, rodW, w * 0.22f),
                            juce::Justification::centred, false);
            }
            const Rectangle<float> handle (w * 0.07f, handleTop, w * 0.86f, handleH);
            fillVertical (g, handle, d.colour.brighter (0.25f), d.colour.darker (0.4f), false, w * 0.12f);
            g.setColour (juce::Colours::white.withAlpha (0.22f));
            g.fillRoundedRectangle (handle.reduced (w * 0.12f, handleH * 0.1f).withHeight (handleH * 0.2f), w * 0.05f);
            g.setColour (d.second.withAlpha (0.8f));
            g.fillRect (handle.getX() + w * 0.12f, handle.getCentreY(), handle.getWidth() - w * 0.24f, w * 0.025f);
            g.setColour (Colour (0x80000000));
            g.drawRoundedRectangle (handle, w * 0.12f, w * 0.02f);
            break;
        }
        case KnobDesign::unknown:
            break;
    }
}

//==============================================================================
Colour sliderCapColour (int style)
{
    // One colour for each thumb style from 0 to 10. The limit below must follow the length of this
    // table, as it is what keeps the index inside.
    static const juce::uint32 colours[] = { 0xff262626, 0xff262626, 0xffe6e6e6, 0xffe6e6e6, 0xff2f6fd0, 0xffd03030,
                                            0xff8040c0, 0xff2ea84a, 0xffe0c020, 0xffe87820, 0xff20c0d0 };
    return Colour (colours[juce::jlimit (0, 10, style)]);
}

// Styles 1, 2, 3 and 14 fall through to the grey default, but makeButtonImage does not use it for
// them: their painters have fixed colours or are given another one.
Colour buttonColour (int style)
{
    switch (style)
    {
        case 0: case 5: case 10: case 20:  return Colour (0xff30e040);
        case 7: case 4: case 11: case 19:  return Colour (0xffff3020);
        case 8: case 6: case 9:            return Colour (0xff3090ff);
        case 17: case 18: case 13:         return Colour (0xffffd020);
        case 12:                           return Colour (0xffff8a20);
        case 15: case 16:                  return Colour (0xffd03030);
        default:                           return Colour (0xffc8c8c8);
    }
}

// The ring is light at the top and the face inside it dark at the top, which makes the face look
// sunken. The lit state changes the lens and adds a glow; everything else is the same in both
// states.
void paintLedButton (Graphics& g, float w, float h, bool lit, Colour colour)
{
    const float cx = w * 0.5f, cy = h * 0.5f;
    dropShadow (g, cx, cy, w * 0.42f);
    fillVertical (g, circleAt (cx, cy, w * 0.42f), Colour (0xffb8b8b8), Colour (0xff3a3a3a), true);
    fillVertical (g, circleAt (cx, cy, w * 0.36f), Colour (0xff1e1e1e), Colour (0xff3e3e3e), true);
    const float lens = w * 0.13f;
    if (lit)
    {
        // The glow ends at 0.34 of the width, inside the face at 0.36, so no coloured light falls
        // on the metal ring. It is painted before the lens, which must stay crisp on top.
        ColourGradient glow (colour.withAlpha (0.55f), cx, cy, colour.withAlpha (0.0f), cx + w * 0.34f, cy, true);
        g.setGradientFill (glow);
        g.fillEllipse (circleAt (cx, cy, w * 0.34f));
        fillRadial (g, circleAt (cx, cy, lens), colour.brighter (0.9f), { cx - lens * 0.2f, cy - lens * 0.3f }, colour, lens * 1.2f);
    }
    else
    {
        fillRadial (g, circleAt (cx, cy, lens), Colour (0xff505050), { cx - lens * 0.2f, cy - lens * 0.3f }, Colour (0xff181818), lens * 1.2f);
    }
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.fillEllipse (cx - lens * 0.45f, cy - lens * 0.75f, lens * 0.7f, lens * 0.45f);
}

// Unlike the LED button this lamp has no shadow and no glow, and its dome nearly fills the bezel.
// Only the dome fill depends on the state; the gloss at the end is laid over both.
void paintLed (Graphics& g, float w, float h, bool lit, Colour colour)
{
    const float cx = w * 0.5f, cy = h * 0.5f;
    fillVertical (g, circleAt (cx, cy, w * 0.38f), Colour (0xffe0e0e0), Colour (0xff505050), true);
    fillVertical (g, circleAt (cx, cy, w * 0.33f), Colour (0xff2a2a2a), Colour (0xff808080), true);
    const float dome = w * 0.29f;
    if (lit)
    {
        fillRadial (g, circleAt (cx, cy, dome), colour.brighter (1.0f), { cx - dome * 0.2f, cy - dome * 0.25f }, colour.darker (0.3f), dome * 1.1f);
    }
    else
    {
        fillRadial (g, circleAt (cx, cy, dome), Colour (0xff5a5a5a), { cx - dome * 0.2f, cy - dome * 0.25f }, Colour (0xff1a1a1a), dome * 1.1f);
    }
    g.setGradientFill (ColourGradient (juce::Colours::white.withAlpha (0.6f), cx, cy - dome * 0.9f,
                                       juce::Colours::white.withAlpha (0.0f), cx, cy - dome * 0.1f, false));
    g.fillEllipse (cx - dome * 0.6f, cy - dome * 0.88f, dome * 1.2f, dome * 0.75f);
}

void paintSlideSwitch (Graphics& g, float w, float h, bool on, Colour thumb, bool vertical)
{
    const Rectangle<float> housing (w * 0.04f, h * 0.06f, w * 0.92f, h * 0.88f);
    // Corners, borders and insets are measured from the shorter side, so a wide switch and a tall
    // one get equal edges.
    const float corner = juce::jmin (w, h) * 0.18f;
    fillVertical (g, housing, Colour (0xff3a3a3a), Colour (0xff121212), false, corner);
    g.setColour (Colour (0xff6a6a6a));
    g.drawRoundedRectangle (housing, corner, juce::jmin (w, h) * 0.02f);

    const auto slot = housing.reduced (juce::jmin (w, h) * 0.12f);
    g.setColour (Colour (0xff080808));
    g.fillRoundedRectangle (slot, corner * 0.6f);

    // The thumb takes half of the slot and starts in the upper or left half. That is already right
    // for a vertical switch that is on and a horizontal one that is off.
    Rectangle<float> knob = vertical ? slot.withHeight (slot.getHeight() * 0.5f) : slot.withWidth (slot.getWidth() * 0.5f);
    // In the two other cases the thumb moves to the far half. setY and setX shift the rectangle
    // and keep its size. On therefore means up, or to the right.
    if (vertical && ! on)
        knob.setY (slot.getCentreY());
    if (! vertical && on)
        knob.setX (slot.getCentreX());

    fillVertical (g, knob.reduced (juce::jmin (w, h) * 0.02f), thumb.brighter (0.35f), thumb.darker (0.5f), false, corner * 0.5f);
    g.setColour (Colour (0x60000000));
    // Three grip lines run across the direction of travel, 15% of the thumb's length apart and
    // centred on it.
    for (int i = -1; i <= 1; ++i)
    {
        if (vertical)
            g.fillRect (knob.getCentreX() - knob.getWidth() * 0.25f, knob.getCentreY() + (float) i * knob.getHeight() * 0.15f, knob.getWidth() * 0.5f, h * 0.008f);
        else
            g.fillRect (knob.getCentreX() + (float) i * knob.getWidth() * 0.15f, knob.getCentreY() - knob.getHeight() * 0.25f, w * 0.008f, knob.getHeight() * 0.5f);
    }

    // A small lamp beside the slot tells on from off.
    const float lampR = juce::jmin (w, h) * 0.045f;
    // The lamp covers 0.018 to 0.108 of the shorter side below the top edge, so it fits in the
    // border of 0.12 between housing and slot.
    const auto lampAt = vertical ? juce::Point<float> (housing.getCentreX(), housing.getY() + lampR * 1.4f)
                                 : juce::Point<float> (housing.getRight() - lampR * 1.6f, housing.getY() + lampR * 1.4f);
    g.setColour (on ? Colour (0xff40ff60) : Colour (0xff303030));
    g.fillEllipse (circleAt (lampAt.x, lampAt.y, lampR));
}

void paintToggleSwitch (Graphics& g, float w, float h, bool on)
{
    const float cx = w * 0.5f, cy = h * 0.5f;
    // Hexagonal nut.
    Path nut;
    for (int i = 0; i < 6; ++i)
    {
        // Starting at 30 degrees puts corners at the far left and right, so the nut has flat edges
        // at top and bottom, where the lever crosses it.
        const float a = (float) i * pi / 3.0f + pi / 6.0f;
        const float x = cx + std::sin (a) * w * 0.3f, y = cy - std::cos (a) * w * 0.3f;
        if (i == 0)
            nut.startNewSubPath (x, y);
        else
            nut.lineTo (x, y);
    }
    nut.closeSubPath();
    g.setGradientFill (ColourGradient (Colour (0xffe0e0e0), cx, cy - w * 0.3f, Colour (0xff606060), cx, cy + w * 0.3f, false));
    g.fillPath (nut);
    g.setColour (Colour (0xff404040));
    g.strokePath (nut, juce::PathStrokeType (w * 0.01f));
    fillVertical (g, circleAt (cx, cy, w * 0.16f), Colour (0xff505050), Colour (0xffd0d0d0), true);

    // The bat lever, up when on.
    const float tipY = on ? h * 0.08f : h * 0.92f;
    Path lever;
    // The lever narrows from 0.12 of the width at the nut to 0.09 at its tip. Only tipY differs
    // between the states, so off is the same shape pointing down.
    lever.startNewSubPath (cx - w * 0.06f, cy);
    lever.lineTo (cx - w * 0.045f, tipY);
    lever.lineTo (cx + w * 0.045f, tipY);
    lever.lineTo (cx + w * 0.06f, cy);
    lever.closeSubPath();
    g.setGradientFill (ColourGradient (Colour (0xfff4f4f4), cx - w * 0.06f, cy, Colour (0xff7a7a7a), cx + w * 0.06f, cy, false));
    g.fillPath (lever);
    // The ball at the tip is wider than the lever and hides its square end. It reuses the gradient
    // set for the lever, so no other fill may be set in between.
    g.fillEllipse (circleAt (cx, tipY, w * 0.07f));
    g.setColour (Colour (0x70000000));
    g.drawEllipse (circleAt (cx, tipY, w * 0.07f), w * 0.008f);
}

void paintPad (Graphics& g, float w, float h, bool on, Colour colour)
{
    const Rectangle<float> pad (w * 0.05f, h * 0.05f, w * 0.9f, h * 0.9f);
    const float corner = w * 0.1f;
    g.setColour (Colour (0xff101010));
    // A dark surround a little larger than the pad, painted first so that its edge shows all
    // round.
    g.fillRoundedRectangle (pad.expanded (w * 0.03f), corner * 1.2f);
    // The branches only choose the fill; the shape is drawn once after them. An unlit pad uses
    // very dark shades of its own colour, so the colours can still be told apart.
    if (on)
    {
        ColourGradient glow (colour.brighter (0.8f), pad.getCentreX(), pad.getCentreY(), colour.darker (0.2f), pad.getRight(), pad.getBottom(), true);
        g.setGradientFill (glow);
    }
    else
    {
        g.setGradientFill (ColourGradient (colour.darker (2.0f), pad.getCentreX(), pad.getY(), colour.darker (3.5f), pad.getCentreX(), pad.getBottom(), false));
    }
    g.fillRoundedRectangle (pad, corner);
    g.setColour (juce::Colours::white.withAlpha (on ? 0.3f : 0.1f));
    g.drawRoundedRectangle (pad.reduced (w * 0.01f), corner, w * 0.015f);
}

void paintSustainPedal (Graphics& g, float w, float h, bool down)
{
    fillVertical (g, { w * 0.18f, h * 0.06f, w * 0.64f, h * 0.88f }, Colour (0xff2a2a2a), Colour (0xff0e0e0e), false, w * 0.05f);
    // A pressed pedal is drawn narrower by 3% of the width on each side and lower at the far end
    // by 2.5% of the height, as if that end had moved away.
    const float inset = down ? w * 0.03f : 0.0f;
    const float shift = down ? h * 0.025f : 0.0f;
    Path pedal;
    pedal.startNewSubPath (w * 0.30f + inset, h * 0.12f + shift);
    pedal.lineTo (w * 0.70f - inset, h * 0.12f + shift);
    // The near end stays at 0.86 of the height in both states, so shift is left out of its y.
    pedal.quadraticTo (w * 0.76f - inset, h * 0.5f + shift, w * 0.72f - inset, h * 0.86f);
    pedal.lineTo (w * 0.28f + inset, h * 0.86f);
    pedal.quadraticTo (w * 0.24f + inset, h * 0.5f + shift, w * 0.30f + inset, h * 0.12f + shift);
    pedal.closeSubPath();
    const Colour top = down ? Colour (0xff9a9a9a) : Colour (0xffe8e8e8);
    const Colour bottom = down ? Colour (0xff404040) : Colour (0xff707070);
    g.setGradientFill (ColourGradient (top, w * 0.3f, h * 0.1f, bottom, w * 0.7f, h * 0.9f, false));
    g.fillPath (pedal);
    g.setColour (Colour (0x80000000));
    g.strokePath (pedal, juce::PathStrokeType (w * 0.006f));
    for (int rib = 0; rib < 9; ++rib)
    {
        // Nine ribs run from 0.20 to 0.76 of the height. They use the same shift and inset as the
        // outline, so they stay on the pedal when it is down.
        const float y = h * (0.2f + 0.07f * (float) rib) + shift;
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillRect (w * 0.34f + inset, y, w * 0.32f - 2.0f * inset, h * 0.012f);
    }
}

// A radio button: its shadow and rim, the same for every colour, on and off, then its dot.
void paintRadioRim (Graphics& g, float w, float h)
{
    const float cx = w * 0.5f, cy = h * 0.5f;
    dropShadow (g, cx, cy, w * 0.44f);
    fillVertical (g, circleAt (cx, cy, w * 0.44f), Colour (0xffc0c0c0), Colour (0xff404040), true);
    fillVertical (g, circleAt (cx, cy, w * 0.38f), Colour (0xff1a1a1a), Colour (0xff4a4a4a), true);
}

// The rim is most of a radio button's making (large gradient fills), so it is drawn
// once per size and each picture starts from a copy. Pictures are made on several
// threads at start-up: the first to need the rim draws it while the others wait.
Image copyOfRadioRim (int width, int height)
{
    static std::mutex lock;
    static Image rim;
    // The lock is held until the copy has been made, because a call for another size could
    // otherwise replace the rim while it is being copied.
    std::lock_guard<std::mutex> guard (lock);
    // An unset image measures 0 by 0, so the first request always draws. Only the latest size is
    // kept: asking for two sizes in turn draws the rim again each time.
    if (rim.getWidth() != width || rim.getHeight() != height)
    {
        rim = newImage (width, height);
        Graphics g (rim);
        paintRadioRim (g, (float) width, (float) height);
    }
    // An Image is a counted reference to its pixels. Returning rim itself would let each caller
    // paint its dot into the shared picture, so a real copy is needed.
    return rim.createCopy();
}

void paintRadioDot (Graphics& g, float w, float h, bool on, Colour colour)
{
    const float cx = w * 0.5f, cy = h * 0.5f;
    // The dot is the part that varies with state and colour. At 0.26 of the width it stays inside
    // the dark face of the rim, which has a radius of 0.38.
    const float dot = w * 0.26f;
    if (on)
        fillRadial (g, circleAt (cx, cy, dot), colour.brighter (0.8f), { cx - dot * 0.3f, cy - dot * 0.35f }, colour.darker (0.4f), dot * 1.3f);
    else
        fillRadial (g, circleAt (cx, cy, dot), Colour (0xff3a3a3a), { cx - dot * 0.3f, cy - dot * 0.35f }, Colour (0xff141414), dot * 1.3f);
    g.setGradientFill (ColourGradient (juce::Colours::white.withAlpha (0.45f), cx, cy - dot, juce::Colours::white.withAlpha (0.0f), cx, cy, false));
    g.fillEllipse (cx - dot * 0.6f, cy - dot * 0.92f, dot * 1.2f, dot * 0.8f);
}

//==============================================================================
void drawScaleDots (Graphics& g, float w, float h, int count, float radius = 0.44f)
{
    // The radius is a share of the width here, while drawScaleText takes pixels.
    const float cx = w * 0.5f, cy = h * 0.5f, r = w * radius;
    g.setColour (Colour (0xffd8d8d8));
    for (int i = 0; i < count; ++i)
    {
        // Both ends of the scale get a dot, so count must be at least 2; a count of 1 would divide
        // zero by zero. Eleven dots stand 27 degrees apart.
        const float a = knobStartAngle + (knobEndAngle - knobStartAngle) * (float) i / (float) (count - 1);
        g.fillEllipse (circleAt (cx + std::sin (a) * r, cy - std::cos (a) * r, w * 0.014f));
    }
}

// Centres the text on a point at the given angle, clockwise from twelve o'clock, and radius in
// pixels. The box is four text sizes wide, so short words fit without being cut.
void drawScaleText (Graphics& g, float w, float h, float angle, float radius, const juce::String& text, float size)
{
    const float cx = w * 0.5f + std::sin (angle) * radius, cy = h * 0.5f - std::cos (angle) * radius;
    g.setFont (EmbeddedFonts::sans (size, true));
    g.setColour (Colour (0xffe0e0e0));
    g.drawText (text, Rectangle<float> (cx - size * 2.0f, cy - size * 0.6f, size * 4.0f, size * 1.2f), juce::Justification::centred, false);
}

// Grain of one pixel row for brushed surfaces.
void paintTexture (Image& image, int style)
{
    // Sets each pixel from three sources: the lattice noise, a random value per pixel and, for the
    // brushed styles, one per row.
    const int w = image.getWidth(), h = image.getHeight();
    // The seeds depend on the style alone, so the same style and size always give the same
    // picture.
    juce::Random random (0x4b56 + style * 7919);
    // The pixels are opened for writing only, so the image's earlier contents must not be relied
    // on; the loops below fill each pixel.
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    // The 4 by 4 lattice gives broad patches and the 16 by 16 one finer detail.
    TileNoise coarse (4, 4, 1000 + style), fine (16, 16, 2000 + style);

    // One value for a whole row gives the long level streaks of brushed metal. These are drawn
    // before the pixel loop, so changing their number would shift the random values of the pixels
    // too.
    std::vector<float> rowGrain ((size_t) h);
    for (auto& v : rowGrain)
        v = random.nextFloat();

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const float u = (float) x / (float) w, v = (float) y / (float) h;
            // Taken once for each pixel in every style, in row order. An extra draw anywhere in
            // the loop would change the rest of the picture.
            const float n = random.nextFloat();
            float r = 0, gg = 0, b = 0;

            switch (style)
            {
                case 0:   // dark brushed metal
                case 4:   // the same, blue-grey
                {
                    // The level runs from 44 to 65. Scaling v by 0.2 spreads just 3.2 of the 16
                    // noise rows over the height, so these patches are drawn out vertically.
                    const float level = 44.0f + rowGrain[(size_t) y] * 10.0f + n * 5.0f + fine.at (u, v * 0.2f) * 6.0f;
                    r = gg = b = level;
                    if (style == 4) { r *= 0.85f; gg *= 0.95f; b *= 1.15f; }
                    break;
                }
                case 1:   // speckled dark grey
                {
                    // About 7% of the pixels get a jump of 20 and become specks; the others vary
                    // by less than 6.
                    const float level = 40.0f + coarse.at (u, v) * 10.0f + (n > 0.93f ? 20.0f : n * 6.0f);
                    r = gg = b = level;
                    break;
                }
                case 2:   // carbon weave
                {
                    const int cell = 6;
                    const int cxCell = x / cell, cyCell = y / cell;
                    // Cells of 6 pixels alternate like a chessboard between threads shaded across
                    // and threads shaded down.
                    const bool across = ((cxCell + cyCell) & 1) == 0;
                    const float t = across ? (float) (x % cell) / (float) cell : (float) (y % cell) / (float) cell;
                    // Half a sine wave rounds each thread: level 30 at the start of a cell and 52
                    // three pixels in, before the grain is added.
                    const float level = 30.0f + 22.0f * std::sin (t * pi) + n * 4.0f;
                    r = gg = b = level;
                    break;
                }
                case 3:   // dark leather
                {
                    // Folding the noise about 0.5 turns its middle values into dark creases and
                    // both extremes into raised grain. A noise value of 0.5 gives 0 and 0.8 gives
                    // 0.6, adding about 11 to the level.
                    const float cellular = std::abs (fine.at (u, v) - 0.5f) * 2.0f;
                    const float level = 36.0f + cellular * 18.0f + n * 4.0f;
                    r = level * 1.08f; gg = level * 0.98f; b = level * 0.9f;
                    break;
                }
                case 5:   // dark tread plate
                {
                    // The pattern repeats every 14 pixels across, and each band of 11 rows is
                    // shifted by 7, half a repeat, so the ridges are staggered. In row 12, which
                    // is row 1 of its band, the first ridge covers x = 7 to 9.
                    const int px = (x + (y / 11) * 7) % 14, py = y % 11;
                    // The first test makes a diagonal three pixels wide and the second cuts it
                    // off, leaving a gap before the next ridge.
                    const bool ridge = std::abs (px - py) < 2 && px < 10;
                    const float level = 42.0f + (ridge ? 26.0f : 0.0f) + n * 6.0f;
                    r = gg = b = level;
                    break;
                }
                case 6:   // dark wood, in colour
                {
                    // Fourteen bands run across the width. The coarse noise pushes them aside by
                    // up to three bands and the fine noise by up to 0.6, which bends straight
                    // stripes into wood grain.
                    const float grain = std::sin ((u * 14.0f + coarse.at (u, v) * 3.0f + fine.at (u, v) * 0.6f) * 2.0f * pi);
                    const float level = 0.55f + 0.2f * grain + n * 0.06f;
                    r = 92.0f * level; gg = 52.0f * level; b = 28.0f * level;
                    break;
                }
                case 7:   // dark stone, greyscale
                {
                    const float cloud = coarse.at (u, v) * 0.6f + fine.at (u, v) * 0.4f;
                    // A vein appears where the sine passes close to zero, so it is a thin line;
                    // adding the cloud value to u makes that line wander.
                    const float vein = std::abs (std::sin ((u + cloud * 1.5f) * 3.0f * pi));
                    const float level = 30.0f + cloud * 34.0f + (vein < 0.05f ? 24.0f : 0.0f) + n * 5.0f;
                    r = gg = b = level;
                    break;
                }
                default:  // 8 to 11: tolex in four dark colours
                {
                    static const float tints[4][3] = { { 1.25f, 0.75f, 0.7f }, { 0.75f, 1.1f, 0.8f }, { 0.7f, 0.8f, 1.25f }, { 1.1f, 1.0f, 0.7f } };
                    // Styles 8 to 11 pick rows 0 to 3. The mask keeps the index inside the table
                    // for any other number that reaches this case.
                    const auto& tint = tints[(style - 8) & 3];
                    // Two sets of diagonals, each 4 pixels apart, cross to form the weave. 400 is
                    // a multiple of 4, so adding it does not move the pattern.
                    const bool bump = ((x + y) % 4 == 0) || ((x - y + 400) % 4 == 0);
                    const float level = 34.0f + (bump ? 8.0f : 0.0f) + fine.at (u, v) * 8.0f + n * 4.0f;
                    r = level * tint[0]; gg = level * tint[1]; b = level * tint[2];
                    break;
                }
            }

            // The limits come before the casts because a float outside 0 to 255 cannot be
            // converted to a byte reliably. A Colour made from three bytes is opaque.
            pixels.setPixelColour (x, y, Colour ((juce::uint8) juce::jlimit (0.0f, 255.0f, r),
                                                 (juce::uint8) juce::jlimit (0.0f, 255.0f, gg),
                                                 (juce::uint8) juce::jlimit (0.0f, 255.0f, b)));
        }
    }
}

// The shapes are laid out in a box of 267 by 267 units, which must match the viewBox in
// getIconSvg. An index outside 0 to 6 gives an empty string, which getIconSvg takes to mean that
// there is no icon.
juce::String iconSvgBody (int index)
{
    switch (index)
    {
        case 0:   // effect: a wave passing a box
            return "<rect x='28' y='58' width='211' height='151' rx='22' fill='none' stroke='#dcdcdc' stroke-width='16'/>"
                   "<path d='M52 134 C 80 70, 104 70, 122 134 S 164 198, 186 134 S 214 96, 220 110' fill='none' stroke='#dcdcdc' stroke-width='16' stroke-linecap='round'/>";
        case 1:   // instrument: keys
            return "<rect x='24' y='62' width='219' height='143' rx='10' fill='none' stroke='#dcdcdc' stroke-width='14'/>"
                   "<path d='M79 69 V198 M133 69 V198 M188 69 V198' stroke='#dcdcdc' stroke-width='10'/>"
                   "<rect x='64' y='69' width='30' height='78' fill='#dcdcdc'/>"
                   "<rect x='118' y='69' width='30' height='78' fill='#dcdcdc'/>"
                   "<rect x='173' y='69' width='30' height='78' fill='#dcdcdc'/>";
        case 2:   // MIDI: a five-pin socket
            return "<circle cx='133.5' cy='133.5' r='100' fill='none' stroke='#dcdcdc' stroke-width='16'/>"
                   "<circle cx='73' cy='133' r='13' fill='#dcdcdc'/><circle cx='194' cy='133' r='13' fill='#dcdcdc'/>"
                   "<circle cx='90' cy='90' r='13' fill='#dcdcdc'/><circle cx='177' cy='90' r='13' fill='#dcdcdc'/>"
                   "<circle cx='133.5' cy='72' r='13' fill='#dcdcdc'/>"
                   "<rect x='118' y='200' width='31' height='18' fill='#dcdcdc'/>";
        case 3:   // general: a plug
            return "<rect x='72' y='92' width='123' height='92' rx='14' fill='#dcdcdc'/>"
                   "<rect x='96' y='36' width='18' height='60' fill='#dcdcdc'/><rect x='153' y='36' width='18' height='60' fill='#dcdcdc'/>"
                   "<path d='M133.5 184 V230' stroke='#dcdcdc' stroke-width='20' stroke-linecap='round'/>";
        case 4:   // audio input: a microphone
            return "<rect x='98' y='28' width='71' height='128' rx='35' fill='#dcdcdc'/>"
                   "<path d='M70 122 C 70 200, 197 200, 197 122' fill='none' stroke='#dcdcdc' stroke-width='14'/>"
                   "<path d='M133.5 184 V232 M96 234 H171' stroke='#dcdcdc' stroke-width='14' stroke-linecap='round'/>";
        case 5:   // audio output: a speaker
            return "<path d='M40 104 H86 L146 52 V215 L86 163 H40 Z' fill='#dcdcdc'/>"
                   "<path d='M174 96 C 196 118, 196 149, 174 171 M200 70 C 242 110, 242 157, 200 197' fill='none' stroke='#dcdcdc' stroke-width='14' stroke-linecap='round'/>";
        case 6:   // comment: a speech bubble
            return "<path d='M40 48 H227 A14 14 0 0 1 241 62 V170 A14 14 0 0 1 227 184 H110 L66 226 V184 H40 A14 14 0 0 1 26 170 V62 A14 14 0 0 1 40 48 Z' fill='none' stroke='#dcdcdc' stroke-width='14' stroke-linejoin='round'/>"
                   "<path d='M62 94 H204 M62 136 H170' stroke='#dcdcdc' stroke-width='14' stroke-linecap='round'/>";
        default:
            return {};
    }
}
} // namespace

//==============================================================================
std::function<void (juce::Image&, int)> WidgetArtwork::makeKnobFramePainter (int style, int width, int frameHeight, int numFrames)
{
    // An unknown style or a size of zero or less yields an empty std::function, so the caller must
    // test the result before calling it.
    const auto design = designOfKnob (style);
    if (design.kind == KnobDesign::unknown || width <= 0 || frameHeight <= 0 || numFrames <= 0)
        return {};

    // The body is held by shared pointer, so copies of the returned function use one picture, and
    // the lambda can fill it although its captures are const.
    auto body = std::make_shared<Image>();

    return [design, width, frameHeight, numFrames, body] (Image& strip, int frame)
    {
        // Frames are stacked downwards: with a frame height of 50, frame 3 takes rows 150 to 199
        // and needs a strip at least 200 high. A frame that does not fit is skipped silently.
        if (frame < 0 || frame >= numFrames || strip.getWidth() < width || strip.getHeight() < (frame + 1) * frameHeight)
            return;

        // The body is drawn on the first frame that is asked for and kept for later ones. Nothing
        // locks this step, so the first call must have finished before another thread uses the
        // same painter.
        if (body->isNull())
        {
            *body = newImage (width, frameHeight);
            Graphics g (*body);
            paintKnobBody (g, design, (float) width, (float) frameHeight);
        }

        {
            // The frame starts as a copy of the still body.
            const Image::BitmapData source (*body, Image::BitmapData::readOnly);
            // The copy replaces the whole frame area, so whatever the strip held there before does
            // not matter.
            Image::BitmapData dest (strip, 0, frame * frameHeight, width, frameHeight, Image::BitmapData::writeOnly);
            // Bytes are copied as they are, so the strip must have the same pixel format as the
            // ARGB body. Rows are copied one at a time because the two images may have different
            // line lengths in memory.
            const size_t rowBytes = (size_t) width * (size_t) source.pixelStride;
            for (int row = 0; row < frameHeight; ++row)
                std::memcpy (dest.getLinePointer (row), source.getLinePointer (row), rowBytes);
        }

        // The block above has closed both pixel accesses before drawing on the strip begins.
        Graphics g (strip);
        // The clip is set while the origin is still that of the strip; after setOrigin the same
        // numbers would lie a whole offset too low. It keeps the moving part from spilling into
        // neighbouring frames.
        g.reduceClipRegion (0, frame * frameHeight, width, frameHeight);
        g.setOrigin (0, frame * frameHeight);
        paintKnobMoving (g, design, (float) width, (float) frameHeight, frame, numFrames);
    };
}

// Names the kinds whose painting calls drawText: the numbered knob in its body and the drawbar in
// its moving part. A kind that gains text must be added here.
bool WidgetArtwork::knobFramesHaveText (int style)
{
    const auto kind = designOfKnob (style).kind;
    return kind == KnobDesign::eleven || kind == KnobDesign::drawbar;
}

// Makes one frame on its own, with the same two painters as the strip but with no body kept for
// the next call.
juce::Image WidgetArtwork::makeKnobFrame (int style, int width, int frameHeight, int frame, int numFrames)
{
    const auto design = designOfKnob (style);
    if (design.kind == KnobDesign::unknown || width <= 0 || frameHeight <= 0)
        return {};

    Image image = newImage (width, frameHeight);
    Graphics g (image);
    paintKnobBody (g, design, (float) width, (float) frameHeight);
    // The inner limit keeps the upper bound from going below 0 when numFrames is 0. An
    // out-of-range frame becomes the first or the last one, where the strip painter would skip it.
    paintKnobMoving (g, design, (float) width, (float) frameHeight, juce::jlimit (0, juce::jmax (0, numFrames - 1), frame), numFrames);
    return image;
}

juce::Image WidgetArtwork::makeSliderThumb (int style)
{
    if (style < 0 || style > 10)
        return {};

    const float size = 140.0f;
    Image image = newImage (140, 140);
    Graphics g (image);
    // Styles 1 and 3 to 10 get a wide cap of 124 by 60 pixels, styles 0 and 2 a tall one of 60 by
    // 124. Both are centred at 70, 70 in the image.
    const bool vertical = style == 1 || style >= 3;
    const auto colour = sliderCapColour (style);
    const Rectangle<float> cap = vertical ? Rectangle<float> (8.0f, 40.0f, 124.0f, 60.0f) : Rectangle<float> (40.0f, 8.0f, 60.0f, 124.0f);

    g.setColour (Colour (0x70000000));
    g.fillRoundedRectangle (cap.translated (0.0f, 4.0f), 10.0f);
    if (vertical)
        fillVertical (g, cap, colour.brighter (0.4f), colour.darker (0.5f), false, 10.0f);
    else
    {
        // fillVertical shades from top to bottom only, so the tall cap sets its own gradient from
        // left to right.
        g.setGradientFill (ColourGradient (colour.brighter (0.4f), cap.getX(), 0.0f, colour.darker (0.5f), cap.getRight(), 0.0f, false));
        g.fillRoundedRectangle (cap, 10.0f);
    }

    // Grip ridges and the centre line.
    const Colour ridge = colour.getPerceivedBrightness() > 0.6f ? Colour (0x50000000) : Colour (0x40ffffff);
    // Five lines lie 9 pixels apart. The middle one is thicker and strongly contrasting, the
    // others faint, and light caps get dark lines while dark caps get light ones.
    for (int i = -2; i <= 2; ++i)
    {
        g.setColour (i == 0 ? (colour.getPerceivedBrightness() > 0.6f ? Colour (0xff202020) : Colour (0xfff0f0f0)) : ridge);
        if (vertical)
            g.fillRect (cap.getX() + 8.0f, cap.getCentreY() + (float) i * 9.0f - 1.5f, cap.getWidth() - 16.0f, i == 0 ? 4.0f : 2.0f);
        else
            g.fillRect (cap.getCentreX() + (float) i * 9.0f - 1.5f, cap.getY() + 8.0f, i == 0 ? 4.0f : 2.0f, cap.getHeight() - 16.0f);
    }
    g.setColour (Colour (0x90000000));
    g.drawRoundedRectangle (cap, 10.0f, size * 0.012f);
    return image;
}

juce::Image WidgetArtwork::makeButtonImage (int style, bool on, int width, int height)
{
    if (style < 0 || style > 20 || width <= 0 || height <= 0)
        return {};

    const float w = (float) width, h = (float) height;
    const auto colour = buttonColour (style);

    // The two radio styles start from a copy of the shared rim instead of an empty image, so they
    // are finished before the general path.
    if (style == 19 || style == 20)
    {
        Image image = copyOfRadioRim (width, height);
        Graphics g (image);
        paintRadioDot (g, w, h, on, colour);
        return image;
    }

    Image image = newImage (width, height);
    Graphics g (image);

    // Styles 0 to 18 are all handled here. A new style also needs the range check at the top
    // raised and, if it is coloured, an entry in buttonColour.
    switch (style)
    {
        case 0: case 7: case 8: case 17:    paintLedButton (g, w, h, on, colour); break;
        case 1: case 15:                    paintSlideSwitch (g, w, h, on, style == 15 ? colour : Colour (0xffc8c8c8), false); break;
        case 3: case 16:                    paintSlideSwitch (g, w, h, on, style == 16 ? colour : Colour (0xffc8c8c8), true); break;
        case 2:                             paintToggleSwitch (g, w, h, on); break;
        case 4: case 5: case 6: case 18:    paintLed (g, w, h, on, colour); break;
        case 9: case 10: case 11: case 12: case 13: paintPad (g, w, h, on, colour); break;
        case 14:                            paintSustainPedal (g, w, h, on); break;
        default: break;
    }
    return image;
}

juce::Image WidgetArtwork::makeBackPlate (int plate, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};

    const float w = (float) width, h = (float) height;
    Image image = newImage (width, height);
    Graphics g (image);

    switch (plate)
    {
        case 0:
            drawScaleDots (g, w, h, 11);
            // The labels stand about 7 degrees beyond the ends of the knob's turn, in the gap at
            // the bottom of the scale.
            drawScaleText (g, w, h, knobStartAngle - 0.12f, w * 0.40f, "MIN", w * 0.06f);
            drawScaleText (g, w, h, knobEndAngle + 0.12f, w * 0.40f, "MAX", w * 0.06f);
            break;
        case 1:
            // The dots are drawn in to 0.395 of the width to leave room for the numbers at 0.46.
            // Both use the same eleven angles, so each number has its dot, with 5 at the top.
            drawScaleDots (g, w, h, 11, 0.395f);
            for (int n = 0; n <= 10; ++n)
            {
                const float a = knobStartAngle + (knobEndAngle - knobStartAngle) * (float) n / 10.0f;
                drawScaleText (g, w, h, a, w * 0.46f, juce::String (n), w * 0.055f);
            }
            break;
        case 2:
        {
            Path pointer;
            // The single tip is the lowest corner, so the triangle points down towards the knob.
            pointer.addTriangle (w * 0.5f, h * 0.09f, w * 0.47f, h * 0.03f, w * 0.53f, h * 0.03f);
            g.setColour (Colour (0xffe0e0e0));
            g.fillPath (pointer);
            break;
        }
        case 3:
            drawScaleDots (g, w, h, 11);
            drawScaleText (g, w, h, knobStartAngle - 0.1f, w * 0.40f, "L", w * 0.07f);
            drawScaleText (g, w, h, 0.0f, w * 0.485f, "0", w * 0.06f);
            drawScaleText (g, w, h, knobEndAngle + 0.1f, w * 0.40f, "R", w * 0.07f);
            break;
        case 4:
            g.setColour (Colour (0xffe0e0e0));
            g.setFont (EmbeddedFonts::sans (h * 0.12f, true));
            // Each word gets a strip of 16% of the height at its end, leaving the middle free for
            // the switch.
            g.drawText ("ON", Rectangle<float> (0.0f, 0.0f, w, h * 0.16f), juce::Justification::centred, false);
            g.drawText ("OFF", Rectangle<float> (0.0f, h * 0.84f, w, h * 0.16f), juce::Justification::centred, false);
            break;
        case 5:
        {
            const auto plateArea = Rectangle<float> (w, h).reduced (2.0f);
            fillVertical (g, plateArea, Colour (0xff3a3a3a), Colour (0xff1c1c1c), false, h * 0.15f);
            g.setColour (Colour (0xff5a5a5a));
            g.drawRoundedRectangle (plateArea, h * 0.15f, 1.5f);
            break;
        }
        case 11:
        {
            // The texture is painted into an opaque tile of its own and then drawn on the plate,
            // so the edge and the grey veil can be blended over it.
            Image tile = newImage (width, height, Image::RGB);
            paintTexture (tile, 1);
            g.drawImageAt (tile, 0, 0);
            g.setColour (Colour (0x30ffffff));
            g.drawRect (Rectangle<float> (w, h), 2.0f);
            g.setColour (Colour (0xff909090).withAlpha (0.25f));
            g.fillRect (Rectangle<float> (w, h));
            break;
        }
        default:
            // A plate number with no case gives a null image, not the blank one allocated above.
            return {};
    }
    return image;
}

juce::Image WidgetArtwork::makeScrew()
{
    Image image = newImage (64, 64);
    Graphics g (image);
    const float c = 32.0f;
    dropShadow (g, c, c, 26.0f);
    fillRadial (g, circleAt (c, c, 26.0f), Colour (0xffe8e8e8), { c - 8.0f, c - 10.0f }, Colour (0xff5a5a5a), 36.0f);
    g.setColour (Colour (0xff303030));
    g.drawEllipse (circleAt (c, c, 26.0f), 1.5f);
    Path cross;
    cross.addRectangle (c - 15.0f, c - 3.0f, 30.0f, 6.0f);
    cross.addRectangle (c - 3.0f, c - 15.0f, 6.0f, 30.0f);
    // Turns the cross by 0.35 radians, about 20 degrees, around the screw's centre, so the slot
    // does not stand exactly upright.
    cross.applyTransform (juce::AffineTransform::rotation (0.35f, c, c));
    g.setColour (Colour (0xff2a2a2a));
    g.fillPath (cross);
    g.setColour (Colour (0x60ffffff));
    // The pale outline is shifted right and down, so it catches the light on those edges of the
    // slot and makes it look cut in.
    g.strokePath (cross, juce::PathStrokeType (1.0f), juce::AffineTransform::translation (0.6f, 0.8f));
    return image;
}

juce::Image WidgetArtwork::makePanelTexture (int style, int width, int height)
{
    // The upper limit matters because paintTexture would paint any other number as one of the
    // tolex styles.
    if (style < 0 || style > 11 || width <= 0 || height <= 0)
        return {};

    Image image = newImage (width, height, Image::RGB);
    paintTexture (image, style);
    return image;
}

juce::Image WidgetArtwork::makeLabelThumbnail (int style, const juce::Font& handwriting)
{
    Image image = newImage (33, 20);
    Graphics g (image);

    switch (style)
    {
        case 0:
            g.setColour (Colour (0xfff5f5f5));
            g.setFont (EmbeddedFonts::sans (16.0f, true));
            g.drawText ("Abc", Rectangle<int> (0, 0, 33, 20), juce::Justification::centred, false);
            break;
        case 1:
        case 2:
        {
            const bool across = style == 1;
            // Style 1 is a strip of tape lying across the thumbnail and style 2 a narrow one from
            // top to bottom. The text stays level in both, so the narrow strip gets fewer letters
            // and a smaller size.
            const Rectangle<float> tape = across ? Rectangle<float> (1.0f, 3.0f, 31.0f, 14.0f) : Rectangle<float> (10.0f, 0.0f, 13.0f, 20.0f);
            Path band;
            juce::Random random (style);
            band.addRectangle (tape);
            g.setColour (Colour (0xfffff0c6));
            g.fillPath (band);
            g.setColour (Colour (0xff303030));
            g.setFont (handwriting.withHeight (across ? 11.0f : 9.0f));
            if (across)
                g.drawText ("tape", tape, juce::Justification::centred, false);
            else
                g.drawText ("ab", tape, juce::Justification::centred, false);
            break;
        }
        default:
            return {};
    }
    return image;
}

juce::Image WidgetArtwork::makeShapeThumbnail()
{
    Image image = newImage (33, 33);
    Graphics g (image);
    g.setColour (Colour (0xffadd8e6));
    g.fillRect (2, 2, 29, 29);
    g.setColour (Colour (0xff6fa8c0));
    g.drawRect (2, 2, 29, 29, 1);
    return image;
}

juce::Image WidgetArtwork::makePlateImage()
{
    Image image = newImage (150, 60);
    Graphics g (image);
    const Rectangle<float> outer (1.0f, 1.0f, 148.0f, 58.0f);
    fillVertical (g, outer, Colour (0xffd0d0d0), Colour (0xff606060), false, 8.0f);
    // The dark face is inset by 4 pixels, which leaves the lighter plate showing as a frame around
    // it.
    fillVertical (g, outer.reduced (4.0f), Colour (0xff2c2c2c), Colour (0xff161616), false, 6.0f);
    return image;
}

juce::Image WidgetArtwork::makeOscMark()
{
    Image image = newImage (16, 16);
    Graphics g (image);
    g.setColour (Colour (0xff7cdc7c));
    g.fillEllipse (1.0f, 10.0f, 5.0f, 5.0f);
    for (int arc = 0; arc < 2; ++arc)
    {
        Path p;
        const float r = 6.0f + 4.5f * (float) arc;
        // Both arcs are centred on the middle of the dot and cover the quarter from straight up to
        // the right. Their radii are 6 and 10.5, so the outer one just fits in the 16 pixels with
        // its line width.
        p.addCentredArc (3.5f, 12.5f, r, r, 0.0f, 0.0f, pi * 0.5f, true);
        g.strokePath (p, juce::PathStrokeType (2.0f));
    }
    return image;
}

juce::Image WidgetArtwork::makeScriptMark()
{
    Image image = newImage (16, 16);
    Graphics g (image);
    g.setColour (Colour (0xfff0a040));
    Path braces;
    braces.startNewSubPath (6.0f, 2.0f);
    braces.quadraticTo (3.5f, 2.0f, 3.5f, 5.0f);
    braces.lineTo (3.5f, 6.5f);
    braces.quadraticTo (3.5f, 8.0f, 1.5f, 8.0f);
    braces.quadraticTo (3.5f, 8.0f, 3.5f, 9.5f);
    braces.lineTo (3.5f, 11.0f);
    braces.quadraticTo (3.5f, 14.0f, 6.0f, 14.0f);
    g.strokePath (braces, juce::PathStrokeType (1.6f));
    // The second brace is the first one mirrored: x becomes 16 - x, so the point at 1.5 lands at
    // 14.5.
    g.strokePath (braces, juce::PathStrokeType (1.6f), juce::AffineTransform::scale (-1.0f, 1.0f).translated (16.0f, 0.0f));
    return image;
}

juce::Image WidgetArtwork::makeStripImage()
{
    Image image = newImage (430, 24);
    Graphics g (image);
    fillVertical (g, { 0.0f, 0.0f, 430.0f, 24.0f }, Colour (0xff3c3c3c), Colour (0xff1a1a1a), false, 4.0f);
    g.setColour (Colour (0x30ffffff));
    g.drawHorizontalLine (1, 4.0f, 426.0f);
    // Draws six studs, at x = 10, 80 and so on up to 360; the next would start at 430, outside the
    // strip.
    for (int x = 10; x < 430; x += 70)
    {
        g.setColour (Colour (0xff6a6a6a));
        g.fillEllipse ((float) x, 9.0f, 6.0f, 6.0f);
    }
    return image;
}

juce::Image WidgetArtwork::makeAlertLogo()
{
    Image image = newImage (128, 128, Image::RGB);
    Graphics g (image);
    g.fillAll (Colour (0xff303030));
    fillRadial (g, circleAt (64.0f, 64.0f, 56.0f), Colour (0xff6a9cc8), { 48.0f, 40.0f }, Colour (0xff1c3850), 80.0f);
    g.setColour (Colour (0xffe6e6fa));
    g.drawEllipse (circleAt (64.0f, 64.0f, 56.0f), 3.0f);

    // Three keys of a keyboard, the middle one raised: the system's mark.
    for (int key = 0; key < 3; ++key)
    {
        const float x = 34.0f + (float) key * 21.0f;
        // All three keys end at y = 98, so the higher top makes the middle one longer. They are 17
        // wide and start 21 apart, leaving gaps of 4.
        const float top = key == 1 ? 30.0f : 40.0f;
        g.setColour (Colour (0xfff5f5f5));
        g.fillRoundedRectangle (x, top, 17.0f, 98.0f - top, 3.0f);
    }
    g.setColour (Colour (0xff1c1c1c));
    // The two black keys are centred on those gaps, at x = 53 and x = 74, and so overlap the white
    // keys on both sides.
    g.fillRoundedRectangle (48.0f, 40.0f, 10.0f, 30.0f, 2.0f);
    g.fillRoundedRectangle (69.0f, 40.0f, 10.0f, 30.0f, 2.0f);
    return image;
}

juce::Image WidgetArtwork::makePadlock()
{
    Image image = newImage (259, 260);
    Graphics g (image);
    Path shackle;
    // The arc passes over the top from left to right and ends at (191.5, 104), from where the next
    // line continues it as the right leg.
    shackle.addCentredArc (129.5f, 104.0f, 62.0f, 62.0f, 0.0f, -pi * 0.5f, pi * 0.5f, true);
    shackle.lineTo (191.5f, 128.0f);
    // The left leg needs a new sub-path, because the arc began on that side. Both legs run down to
    // y = 128, below the top of the body at 120, so no gap shows between them.
    shackle.startNewSubPath (67.5f, 104.0f);
    shackle.lineTo (67.5f, 128.0f);
    g.setColour (juce::Colours::white);
    g.strokePath (shackle, juce::PathStrokeType (26.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    Path body;
    body.addRoundedRectangle (34.0f, 120.0f, 191.0f, 134.0f, 18.0f);
    Path keyhole;
    keyhole.addEllipse (113.5f, 154.0f, 32.0f, 32.0f);
    keyhole.addRectangle (122.5f, 176.0f, 14.0f, 44.0f);
    body.addPath (keyhole);
    body.setUsingNonZeroWinding (false);
    g.fillPath (body);
    return image;
}

juce::String WidgetArtwork::getIconSvg (int index)
{
    const auto body = iconSvgBody (index);
    if (body.isEmpty())
        return {};

    return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 267 267' width='267' height='267'>" + body + "</svg>";
}

juce::Image WidgetArtwork::getShared (const juce::String& key, const std::function<juce::Image()>& make)
{
    // The hash is all that identifies a picture in the cache, which is shared by the whole
    // process; the prefix keeps these keys apart from others. The key must name everything that
    // changes the picture, such as style, size and state, or an earlier picture is returned.
    const auto hash = ("kvartwork:" + key).hashCode64();
    // The result shares its pixels with the cache, so painting into it would alter the picture for
    // everyone else who has it.
    auto image = juce::ImageCache::getFromHashCode (hash);
    if (image.isNull())
    {
        image = make();
        // A null picture is not stored, so make runs again the next time the key is asked for.
        // JUCE also drops cached images that have gone unused for a while, so make must be able to
        // run more than once.
        if (image.isValid())
            juce::ImageCache::addImageToCache (image, hash);
    }
    return image;
}
