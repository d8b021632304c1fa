#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A flat progress bar with a centred text. The bar is drawn in progressColour until the
    progress passes 0.9999, then in completeColour, over a background of the same colour
    darkened twice.

    Threads: message thread.
*/
class KVSimpleProgressBar : public juce::Component,
                            public juce::SettableTooltipClient
{
public:
    KVSimpleProgressBar (juce::Colour completeColour, juce::Colour progressColour, juce::Colour textColour);
    ~KVSimpleProgressBar() override;

    /** Stores the text and repaints, only when it changes. */
    void setText (const juce::String& newText);

    /** Stores the value clamped to 0..1 and repaints, only when it differs from the current one. */
    void setProgress (double newProgress);

    /** The colour the bar is drawn in now. */
    juce::Colour getBarColour() const;

    void paint (juce::Graphics&) override;

    juce::Colour completeColour, progressColour, textColour;
    double progress = 0.0;
    juce::String text;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVSimpleProgressBar)
};
