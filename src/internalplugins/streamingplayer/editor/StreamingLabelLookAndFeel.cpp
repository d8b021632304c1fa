/*
 * Draws labels in the look chosen when the object is made. drawLabel() switches on that style, and
 * the time and volume styles share drawBoxedText(), which picks box and colour by whether the
 * label can be edited. All text uses font(), and prepareGlyphs() draws with the same fonts into a
 * throwaway image ahead of time.
 */
#include "internalplugins/streamingplayer/editor/StreamingLabelLookAndFeel.h"

#include "internalplugins/streamingplayer/editor/StreamingIcons.h"
#include "ui/EmbeddedFonts.h"

StreamingLabelLookAndFeel::StreamingLabelLookAndFeel (Style s) : style (s) {}
StreamingLabelLookAndFeel::~StreamingLabelLookAndFeel() = default;

juce::Font StreamingLabelLookAndFeel::font (float height, bool bold)
{
    auto f = EmbeddedFonts::sans (height, bold);
    // The factor is a share of the font height: at 15 pixels each character moves about 0.63
    // pixels closer to the next.
    f.setExtraKerningFactor (-0.042f);
    return f;
}

void StreamingLabelLookAndFeel::prepareGlyphs()
{
    static const char* const digits = "0123456789:.-+ dB";
    static const char* const letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_()";
    // Cached glyphs belong to one font, height and weight, so a height changed where the text is
    // drawn has to be changed here too.
    const struct { float height; bool bold; bool withLetters; } uses[] = {
        { 15.0f, false, true },     // the ruler's times, the marker names
        { 15.0f, true, true },      // a selected marker's name
        { 24.0f, false, false },    // the control bar's position and length
        { 12.0f, false, true },     // the control bar's file name
    };

    // The image is thrown away at the end; only the glyphs rendered on the way count. The baseline
    // at y = 26 leaves room in the 32 rows for the 24-pixel text.
    juce::Image scratch (juce::Image::ARGB, 1200, 32, true);
    juce::Graphics g (scratch);
    g.setColour (juce::Colours::white);

    for (const auto& use : uses)
    {
        g.setFont (font (use.height, use.bold));
        g.drawSingleLineText (use.withLetters ? juce::String (digits) + letters : juce::String (digits), 0, 26);
    }
}

void StreamingLabelLookAndFeel::drawBoxedText (juce::Graphics& g, juce::Label& label, float height, bool greyWhenFixed)
{
    const bool editable = label.isEditableOnSingleClick() || label.isEditableOnDoubleClick();
    juce::Colour colour = label.findColour (juce::Label::textColourId);

    if (editable)
    {
        g.setColour (juce::Colour (dark));
        // The box keeps 3 pixels free at the left, top and right and 4 at the bottom: an 80 x 30
        // label gets a 74 x 23 box.
        g.fillRoundedRectangle (3.0f, 3.0f, (float) label.getWidth() - 6.0f, (float) label.getHeight() - 7.0f, 3.0f);
        colour = juce::Colour (orange);
    }
    else if (greyWhenFixed)
    {
        colour = juce::Colour (grey);
    }

    // While the label is edited its text editor shows the text, so only the box is drawn behind
    // it.
    if (label.isBeingEdited())
        return;

    g.setColour (colour);
    g.setFont (font (height));
    // A minimum scale of 1.0 keeps the text from being squeezed; what does not fit on the one line
    // is shortened.
    g.drawFittedText (label.getText(), label.getLocalBounds(), juce::Justification::centred, 1, 1.0f);
}

void StreamingLabelLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto w = label.getWidth(), h = label.getHeight();

    switch (style)
    {
        case Style::number:
            g.setColour (label.findColour (juce::Label::textColourId));
            g.setFont (font (14.0f, true));
            g.drawFittedText (label.getText(), 0, 0, w, 30, juce::Justification::centred, 1, 1.0f);
            break;

        case Style::markerFileName:
            g.fillAll (juce::Colour (dark));

            if (! label.isBeingEdited())
            {
                g.setColour (juce::Colours::white);
                g.setFont (font (15.0f));
                g.drawFittedText (label.getText(), 10, 0, w - 10, h, juce::Justification::centredLeft, 1, 1.0f);
            }
            break;

        case Style::markerTime:   drawBoxedText (g, label, 14.0f, false); break;
        case Style::dbVolume:     drawBoxedText (g, label, 14.0f, true); break;
        case Style::bigTime:      drawBoxedText (g, label, 24.0f, true); break;

        case Style::trackFileName:
            g.setColour (label.findColour (juce::Label::textColourId));
            g.setFont (font (15.0f));
            g.drawFittedText (label.getText(), 10, 0, w - 10, h, juce::Justification::centredLeft, 1, 1.0f);
            break;

        case Style::markerType:
            g.setColour (label.findColour (juce::Label::textColourId));
            // Any text other than exactly "loop", even an empty one, shows the trigger. The icon
            // area leaves out 8 pixels above and below, so a label of 16 pixels or less shows no
            // icon.
            StreamingIcons::fill (g, label.getText() == "loop" ? StreamingIcons::loop() : StreamingIcons::trigger(),
                                  juce::Rectangle<float> (0.0f, 8.0f, (float) w, (float) h - 16.0f));
            break;
    }
}
