/*
 * Paints the player's controls in place of JUCE's stock look. Rotary sliders pass their value
 * through knobFrame to pick one square frame from the knob strip, while popup menus, slider thumbs
 * and progress bars are drawn straight from their arguments and colours.
 */
#include "internalplugins/audiofileplayer/AudioFilePlayerLookAndFeel.h"

#include "internalplugins/audiofileplayer/AudioFilePlayerArtwork.h"

#include <cmath>

AudioFilePlayerLookAndFeel::AudioFilePlayerLookAndFeel()
    : menuFont (AudioFilePlayerArtwork::font (16.0f))
{
}

void AudioFilePlayerLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.setColour (juce::Colour (AudioFilePlayerArtwork::darkBackground));
    g.fillRect (g.getClipBounds());
}

void AudioFilePlayerLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int, int width, int, float sliderPos, float,
                                                        float, juce::Slider::SliderStyle, juce::Slider&)
{
    if (thumbImage.isValid())
        g.drawImageAt (thumbImage, (int) ((float) x + (float) width / 2.0f - (float) thumbImage.getWidth() / 2.0f),
                       (int) (sliderPos - (float) thumbImage.getHeight() / 2.0f));

    // drawImageAt uses the current opacity, so it is put back to full for whatever the slider
    // paints next.
    g.setOpacity (1.0f);
}

int AudioFilePlayerLookAndFeel::knobFrame (double value, double minimum, double maximum, int frames) noexcept
{
    // A strip of one frame or an empty range would give no usable ratio, and the range is the
    // divisor below.
    if (frames <= 1 || maximum <= minimum)
        return 0;

    // Rounding up means that a value just above the minimum already leaves frame 0: with 100
    // frames, 0.01 in a range of 0 to 1 gives 0.99 and shows frame 1, and 0.5 gives 49.5 and shows
    // frame 50.
    const auto frame = (int) std::ceil ((value - minimum) / (maximum - minimum) * (double) (frames - 1));
    return juce::jlimit (0, frames - 1, frame);
}

void AudioFilePlayerLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float, float, float,
                                                   juce::Slider& slider)
{
    const auto strip = AudioFilePlayerArtwork::knobStrip();

    if (! strip.isValid() || strip.getWidth() <= 0)
        return;

    // Frames are square and stacked downwards, so the strip's width is also the height of a frame:
    // 64 by 6400 pixels makes 100 frames.
    const int frames = strip.getHeight() / strip.getWidth();
    const int frame = knobFrame (slider.getValue(), slider.getMinimum(), slider.getMaximum(), frames);
    const float r = juce::jmin ((float) width / 2.0f, (float) height / 2.0f);
    const int side = 2 * (int) r;
    const int left = (int) ((float) x + (float) width / 2.0f - r - 1.0f);
    const int top = (int) ((float) y + (float) height / 2.0f - r - 1.0f);
    g.drawImage (strip, left, top, side, side, 0, frame * strip.getWidth(), strip.getWidth(), strip.getWidth());
}

void AudioFilePlayerLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                                  double progress, const juce::String&)
{
    g.fillAll (bar.findColour (juce::ProgressBar::backgroundColourId));
    g.setColour (bar.findColour (juce::ProgressBar::foregroundColourId));
    // The fill stays inside a one pixel border: at width 102 a progress of 0.5 fills 50 pixels.
    // The clamp turns a negative progress into an empty bar and one above 1 into a full one.
    const int filled = juce::jlimit (0, juce::jmax (0, width - 2), (int) std::round (progress * (double) (width - 2)));
    g.fillRect (1, 1, filled, height - 2);
}
