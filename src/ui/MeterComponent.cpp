/*
 * Turns linear levels into a bar and a peak line on a skewed scale that gives quiet levels more
 * room. setLevel moves level and peak by one step per call, so the calling rate sets how fast they
 * fall. rebuildImages draws the full-scale ramp into image, and paint reveals as much of it as
 * level asks for. The ramp has to match the current bounds, so the order is bounds, rebuildImages,
 * then paint.
 */
#include "ui/MeterComponent.h"

#include <cmath>

namespace
{
const float defaultSkew = (float) std::exp (1.0);
}

float MeterComponent::getMinus3dBPoint() noexcept
{
    // -3 dB is a gain of 10^(-3/20) = 0.708, which the default skew moves to 0.708^(1/e), about
    // 0.881; -30 dB likewise goes from 0.0316 to about 0.281.
    static const float point = std::pow (std::pow (10.0f, -0.15f), 1.0f / defaultSkew);
    return point;
}

float MeterComponent::getMinus30dBPoint() noexcept
{
    static const float point = std::pow (std::pow (10.0f, -1.5f), 1.0f / defaultSkew);
    return point;
}

MeterComponent::MeterComponent (int orientation_, juce::Colour low, juce::Colour mid, juce::Colour hot,
                                juce::Colour background, float hotStart_)
    : skew (defaultSkew), hotStart (hotStart_), orientation (orientation_),
      lowColour (low), midColour (mid), hotColour (hot), backgroundColour (background)
{
    setOpaque (true);
}

MeterComponent::~MeterComponent() = default;

void MeterComponent::setLevel (float x)
{
    // A NaN leaves level, peak and the hold count as they were, so such a call is not a step of
    // the fall either.
    if (std::isnan (x))
        return;

    x = juce::jlimit (0.0f, 1.0f, x);

    // This is x^(1/skew): with the default skew 0.4 becomes about 0.714. Zero has no finite
    // logarithm and stays as it is.
    if (skew != 1.0f && x != 0.0f)
        x = std::exp (std::log (x) / skew);

    if (x > level)
    {
        level = x;
        decay = decayFactor;
    }
    else if (x < level)
    {
        // Squaring the multiplier makes the fall accelerate: from 1.0 towards silence the level
        // goes 0.98, 0.941, 0.868, 0.739. It stops at x, and a call with an equal or higher x
        // resets the multiplier.
        level *= decay;
        decay *= decay;
        if (x > level)
            level = x;
    }
    else
    {
        decay = decayFactor;
    }

    if (x > peak)
    {
        peak = x;
        peakHoldCountdown = peakHoldTicks;
        peakDecay = peakDecayFactor;
    }
    else
    {
        // With 12 hold ticks, the twelfth call after a new peak is the first to lower it, if none
        // of them exceeds it. An equal level does not restart the hold. The falling peak stops at
        // level, so the line does not sink into the bar.
        --peakHoldCountdown;
        if (peakHoldCountdown <= 0)
        {
            peak *= peakDecay;
            peakDecay *= peakDecay;
            if (level > peak)
                peak = level;
        }
    }

    // Repainting stops once the bar has reached x and the peak has come down to it.
    if (! (x == level && level == peak))
        repaint();
}

