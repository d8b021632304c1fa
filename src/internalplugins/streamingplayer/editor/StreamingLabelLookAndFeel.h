#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    How the labels of the streaming player's editor draw themselves: the numbers, file
    names, times, decibel read-outs and marker kinds of the track and marker lists, the
    transport panel and the control bar. One look per style; a row or panel owns its
    looks and detaches them from its children before it deletes them.

    Threads: message thread.
*/
class StreamingLabelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    enum class Style
    {
        number,          ///< bold, centred in the top 30 pixels
        markerFileName,  ///< dark background, white text inset 10 pixels
        markerTime,      ///< editable: dark rounded box with orange text
        dbVolume,        ///< as markerTime; a read-only one is grey
        trackFileName,   ///< text inset 10 pixels, no background
        markerType,      ///< the kind's icon instead of the text ("loop" or a trigger)
        bigTime          ///< the control bar's 24-pixel times
    };

    explicit StreamingLabelLookAndFeel (Style style);
    ~StreamingLabelLookAndFeel() override;

    void drawLabel (juce::Graphics& g, juce::Label& label) override;

    static constexpr juce::uint32 orange = 0xffffb420, dark = 0xff202020, grey = 0xffbfbfbf;

    /** The editor's font at a height (the system's UI typeface, slightly tightened). */
    static juce::Font font (float height, bool bold = false);

    /** Renders the characters the waveform band shows (its ruler's times, marker names,
        the control bar's times and file name) once at the band's heights, so that JUCE's
        glyph cache holds them before the band first shows a track: the editor calls it
        when it opens, and the band's first repaint of a track does not render them. */
    static void prepareGlyphs();

private:
    void drawBoxedText (juce::Graphics& g, juce::Label& label, float height, bool greyWhenFixed);

    Style style;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StreamingLabelLookAndFeel)
};
