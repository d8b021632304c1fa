#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The system's pictures, drawn in code: knob film strips, pedal and drawbar strips,
    slider caps, button and LED pairs, back plates, panel textures and screws, palette
    thumbnails, block marks, the alert logo, the padlock and the block category icons.
    Nothing is loaded from files; every picture is the same on every run.

    The sizes and frame layouts are the catalogue's (WidgetStyleCatalogue); this class
    only draws what it is asked for. A style it has no design for gives a null image.

    Threads: any (each call draws into images of its own); getShared on the message
    thread.
*/
class WidgetArtwork
{
public:
    /** Paints frames of a knob style's film strip (0 to 25): a vertical strip of
        numFrames frames of width x frameHeight, frame 0 at the top the minimum position.
        The returned function paints one frame into the strip; it is empty for a style
        without a design. The still part of the knob is drawn once, on the first frame. */
    static std::function<void (juce::Image& strip, int frame)> makeKnobFramePainter (int style, int width, int frameHeight,
                                                                                       int numFrames);

    /** One frame of the same strip (the palette thumbnail is frame 0). */
    static juce::Image makeKnobFrame (int style, int width, int frameHeight, int frame, int numFrames);

    /** True when a knob style's frames carry lettering (scale numbers, drawbar marks):
        those are drawn with a typeface, which one thread at a time may use. */
    static bool knobFramesHaveText (int style);

    /** The 140 x 140 cap of a slider style (0 to 10). */
    static juce::Image makeSliderThumb (int style);

    /** The on or off picture of a button style (0 to 20) at the given size. The off
        pictures of the LED buttons (0, 7, 8, 17) are all the same, and so are those of
        the LEDs (4, 5, 6, 18). */
    static juce::Image makeButtonImage (int style, bool on, int width, int height);

    /** A back plate picture (0 to 5, 11) at the given size. */
    static juce::Image makeBackPlate (int plate, int width, int height);

    /** The 64 x 64 round screw head of the panels. */
    static juce::Image makeScrew();

    /** The opaque texture tile of a panel style (0 to 11) at the given size. */
    static juce::Image makePanelTexture (int style, int width, int height);

    /** The 33 x 20 palette pictures of the label styles (0 text, 1 horizontal tape,
        2 vertical tape); the handwriting font writes on the tapes. */
    static juce::Image makeLabelThumbnail (int style, const juce::Font& handwriting);

    /** The 33 x 33 palette picture of the shape: a light blue square. */
    static juce::Image makeShapeThumbnail();

    static juce::Image makePlateImage();       ///< 150 x 60 dark plate with a metal rim
    static juce::Image makeOscMark();          ///< 16 x 16
    static juce::Image makeScriptMark();       ///< 16 x 16
    static juce::Image makeStripImage();       ///< 430 x 24
    static juce::Image makeAlertLogo();        ///< 128 x 128, opaque
    static juce::Image makePadlock();          ///< 259 x 260, white on transparent

    /** The SVG document of a block category icon (0 to 6: effect, instrument, MIDI,
        general, audio input, audio output, comment), view box 0 0 267 267. */
    static juce::String getIconSvg (int index);
    static constexpr int numIcons = 7;

    /** The picture made once per process under that key (through JUCE's image cache),
        so that every owner shares the same pixels. */
    static juce::Image getShared (const juce::String& key, const std::function<juce::Image()>& make);
};
