#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class GainControlAudioProcessor;
class VantorKnob;
class VantorMeter;
class VantorSlider;

/**
    The editor of a gain control block: a fader for the gain, a balance or pan knob
    (not on the mono variant), one or two level meters and a mute button. The fader and
    the knob are bound to the block's parameters; the meters are refreshed from the
    block's levels every 50 ms while the editor is visible.

    Threads: message thread.
*/
class GainControlEditor : public juce::AudioProcessorEditor,
                          private juce::Button::Listener,
                          private juce::Timer
{
public:
    explicit GainControlEditor (GainControlAudioProcessor& block);
    ~GainControlEditor() override;

    /** Shows a parameter change of the block (posted by the block). */
    void parameterChanged (int index, float value);

    /** Reads the block's levels into the meters. */
    void updateMeters();

    VantorSlider& getFader() noexcept        { return *fader; }
    VantorKnob& getKnob() noexcept           { return *knob; }
    VantorMeter& getLeftMeter() noexcept     { return *leftMeter; }
    VantorMeter& getRightMeter() noexcept    { return *rightMeter; }
    juce::TextButton& getMuteButton() noexcept   { return muteButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

private:
    void buttonClicked (juce::Button*) override;
    void timerCallback() override   { updateMeters(); }

    GainControlAudioProcessor& block;
    std::unique_ptr<VantorMeter> leftMeter, rightMeter;
    std::unique_ptr<VantorSlider> fader;
    std::unique_ptr<VantorKnob> knob;
    juce::TextButton muteButton { "btnMute" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainControlEditor)
};
