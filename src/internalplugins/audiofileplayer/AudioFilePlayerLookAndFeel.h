#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The look of the Audio File Player's controls: dark popup menus in the player's
    typeface, rotary sliders drawn from the player's knob film strip, linear sliders
    without a thumb (thumbImage stays empty) and a flat two-colour progress bar.

    Threads: message thread.
*/
class AudioFilePlayerLookAndFeel : public juce::LookAndFeel_V3
{
public:
    AudioFilePlayerLookAndFeel();

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override   { return menuFont; }

    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                                float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override   { return thumbImage.getWidth() / 2; }
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                          const juce::String& textToShow) override;

    /** The film strip frame a rotary slider shows for a value in its range. */
    static int knobFrame (double value, double minimum, double maximum, int frames) noexcept;

    juce::Image thumbImage;
    juce::Font menuFont;
};
