#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/**
    A small lamp that lights briefly when something happens: MIDI input and output
    activity, signal and clip lamps of the channel strips, rig and randomiser items.

    trigger() lights it for 150 ms, or lights it and fades it out over 450 ms (dark
    again at 500 ms); a trigger while it is lit is ignored. flash() lights it once in
    another colour, also while lit. The lamp is opaque and lets mouse clicks through
    to what lies beneath.

    Threads: trigger() from any thread (MIDI input threads light the MIDI lamps); it
    only tests and sets atomics and posts an asynchronous update. Everything else,
    painting, timers and the fade, runs on the message thread.
*/
class ActivityIndicatorComponent : public juce::Component,
                                   private juce::AsyncUpdater,
                                   private juce::Timer
{
public:
    ActivityIndicatorComponent (juce::Colour onColour, juce::Colour offColour, juce::Colour outlineColour);
    ~ActivityIndicatorComponent() override;

    /** Lights the lamp unless it is lit; with fadeOut it fades instead of switching off. */
    void trigger (bool fadeOut);

    /** Lights the lamp once in the colour (also while it is lit). Message thread. */
    void flash (juce::Colour colour);

    /** True while the lamp is lit. */
    bool isLit() const noexcept   { return lit.load(); }

    /** How many times the lamp has lit (a lighting is over in 150 ms: one who looks
        less often than that can still tell that it lit). */
    int getTimesLit() const noexcept   { return timesLit.load(); }

    void paint (juce::Graphics&) override;

    juce::Colour onColour;          ///< colour while lit
    juce::Colour offColour;         ///< colour while dark
    juce::Colour outlineColour;     ///< colour of the outline
    int outlineThickness = 0;       ///< outline width in pixels; 0 draws none

    int fadeTimeMs = 500;           ///< length of a fading lighting

private:
    void handleAsyncUpdate() override;
    void timerCallback() override;

    juce::Colour flashColour;
    bool useFlashColour = false;
    std::atomic<bool> lit { false };
    std::atomic<bool> fadeOut { false };
    std::atomic<int> flashTimeMs { 150 };
    std::atomic<int> timesLit { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ActivityIndicatorComponent)
};
