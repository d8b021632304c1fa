/*
 * Builds each icon as a path in the unit square, paints the logo at its own 40 x 36 size, and
 * draws the button that shows an icon. The button's paint code asks getIconPath() for the path,
 * then scales and moves it to a square of pixels, so one drawing serves any button size. Several
 * icons rely on the path's winding rule: even-odd turns overlapping shapes into holes, while the
 * default non-zero rule merges them. Nothing is cached: the path is built again on each paint.
 */
#include "mainwindow/TopBarArtwork.h"

#include "ui/PathShapes.h"

juce::Path TopBarArtwork::getIconPath (Icon icon)
{
    juce::Path p;

    switch (icon)
    {
        case Icon::panels:
            for (int row = 0; row < 3; ++row)
            {
                // The rows start at 0.08, 0.40 and 0.72; each is 0.24 high, which leaves a gap of
                // 0.08 between panels and ends the last one at 0.96.
                const float y = 0.08f + (float) row * 0.32f;
                p.addRoundedRectangle (0.05f, y, 0.9f, 0.24f, 0.04f);
            }
            for (int row = 0; row < 3; ++row)
                for (int k = 0; k < 3; ++k)
                    p.addEllipse (0.18f + (float) k * 0.27f, 0.13f + (float) row * 0.32f, 0.13f, 0.13f);
            // Even-odd filling makes the knobs holes in their panels, because a point in a knob
            // lies inside two shapes.
            p.setUsingNonZeroWinding (false);
            break;

        case Icon::wiring:
            p.addRoundedRectangle (0.02f, 0.12f, 0.36f, 0.3f, 0.05f);
            p.addRoundedRectangle (0.62f, 0.58f, 0.36f, 0.3f, 0.05f);
            {
                // The cable runs from the middle of the first block's right edge (0.02 + 0.36 =
                // 0.38, 0.12 + 0.15 = 0.27) to the middle of the second block's left edge (0.62,
                // 0.73). Move a block and these points must move too.
                juce::Path cable;
                cable.startNewSubPath (0.38f, 0.27f);
                cable.cubicTo (0.62f, 0.27f, 0.38f, 0.73f, 0.62f, 0.73f);
                // The icon is filled and not stroked, so the line is turned into its outline
                // first. JUCE allows the source and the destination to be the same path.
                juce::PathStrokeType (0.07f).createStrokedPath (cable, cable);
                p.addPath (cable);
            }
            break;

        case Icon::setlist:
            for (int row = 0; row < 4; ++row)
            {
                const float y = 0.12f + (float) row * 0.22f;
                p.addEllipse (0.04f, y, 0.12f, 0.12f);
                p.addRoundedRectangle (0.26f, y + 0.02f, 0.7f, 0.08f, 0.03f);
            }
            break;

        case Icon::tuner:
            p.addRoundedRectangle (0.30f, 0.05f, 0.1f, 0.55f, 0.05f);
            p.addRoundedRectangle (0.60f, 0.05f, 0.1f, 0.55f, 0.05f);
            // The crossbar overlaps both prongs and the stem. This icon keeps the non-zero rule,
            // since even-odd would cut holes where the parts meet.
            p.addRoundedRectangle (0.30f, 0.52f, 0.4f, 0.12f, 0.05f);
            p.addRoundedRectangle (0.45f, 0.6f, 0.1f, 0.35f, 0.04f);
            break;

        case Icon::play:
            p.addTriangle (0.22f, 0.12f, 0.22f, 0.88f, 0.86f, 0.5f);
            break;

        case Icon::metronome:
            PathShapes::addPolygon (p, { { 0.36f, 0.08f }, { 0.64f, 0.08f }, { 0.86f, 0.92f }, { 0.14f, 0.92f } });
            {
                juce::Path arm;
                PathShapes::addPolyline (arm, { { 0.5f, 0.78f }, { 0.78f, 0.2f } });
                juce::PathStrokeType (0.08f).createStrokedPath (arm, arm);
                p.addPath (arm);
            }
            // With even-odd filling the arm is cut out of the body but drawn solid where it sticks
            // out: at y = 0.2 the body ends near x = 0.67, while the arm's tip is at 0.78.
            p.setUsingNonZeroWinding (false);
            break;

        case Icon::panic:
            p.addEllipse (0.04f, 0.04f, 0.92f, 0.92f);
            p.addRoundedRectangle (0.43f, 0.18f, 0.14f, 0.42f, 0.06f);
            p.addEllipse (0.42f, 0.66f, 0.16f, 0.16f);
            // The bar (down to 0.60) and the dot (from 0.66) do not touch each other, so both
            // become clear holes in the disc.
            p.setUsingNonZeroWinding (false);
            break;

        case Icon::record:
            p.addEllipse (0.15f, 0.15f, 0.7f, 0.7f);
            break;
    }

    return p;
}

