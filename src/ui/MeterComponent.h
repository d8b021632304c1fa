#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    One audio level shown as a bar that rises at once and falls back with an
    accelerating decay, with a peak line (vertical meters) that holds for a while and
    then falls.

    The bar is painted from a cached picture of the full-scale colour ramp (the low
    colour up to -30 dB, a gradient to the middle colour at hotStart, the hot colour
    above, optional segment gaps); painting only copies the lit part of it. The owner
    calls setLevel periodically (the meter widget from its timer, the channel strips
    with levels rounded to 0.01) and rebuildImages after every size change: the meter
    does not follow its size by itself.

    Threads: message thread.
*/
class MeterComponent : public juce::Component,
                       public juce::SettableTooltipClient
{
public:
    /** orientation: 1 horizontal (fills from the left), 0 vertical (fills from the
        bottom); any other value draws no bar. */
    MeterComponent (int orientation, juce::Colour lowColour, juce::Colour midColour, juce::Colour hotColour,
                    juce::Colour backgroundColour, float hotStart);
    ~MeterComponent() override;

    /** Shows a new level (0..1, clamped; a value that is not a number is ignored). */
    void setLevel (float newLevel);

    /** Builds the colour ramp picture for the current size. */
    void rebuildImages();

    void paint (juce::Graphics&) override;

    /** A meter (0 vertical, 1 horizontal) at a fixed level, drawn into a size x size
        picture for the widget palette. */
    static juce::Image createPreviewImage (int orientation, int size);

    /** The -3 dB point on the default (skewed) scale: the peak line turns hot above it. */
    static float getMinus3dBPoint() noexcept;

    /** The -30 dB point on the default scale: the end of the plain low colour. */
    static float getMinus30dBPoint() noexcept;

    //==============================================================================
    juce::Image image;                  ///< the colour ramp of the inner area
    float level = 0.0f;                 ///< the displayed (decaying) level, 0..1 after skewing
    float skew;                         ///< a new level x is shown as x^(1/skew); e by default
    float hotStart;                     ///< where the hot colour starts, as a part of the length
    int orientation;
    int segments = 0;                   ///< number of segment gaps; 0 for a continuous bar
    int segmentLineThickness = 1;
    int border = 0;                     ///< width of the bevelled border
    bool raised = false;                ///< bevel lit from the top left
    juce::Colour lowColour, midColour, hotColour, backgroundColour;
    float decayFactor = 0.98f;          ///< first multiplier of a falling level
    float decay = 0.98f;                ///< the multiplier of the next fall step
    float peak = 0.0f;
    float peakDecayFactor = 0.999f;
    float peakDecay = 0.999f;
    int peakHoldTicks = 12;             ///< setLevel calls a new peak holds before it falls
    int peakHoldCountdown = 12;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterComponent)
};
