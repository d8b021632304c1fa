#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class AudioMixerProcessor;
class VantorKnob;
class VantorLabel;
class VantorMeter;
class VantorSlider;

/**
    One channel strip of the audio mixer's editor (106 x 400): the strip's number, an
    input-mode button (mono or stereo), two meters, a fader bound to the strip's volume,
    the strip's label, solo and mute buttons, a balance or pan knob bound to the strip's
    balance and the choice of output pair. Double-clicking the strip renames it.

    Threads: message thread.
*/
class AudioMixerChannelComponent : public juce::Component,
                                   private juce::Button::Listener,
                                   private juce::ComboBox::Listener
{
public:
    static constexpr int stripWidth = 106, stripHeight = 400;

    /** The strip number counts from 1. */
    AudioMixerChannelComponent (AudioMixerProcessor& block, int stripNumber);
    ~AudioMixerChannelComponent() override;

    /** Shows a parameter change of this strip (kind as in AudioMixerProcessor::Kind). */
    void showParameter (int kind, float value);

    /** Shows the block's levels of this strip. */
    void showLevels (float left, float right);

    /** Sets the strip's label in the block and here, and tells the application. */
    void renameTo (const juce::String& name);

    /** Shows a name set elsewhere (a script). */
    void showName (const juce::String& name);

    /** Switches the strip's input between mono and stereo, as its button does. */
    void toggleInputMode();

    /** Clicks solo as the performer does; exclusive clears every other solo first. */
    void clickSolo (bool exclusive);

    juce::TextButton& getSoloButton() noexcept     { return soloButton; }
    juce::TextButton& getMuteButton() noexcept     { return muteButton; }
    juce::ComboBox& getOutputChoice() noexcept     { return outputChoice; }
    juce::Label& getNumberLabel() noexcept         { return numberLabel; }
    VantorSlider& getFader() noexcept              { return *fader; }
    VantorKnob& getKnob() noexcept                 { return *knob; }
    VantorLabel& getNameLabel() noexcept           { return *nameLabel; }
    VantorMeter& getLeftMeter() noexcept           { return *leftMeter; }
    VantorMeter& getRightMeter() noexcept          { return *rightMeter; }
    bool showsMonoInput() const noexcept           { return mono; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void showInputMode (bool isMono);

    AudioMixerProcessor& block;
    const int strip;   // from 0
    bool mono = false;

    juce::Label numberLabel { "lblChannelNumber" };
    juce::TextButton soloButton { "btnSolo" }, muteButton { "btnMute" };
    juce::ComboBox outputChoice { "cbOutputSelection" };
    juce::ImageButton inputModeButton { "btnInputMode" };
    std::unique_ptr<VantorMeter> leftMeter, rightMeter;
    std::unique_ptr<VantorSlider> fader;
    std::unique_ptr<VantorKnob> knob;
    std::unique_ptr<VantorLabel> nameLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioMixerChannelComponent)
};