void MeterComponent::rebuildImages()
{
    int w = getWidth() - 2 * border;
    int h = getHeight() - 2 * border;
    if (w < 1)
        w = 10;
    if (h < 1)
        h = 10;

    // The pixels start uncleared, because the three fills below cover the picture from end to end.
    image = juce::Image (juce::Image::RGB, w, h, false, juce::SoftwareImageType());
    juce::Graphics g (image);
    const float lowEnd = getMinus30dBPoint();

    if (orientation == 1)
    {
        // For w = 200 and hotStart 0.85, a is 56 and b is 170: low colour to 56, gradient to 170,
        // hot colour to the end.
        const int a = juce::roundToInt ((float) w * lowEnd), b = juce::roundToInt ((float) w * hotStart);
        g.setColour (lowColour);
        g.fillRect (0, 0, a, h);
        g.setGradientFill (juce::ColourGradient (lowColour, (float) a, 0.0f, midColour, (float) b, 0.0f, false));
        g.fillRect (a, 0, b - a, h);
        g.setColour (hotColour);
        g.fillRect (b, 0, w - b, h);
    }
    else
    {
        const int a = juce::roundToInt ((float) h * lowEnd), b = juce::roundToInt ((float) h * hotStart);
        g.setColour (lowColour);
        // Rows count from the top, so the vertical ramp is laid out from h upwards.
        g.fillRect (0, h - a, w, a);
        g.setGradientFill (juce::ColourGradient (lowColour, 0.0f, (float) (h - a), midColour, 0.0f, (float) (h - b), false));
        g.fillRect (0, h - b, w, b - a);
        g.setColour (hotColour);
        g.fillRect (0, 0, w, h - b);
    }

    const int length = orientation == 1 ? w : h;
    // The test keeps the integer spacing at 2 pixels or more and rules out a division by zero.
    if (segments > 0 && 2 * segments < length)
    {
        const int t = segmentLineThickness;
        g.setColour (backgroundColour);
        if (orientation == 1)
        {
            g.fillRect (0, 0, w, t);
            g.fillRect (0, h - t, w, t);
            for (int i = 0; i <= segments; ++i)
                g.fillRect (i * (w / segments), 0, t, h);
        }
        else
        {
            g.fillRect (0, 0, t, h);
            g.fillRect (w - t, 0, t, h);
            for (int i = 0; i <= segments; ++i)
                g.fillRect (0, i * (h / segments), w, t);
        }
    }
}

void MeterComponent::paint (juce::Graphics& g)
{
    const int w = getWidth() - 2 * border;
    const int h = getHeight() - 2 * border;

    g.setColour (backgroundColour);
    g.fillRect (border, border, w, h);

    if (border > 0)
    {
        const auto dark = juce::Colour (0x66000000), light = juce::Colour (0x66ffffff);
        juce::LookAndFeel_V2::drawBevel (g, 0, 0, getWidth(), getHeight(), border,
                                         raised ? light : dark, raised ? dark : light);
    }

    // drawImage uses the opacity of the current colour, so a translucent background colour would
    // otherwise fade the bar.
    g.setOpacity (1.0f);

    if (! image.isValid() || w <= 0 || h <= 0)
        return;

    if (orientation == 1)
    {
        const int n = (int) (level * (float) w);
        if (n > 0)
            g.drawImage (image, border, border, n, h, 0, 0, n, h);
    }
    else if (orientation == 0)
    {
        // The source starts at the same h - n as the target, so colours keep their place as the
        // bar grows: level 0.5 of 200 rows copies rows 100 to 199.
        const int n = (int) (level * (float) h);
        if (n > 0)
            g.drawImage (image, border, border + h - n, w, n, 0, h - n, image.getWidth(), n);

        // Below -3 dB the line is the low colour with a brightness that rises with the peak: about
        // 0.62 at peak 0.5, and 1 at the -3 dB point.
        const juce::Colour peakColour = peak > getMinus3dBPoint()
            ? hotColour
            : juce::Colour (lowColour.getHue(), lowColour.getSaturation(),
                            juce::jlimit (0.0f, 1.0f, peak + 1.0f - getMinus3dBPoint()), lowColour.getFloatAlpha());
        g.setColour (peakColour);
        g.fillRect (border, border + h - (int) ((float) h * peak), w, 2);
    }
}

juce::Image MeterComponent::createPreviewImage (int orientation, int size)
{
    size = juce::jmax (1, size);
    juce::Image preview (juce::Image::ARGB, size, size, true);

    MeterComponent meter (orientation, juce::Colour (0xff2e8b57), juce::Colour (0xffffd700), juce::Colour (0xffff2000),
                          juce::Colour (0xff1a1a1a), 0.85f);
    const int thickness = juce::jmax (4, size / 3);
    const auto area = orientation == 0 ? juce::Rectangle<int> ((size - thickness) / 2, 0, thickness, size)
                                       : juce::Rectangle<int> (0, (size - thickness) / 2, size, thickness);
    // The bounds come first because rebuildImages reads them. One setLevel call is enough, since a
    // new meter starts at 0 and rises at once.
    meter.setBounds (area);
    meter.rebuildImages();
    meter.setLevel (0.4f);

    juce::Graphics g (preview);
    g.setOrigin (area.getPosition());
    meter.paintEntireComponent (g, true);
    return preview;
}
