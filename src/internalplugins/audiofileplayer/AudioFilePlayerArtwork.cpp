/*
 * Draws the audio file player's buttons, frames, knob and click panel in code, so no image files
 * are needed. The public functions build a key from their arguments and hand it, with a drawing
 * lambda, to WidgetArtwork through shared. The lambdas combine a few private helpers: drawFace for
 * the raised plate, drawIcon for the symbols and makeFrame for the number frames. Grey stands for
 * off and green for on or pressed throughout the state-dependent pictures. setFaces then puts such
 * a pair on an image button.
 */
#include "internalplugins/audiofileplayer/AudioFilePlayerArtwork.h"

#include "ui/EmbeddedFonts.h"
#include "ui/WidgetArtwork.h"

namespace
{
    const juce::Colour grey (0xff6c7074), green (0xff3fd16a), faceDark (0xff202325), faceLight (0xff34383b);

    // The key has to name whatever the picture depends on, such as its text and on state; two
    // different pictures under one key could not be told apart. The prefix keeps these keys apart
    // from those of other widgets.
    juce::Image shared (const juce::String& key, const std::function<juce::Image()>& make)
    {
        return WidgetArtwork::getShared ("audiofileplayer-" + key, make);
    }

    void drawFace (juce::Graphics& g, juce::Rectangle<float> r, float corner)
    {
        g.setGradientFill (juce::ColourGradient (faceLight, 0.0f, r.getY(), faceDark, 0.0f, r.getBottom(), false));
        g.fillRoundedRectangle (r, corner);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.drawRoundedRectangle (r.reduced (0.5f), corner, 1.0f);
    }

    // Shapes are placed in fractions of r, so one description serves both the 43 pixel buttons and
    // the panel. Stroke widths and arrowheads are in pixels and do not scale.
    void drawIcon (juce::Graphics& g, AudioFilePlayerArtwork::Icon which, juce::Rectangle<float> r, juce::Colour c)
    {
        using Icon = AudioFilePlayerArtwork::Icon;
        g.setColour (c);
        const float w = r.getWidth(), h = r.getHeight(), x = r.getX(), y = r.getY();
        juce::Path p;

        switch (which)
        {
            case Icon::play:
                p.addTriangle (x + w * 0.3f, y + h * 0.22f, x + w * 0.3f, y + h * 0.78f, x + w * 0.78f, y + h * 0.5f);
                g.fillPath (p);
                break;

            case Icon::toStart:
                g.fillRect (x + w * 0.24f, y + h * 0.25f, w * 0.09f, h * 0.5f);
                p.addTriangle (x + w * 0.76f, y + h * 0.25f, x + w * 0.76f, y + h * 0.75f, x + w * 0.36f, y + h * 0.5f);
                g.fillPath (p);
                break;

            case Icon::loop:
            {
                // In the lower part: the button's "LOOP" caption lies over its top.
                const juce::Rectangle<float> ring (x + w * 0.28f, y + h * 0.49f, w * 0.44f, h * 0.27f);
                g.drawRoundedRectangle (ring, ring.getHeight() * 0.45f, 2.5f);
                // The upper arrowhead points right and the lower one left, so the ring reads as
                // turning clockwise.
                p.addTriangle (ring.getCentreX() + 1.0f, ring.getY() - 3.5f, ring.getCentreX() + 1.0f, ring.getY() + 3.5f,
                               ring.getCentreX() + 5.5f, ring.getY());
                p.addTriangle (ring.getCentreX() - 1.0f, ring.getBottom() - 3.5f, ring.getCentreX() - 1.0f, ring.getBottom() + 3.5f,
                               ring.getCentreX() - 5.5f, ring.getBottom());
                g.fillPath (p);
                break;
            }

            // An outlined trapezium with a slanting arm and a 4 pixel weight on it, which reads as
            // a metronome.
            case Icon::click:
                p.startNewSubPath (x + w * 0.32f, y + h * 0.8f);
                p.lineTo (x + w * 0.43f, y + h * 0.2f);
                p.lineTo (x + w * 0.57f, y + h * 0.2f);
                p.lineTo (x + w * 0.68f, y + h * 0.8f);
                p.closeSubPath();
                g.strokePath (p, juce::PathStrokeType (2.0f));
                g.drawLine (x + w * 0.5f, y + h * 0.72f, x + w * 0.66f, y + h * 0.3f, 2.0f);
                g.fillEllipse (x + w * 0.6f, y + h * 0.36f, 4.0f, 4.0f);
                break;

            case Icon::speaker:
                p.addRectangle (x + w * 0.22f, y + h * 0.4f, w * 0.14f, h * 0.2f);
                p.addTriangle (x + w * 0.3f, y + h * 0.5f, x + w * 0.52f, y + h * 0.22f, x + w * 0.52f, y + h * 0.78f);
                g.fillPath (p);

                // Two sound waves with radii of 0.2 and 0.3 of the width, 8.6 and 12.9 pixels on a
                // 43 pixel button. JUCE measures arc angles clockwise from the top, so 0.6 to 2.5
                // radians is centred close to a quarter turn and opens to the right.
                for (int i = 1; i <= 2; ++i)
                {
                    juce::Path arc;
                    const float radius = w * (0.1f + 0.1f * (float) i);
                    arc.addCentredArc (x + w * 0.52f, y + h * 0.5f, radius, radius, 0.0f, 0.6f, 2.5f, true);
                    g.strokePath (arc, juce::PathStrokeType (2.0f));
                }
                break;

            case Icon::folderLoad:
            case Icon::folder:
            {
                const auto body = juce::Rectangle<float> (x + w * 0.18f, y + h * 0.32f, w * 0.64f, h * 0.44f);
                // The folder's tab is the left 45 % of the body, from 0.25 to 0.37 of the height.
                // The body starts at 0.32, so the two overlap and show no gap.
                g.fillRoundedRectangle (body.withTrimmedRight (body.getWidth() * 0.55f).translated (0.0f, -h * 0.07f)
                                            .withHeight (h * 0.12f), 1.0f);
                g.fillRoundedRectangle (body, 1.5f);

                if (which == Icon::folderLoad)
                {
                    // The arrow is drawn over the filled body in the dark face colour, so it looks
                    // cut out and stays visible whether the folder is grey or green.
                    g.setColour (faceDark);
                    g.drawLine (body.getCentreX(), body.getY() + 3.0f, body.getCentreX(), body.getBottom() - 3.0f, 2.0f);
                    juce::Path head;
                    head.addTriangle (body.getCentreX() - 5.0f, body.getBottom() - 8.0f, body.getCentreX() + 5.0f,
                                      body.getBottom() - 8.0f, body.getCentreX(), body.getBottom() - 3.0f);
                    g.fillPath (head);
                }
                break;
            }

            case Icon::bin:
                // Lid, handle and body. The lid ends at 0.3 of the height and the body starts at
                // 0.34, which leaves the thin gap that separates them.
                g.fillRect (x + w * 0.22f, y + h * 0.2f, w * 0.56f, h * 0.1f);
                g.fillRect (x + w * 0.4f, y + h * 0.12f, w * 0.2f, h * 0.1f);
                g.fillRect (x + w * 0.28f, y + h * 0.34f, w * 0.44f, h * 0.52f);
                break;
        }
    }

