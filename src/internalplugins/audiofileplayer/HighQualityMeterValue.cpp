/*
 * Draws one meter column and moves its ballistics on in the same pass. Each paint turns the linear
 * level into a height, lets the bar rise or decay, fills the colour segments up to it and then
 * updates the peak line. Speed therefore depends on how often the column is repainted, not on
 * elapsed time.
 */
#include "internalplugins/audiofileplayer/HighQualityMeterValue.h"

#include "internalplugins/audiofileplayer/HighQualityMeter.h"

#include <cmath>

HighQualityMeterValue::HighQualityMeterValue (HighQualityMeter& owner) : meter (owner)
{
    setInterceptsMouseClicks (false, false);
}

void HighQualityMeterValue::paint (juce::Graphics& g)
{
    const int H = getHeight(), W = getWidth();

    if (! isEnabled() || ! meter.isEnabled())
    {
        g.fillAll (juce::Colours::black);
    }
    else
    {
        g.fillAll (meter.background);
        g.setColour (meter.zeroLine);
        g.drawHorizontalLine (H - meter.levelToHeight (0.0f), 0.0f, (float) W);
    }

    // Zero is caught before the logarithm, which would give minus infinity; a level of 0.5 is
    // about -6 dB.
    const float dB = level > 0.0f ? juce::jlimit (-70.0f, 0.0f, 20.0f * std::log10 (level)) : -70.0f;
    int e = meter.levelToHeight (dB);

    // The bar rises at once and falls ever faster.
    if (e > barHeight)
    {
        barHeight = e;
        barDecay = 0.97;
    }
    else
    {
        // From 30 pixels the bar goes to 29, 27 and 23, as the factor is squared after each step:
        // 0.97, 0.9409, 0.8853. The factor returns to 0.97 when the level next exceeds the bar.
        barHeight = (int) (barHeight * barDecay);

        if (barHeight < e)
        {
            barHeight = e;
        }
        else
        {
            barDecay *= barDecay;
            // From here on e is the height on show, so the segments and the peak line follow the
            // falling bar and not the raw level.
            e = barHeight;
        }
    }

    struct Segment { int top; juce::Colour from, to; };
    const Segment segments[] = { { meter.height10dB, meter.green, meter.yellow }, { meter.height6dB, meter.yellow, meter.orange },
                                 { meter.height3dB, meter.orange, meter.red }, { meter.height0dB, meter.red, meter.red } };
    int bottom = 0, colourIndex = 0;

    for (int i = 0; i < 4 && e > bottom; ++i)
    {
        const auto& s = segments[i];
        const int top = juce::jmin (e, s.top);
        // The gradient spans the whole segment even when the bar ends inside it, so a given height
        // keeps its colour as the level moves.
        g.setGradientFill (juce::ColourGradient (s.from, 0.0f, (float) (H - bottom), s.to, 0.0f, (float) (H - s.top), false));
        g.fillRect (0, H - top, W, top - bottom);
        bottom = s.top;
        colourIndex = i;
    }

    // The peak line holds, then falls ever faster.
    if (e > peakHeight)
    {
        peakHeight = e;
        holdCounter = 0;
        peakDecay = 0.999997;
        peakColourIndex = colourIndex;
    }
    else if (++holdCounter > HighQualityMeter::peakHoldFrames)
    {
        // The cast drops the fraction, so even a factor this close to 1 takes at least one pixel
        // off per paint once the 16 paints of hold are over.
        peakHeight = (int) (peakHeight * peakDecay);

        if (peakHeight < e)
        {
            peakHeight = e;
        }
        else
        {
            peakDecay *= peakDecay;

            if (peakHeight < meter.height10dB)
                peakColourIndex = 0;
        }
    }

    if (peakHeight > 0)
    {
        g.setColour (segments[juce::jlimit (0, 3, peakColourIndex)].to);
        g.drawHorizontalLine (H - peakHeight, 0.0f, (float) W);
    }
}
