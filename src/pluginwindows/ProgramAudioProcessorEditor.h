#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    An editor that lists a processor's programs by name ("Unnamed" for a blank name),
    400 wide and as high as its rows (25 to 400 pixels).

    Threads: message thread.
*/
class ProgramAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit ProgramAudioProcessorEditor (juce::AudioProcessor& processor);
    ~ProgramAudioProcessorEditor() override;

    const juce::PropertyPanel& getPanel() const noexcept   { return panel; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::PropertyPanel panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramAudioProcessorEditor)
};