    juce::Image makeFrame (int width, int height, const juce::String& caption)
    {
        // A new image on each call, cleared to transparent so that the corners outside the rounded
        // face stay see-through. A caller may therefore go on drawing on the result, as beatsFrame
        // does.
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        drawFace (g, image.getBounds().toFloat(), 4.0f);
        g.setColour (juce::Colour (AudioFilePlayerArtwork::darkBackground));
        g.fillRoundedRectangle (4.0f, 3.0f, (float) width - 8.0f, 26.0f + (caption.isEmpty() ? 0.0f : 5.0f), 3.0f);

        if (caption.isNotEmpty())
        {
            g.setColour (grey);
            g.setFont (AudioFilePlayerArtwork::font (8.0f));
            g.drawText (caption, 0, 0, width, 9, juce::Justification::centred);
        }

        return image;
    }
}

void AudioFilePlayerArtwork::setFaces (juce::ImageButton& button, const juce::Image& normal, const juce::Image& on,
                                       float normalOpacity)
{
    // Size and scaling of the button are left alone. The normal picture serves for mouse-over as
    // well, so hovering changes nothing; JUCE shows the last picture both while the button is held
    // and while its toggle state is on. The empty colours mean no tint.
    button.setImages (false, false, true, normal, normalOpacity, {}, normal, normalOpacity, {}, on, 1.0f, {});
}

void AudioFilePlayerArtwork::setArrowFaces (juce::ImageButton& button, bool up)
{
    setFaces (button, arrow (up, false), arrow (up, true), 0.999f);
}

juce::Typeface::Ptr AudioFilePlayerArtwork::typeface()
{
    return EmbeddedFonts::getSansTypeface (false);
}

juce::Font AudioFilePlayerArtwork::font (float height)
{
    return EmbeddedFonts::sans (height);
}