void TopBarArtwork::paintLogo (juce::Graphics& g)
{
    // A stylised keyboard key under an arc: the stage.
    const juce::Colour light (0xffd8d8d8), accent (0xffc8641e);
    juce::Path arc;
    // JUCE measures these angles clockwise from the top, so -1.2 to 1.2 radians is an arch centred
    // over the keys.
    arc.addCentredArc (20.0f, 22.0f, 18.0f, 18.0f, 0.0f, -1.2f, 1.2f, true);
    g.setColour (accent);
    g.strokePath (arc, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (light);
    for (int k = 0; k < 4; ++k)
        g.fillRoundedRectangle (7.0f + (float) k * 7.0f, 14.0f, 5.0f, 20.0f, 1.5f);

    g.setColour (juce::Colour (0xff2a2a2a));
    // Painted after the light keys, because each dark key covers the last unit of one light key
    // and the gap after it: the first spans x 11 to 14, over a key that ends at 12.
    for (int k = 0; k < 3; ++k)
        g.fillRect (11.0f + (float) k * 7.0f, 14.0f, 3.0f, 11.0f);
}

//==============================================================================
TopBarArtwork::IconButton::IconButton (const juce::String& name, Icon i, const juce::String& t)
    : juce::Button (name), icon (i), text (t)
{
    setButtonText (t);
}

void TopBarArtwork::IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto area = getLocalBounds().toFloat().reduced (0.5f);
    const bool on = getToggleState();

    auto background = on ? onColour : juce::Colour (0xff3a3a3a);
    // Hovering brightens the button only while it is off; pressing darkens it in both states.
    if (highlighted && ! on)
        background = background.brighter (0.15f);
    if (down)
        background = background.darker (0.2f);

    const float corner = 4.0f;
    juce::Path shape;
    // A corner is rounded only if neither of the edges that meet there is connected.
    // ConnectedOnLeft alone, for example, flattens the top-left and bottom-left corners.
    shape.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), corner, corner,
                               ! (connectedEdges & (ConnectedOnLeft | ConnectedOnTop)),
                               ! (connectedEdges & (ConnectedOnRight | ConnectedOnTop)),
                               ! (connectedEdges & (ConnectedOnLeft | ConnectedOnBottom)),
                               ! (connectedEdges & (ConnectedOnRight | ConnectedOnBottom)));
    g.setColour (background);
    g.fillPath (shape);
    g.setColour (juce::Colour (0xff1a1a1a));
    g.strokePath (shape, juce::PathStrokeType (1.0f));

    const auto foreground = isEnabled() ? juce::Colour (0xfff5f5f5) : juce::Colour (0xff808080);
    auto content = getLocalBounds().reduced (6, 8);
    const int iconSize = juce::jmin (content.getHeight(), 20);
    // Without text the icon is centred in the whole content area. With text, removeFromLeft() also
    // shrinks content, so the text drawn below gets only what remains. A button 30 high gives an
    // icon of 14 pixels.
    auto iconArea = text.isEmpty() ? content.withSizeKeepingCentre (iconSize, iconSize)
                                   : content.removeFromLeft (iconSize).withSizeKeepingCentre (iconSize, iconSize);

    auto path = getIconPath (icon);
    // Scale first, then move: the other order would scale the offset as well.
    path.applyTransform (juce::AffineTransform::scale ((float) iconArea.getWidth(), (float) iconArea.getHeight())
                             .translated ((float) iconArea.getX(), (float) iconArea.getY()));
    g.setColour (icon == Icon::record ? juce::Colour (0xffe03030) : foreground);
    g.fillPath (path);

    if (text.isNotEmpty())
    {
        g.setColour (foreground);
        g.setFont (juce::Font (15.0f));
        g.drawFittedText (text, content.withTrimmedLeft (4), juce::Justification::centred, 1);
    }
}
