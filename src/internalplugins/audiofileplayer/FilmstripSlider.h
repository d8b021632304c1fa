#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A slider drawn as one frame of a film strip picked by its value: the frame's row in
    a vertical strip (or column in a horizontal one) is scaled into the slider. Without
    an image nothing is drawn.

    Threads: message thread.
*/
class FilmstripSlider : public juce::Slider
{
public:
    explicit FilmstripSlider (const juce::String& name);

    /** A vertical strip of 100 frames; an invalid image leaves no frames. */
    void setFilmstripImage (const juce::Image& image);

    /** The frame the current value shows. */
    int getFrameIndex() const noexcept;

    void paint (juce::Graphics&) override;

private:
    juce::Image filmstrip;
    int numFrames = 0;
    bool isHorizontalStrip = true;
    int frameWidth = 0, frameHeight = 0;
};