juce::Image AudioFilePlayerArtwork::word (const juce::String& text, bool on)
{
    return shared ("word-" + text + (on ? "-on" : "-off"), [text, on]
    {
        juce::Image image (juce::Image::ARGB, 50, 19, true);
        juce::Graphics g (image);
        drawFace (g, image.getBounds().toFloat(), 3.0f);
        g.setColour (on ? green : grey);
        // Words of more than six letters get the smaller size to fit the 50 pixel plate; the text
        // is drawn without an ellipsis, so one that is still too long would simply be cut.
        g.setFont (font (text.length() > 6 ? 10.0f : 11.0f).boldened());
        g.drawText (text, image.getBounds(), juce::Justification::centred, false);
        return image;
    });
}

juce::Image AudioFilePlayerArtwork::icon (Icon which, bool on)
{
    // The folder and bin are small pictures without a plate. The size follows from the icon alone,
    // so the key does not have to mention it.
    const bool small = which == Icon::folder || which == Icon::bin;
    return shared ("icon-" + juce::String ((int) which) + (on ? "-on" : "-off"), [which, on, small]
    {
        juce::Image image (juce::Image::ARGB, small ? 19 : 43, small ? 20 : 43, true);
        juce::Graphics g (image);
        const auto r = image.getBounds().toFloat();

        if (small)
            g.fillAll (juce::Colours::black.withAlpha (0.01f));   // clickable everywhere
        else
            drawFace (g, r.reduced (3.0f), 6.0f);

        // The symbol is laid out in the full picture, not in the plate reduced by 3 pixels; its
        // fractions already leave room for that border.
        drawIcon (g, which, r, on ? green : grey);
        return image;
    });
}

juce::Image AudioFilePlayerArtwork::knobStrip()
{
    return shared ("knob", []
    {
        // Frames are stacked from top to bottom, so the strip is 47 by 4700 pixels and frame n
        // starts at y = 47 * n. Whoever shows the strip depends on both numbers.
        constexpr int size = 47, frames = 100;
        juce::Image image (juce::Image::ARGB, size, size * frames, true);
        juce::Graphics g (image);

        for (int f = 0; f < frames; ++f)
        {
            // The 4 pixel margin holds the outer half of the 3 pixel arc, which would otherwise
            // spill into the frames above and below.
            const auto r = juce::Rectangle<float> (0.0f, (float) (f * size), (float) size, (float) size).reduced (4.0f);
            // Clockwise from the top, the travel goes from 225 degrees at the lower left to 495,
            // the same as 135, at the lower right: 270 degrees with the gap at the bottom.
            const float start = juce::MathConstants<float>::pi * 1.25f;
            const float end = juce::MathConstants<float>::pi * 2.75f;
            // Dividing by frames - 1 lets the last frame reach the end exactly. Frame 33 is a
            // third of the way: 225 + 90 = 315 degrees, the upper left.
            const float angle = start + (end - start) * (float) f / (float) (frames - 1);

            juce::Path track, value;
            track.addCentredArc (r.getCentreX(), r.getCentreY(), r.getWidth() * 0.5f, r.getHeight() * 0.5f, 0.0f, start, end, true);
            g.setColour (juce::Colour (darkBackground).brighter (0.2f));
            g.strokePath (track, juce::PathStrokeType (3.0f));

            // In frame 0 the value arc would start and end at the same angle, so just the track is
            // drawn.
            if (f > 0)
            {
                value.addCentredArc (r.getCentreX(), r.getCentreY(), r.getWidth() * 0.5f, r.getHeight() * 0.5f, 0.0f, start, angle, true);
                g.setColour (juce::Colour (accent));
                g.strokePath (value, juce::PathStrokeType (3.0f));
            }

            const auto cap = r.reduced (6.0f);
            g.setGradientFill (juce::ColourGradient (faceLight.brighter (0.3f), cap.getX(), cap.getY(), faceDark, cap.getRight(),
                                                     cap.getBottom(), false));
            g.fillEllipse (cap);
            g.setColour (juce::Colours::black);
            g.drawEllipse (cap, 1.0f);

            // getPointOnCircumference counts its angle from the top clockwise, as addCentredArc
            // does, so the pointer aims at the end of the value arc. The cap is 39 - 12 = 27
            // pixels wide, which puts the tip about 11 pixels from the centre.
            const auto tip = juce::Point<float> (cap.getCentreX(), cap.getCentreY())
                                 .getPointOnCircumference (cap.getWidth() * 0.42f, angle);
            g.setColour (juce::Colours::white.withAlpha (0.85f));
            g.drawLine ({ cap.getCentre(), tip }, 2.0f);
        }

        return image;
    });
}

