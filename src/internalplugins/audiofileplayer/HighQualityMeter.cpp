/*
 * Stacks level columns side by side and owns the dB scale they share. resized caches the heights
 * of the colour limits, which the columns read when they paint, so the meter needs a layout before
 * they can show segments.
 */
#include "internalplugins/audiofileplayer/HighQualityMeter.h"

HighQualityMeter::HighQualityMeter (int channels)
{
    for (int i = 0; i < juce::jmax (1, channels); ++i)
        addAndMakeVisible (values.add (new HighQualityMeterValue (*this)));

    setInterceptsMouseClicks (false, false);
}

int HighQualityMeter::levelToHeight (float dB) const noexcept
{
    float f = 0.0f;

    if (dB < -70.0f)       f = 0.0f;
    else if (dB < -60.0f)  f = (dB + 70.0f) * 0.0025f;
    else if (dB < -50.0f)  f = (dB + 60.0f) * 0.005f + 0.025f;
    else if (dB < -40.0f)  f = (dB + 50.0f) * 0.0075f + 0.075f;
    else if (dB < -30.0f)  f = (dB + 40.0f) * 0.015f + 0.15f;
    else if (dB < -20.0f)  f = (dB + 30.0f) * 0.02f + 0.3f;
    else                   f = (dB + 20.0f) * 0.025f + 0.5f;

    // At a height of 48, -15 dB gives 5 * 0.025 + 0.5 = 0.625 and so 30 pixels. Above 0 dB the
    // result exceeds the height, so callers clamp first.
    return (int) ((float) getHeight() * f);
}

void HighQualityMeter::resized()
{
    height = getHeight();
    height0dB = levelToHeight (0.0f);
    height3dB = levelToHeight (-3.0f);
    height6dB = levelToHeight (-6.0f);
    height10dB = levelToHeight (-10.0f);

    const int w = getWidth() / values.size();

    for (int i = 0; i < values.size(); ++i)
        values[i]->setBounds (i * w, 0, w, getHeight());
}

void HighQualityMeter::refresh()
{
    // The fall of the peak line advances in paint, so a silent column is repainted until its line
    // has reached the bottom.
    for (auto* v : values)
        if (v->level > 0.001f || v->getPeakHeight() > 0)
            v->repaint();
}
