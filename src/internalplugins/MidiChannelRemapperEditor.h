#pragma once

#include "ui/KVColoredCheckbox.h"

#include <juce_audio_processors/juce_audio_processors.h>

class MidiChannelRemapperProcessor;

/**
    The editor of a MIDI Channel Constrainer block: the input channel (1 ... 16 or
    "OMNI"), the output channel (enabled while remapping), "Use a different output
    channel" and "Block all MIDI Traffic". Each control sets the block's parameter; the
    block posts updateControls after every change, so the editor follows widgets and
    variations too.

    Threads: message thread.
*/
class MidiChannelRemapperEditor : public juce::AudioProcessorEditor,
                                  private juce::Button::Listener,
                                  private juce::ComboBox::Listener
{
public:
    explicit MidiChannelRemapperEditor (MidiChannelRemapperProcessor& block);
    ~MidiChannelRemapperEditor() override;

    static constexpr int omniItemId = 1024;

    /** Shows the block's settings, sending no notifications. */
    void updateControls();

    juce::ComboBox& getInputChannelBox() noexcept    { return cbInputChannel; }
    juce::ComboBox& getOutputChannelBox() noexcept   { return cbOutputChannel; }
    juce::Label& getOutputChannelLabel() noexcept    { return lblOutputChannel; }
    juce::ToggleButton& getBlockToggle() noexcept    { return tbBlock; }
    juce::ToggleButton& getRemapToggle() noexcept    { return tbRemapChannel; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void setUpLabel (juce::Label&, const juce::String& text, juce::Justification);

    MidiChannelRemapperProcessor& block;
    juce::Image logo;
    juce::Label inputChannelLabel { "new label" }, lblOutputChannel { "lblOutputChannel" }, descriptionLabel { "new label" };
    KVColoredCheckbox tbBlock { "tbBlock" }, tbRemapChannel { "tbRemapChannel" };
    juce::ComboBox cbInputChannel { "cbInputChannel" }, cbOutputChannel { "cbOutputChannel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiChannelRemapperEditor)
};