juce::Image AudioFilePlayerArtwork::pickerFrame()
{
    return shared ("picker", [] { return makeFrame (48, 43, {}); });
}

juce::Image AudioFilePlayerArtwork::beatsFrame (bool beats)
{
    return shared (beats ? "beats" : "bars", [beats]
    {
        // Starts from a frame of its own rather than from pickerFrame: copies of a juce::Image
        // share their pixels, so writing the caption there would change that picture too.
        auto image = makeFrame (48, 52, {});
        juce::Graphics g (image);
        g.setColour (grey);
        g.setFont (font (9.0f));
        g.drawText (beats ? "BEATS" : "BARS", 0, 0, 48, 6, juce::Justification::centred);
        return image;
    });
}

juce::Image AudioFilePlayerArtwork::arrow (bool up, bool pressed)
{
    return shared (juce::String ("arrow-") + (up ? "up" : "down") + (pressed ? "-on" : "-off"), [up, pressed]
    {
        juce::Image image (juce::Image::ARGB, 22, 15, true);
        juce::Graphics g (image);
        drawFace (g, image.getBounds().toFloat().reduced (1.0f, 0.5f), 2.0f);
        g.setColour (pressed ? green : grey);
        juce::Path p;

        // The two triangles mirror each other about the middle of the 15 pixel height: the base at
        // 10 becomes 5 and the tip at 4.5 becomes 10.5.
        if (up)
            p.addTriangle (7.0f, 10.0f, 15.0f, 10.0f, 11.0f, 4.5f);
        else
            p.addTriangle (7.0f, 5.0f, 15.0f, 5.0f, 11.0f, 10.5f);

        g.fillPath (p);
        return image;
    });
}

juce::Image AudioFilePlayerArtwork::outputButton()
{
    return shared ("output", []
    {
        juce::Image image (juce::Image::ARGB, 79, 18, true);
        juce::Graphics g (image);
        g.setColour (juce::Colour (darkBackground));
        g.fillRoundedRectangle (image.getBounds().toFloat(), 2.0f);
        g.setColour (grey.withAlpha (0.6f));
        g.drawRoundedRectangle (image.getBounds().toFloat().reduced (0.5f), 2.0f, 1.0f);
        return image;
    });
}

// One fixed background of 800 by 60 pixels with the captions painted in, so the positions below
// have to move together with anything laid over it.
juce::Image AudioFilePlayerArtwork::clickPanel()
{
    return shared ("clickpanel", []
    {
        juce::Image image (juce::Image::ARGB, 800, 60, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff1d2022));
        g.setColour (juce::Colours::black);
        g.drawHorizontalLine (59, 0.0f, 800.0f);

        drawIcon (g, Icon::click, { 20.0f, 8.0f, 43.0f, 43.0f }, juce::Colour (accent));
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.setFont (font (11.0f));
        g.drawText ("MIDI CLICK", 68, 22, 70, 16, juce::Justification::centredLeft);

        // x is the left edge of what the caption belongs to. The text box runs from x - 10 to x +
        // 58, so the text is centred on x + 24, the middle of a frame 48 pixels wide.
        auto caption = [&] (const juce::String& text, int x)
        {
            g.setColour (grey);
            g.setFont (font (9.0f));
            g.drawText (text, x - 10, 2, 68, 11, juce::Justification::centred);
        };

        caption ("MIDI Channel", 148);

        // The three numbers are x positions of the columns, not MIDI values.
        struct Box { const char* title; int note, velocity, length; };

        for (const auto& box : { Box { "Accent", 292, 359, 426 }, Box { "Beat", 566, 635, 702 } })
        {
            // The outline is derived from the outer columns: Accent runs from 292 - 60 = 232 to
            // 426 + 54 = 480, Beat from 506 to 756. The 60 pixels on the left make room for the
            // title.
            const float left = (float) box.note - 60.0f, right = (float) box.length + 54.0f;
            g.setColour (grey.withAlpha (0.5f));
            g.drawRoundedRectangle (left, 1.5f, right - left, 56.0f, 4.0f, 1.0f);
            // Set again on each pass, because caption leaves its own grey and smaller font behind.
            g.setColour (juce::Colour (accent));
            g.setFont (font (11.0f));
            g.drawText (box.title, (int) left + 2, 22, 54, 16, juce::Justification::centred);
            caption ("MIDI Note", box.note);
            caption ("Velocity", box.velocity);
            caption ("Length", box.length);
        }

        return image;
    });
}
