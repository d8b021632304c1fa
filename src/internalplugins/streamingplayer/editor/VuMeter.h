#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/**
    The stereo level meter of the transport panel: one bar per side showing the peak of
    the player's last audio block (read every 100 ms, no smoothing of its own), a signal
    lamp and a clip lamp per side. A click on either clip lamp clears both; nothing else
    does (the player only ever sets them).

    Threads: message thread; the levels and clip flags are written by the audio thread.
*/
class VuMeter : public juce::Component,
                private juce::Timer
{
public:
    VuMeter (std::atomic<float>& levelLeft, std::atomic<float>& levelRight,
             std::atomic<bool>& clipLeft, std::atomic<bool>& clipRight);
    ~VuMeter() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The refresh of the 100 ms timer. */
    void refresh()   { timerCallback(); }

    static constexpr double minimumDb = -83.63874053955078, maximumDb = 17.638744354248047;

    juce::Slider leftMeter, rightMeter;
    juce::TextButton sigLeft, sigRight, clipLeftLamp, clipRightLamp;

private:
    class BarLook;

    void timerCallback() override;

    std::atomic<float>& levelLeft;
    std::atomic<float>& levelRight;
    std::atomic<bool>& clipLeft;
    std::atomic<bool>& clipRight;
    std::unique_ptr<juce::LookAndFeel> barLook, lampLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuMeter)
};
