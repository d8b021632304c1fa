#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class MIDIMonitorPanel;
class MIDIMonitorProcessor;

/**
    The editor of a MIDI Monitor block: the MIDI monitor panel, without the source
    column and without the global monitor's "MIDI Out" switch, resizable from the
    panel's own size up. The block's "SysEx indices" setting is shown each time the
    editor is laid out and kept when it closes.

    Threads: message thread.
*/
class MIDIMonitorProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit MIDIMonitorProcessorEditor (MIDIMonitorProcessor& block);
    ~MIDIMonitorProcessorEditor() override;

    MIDIMonitorPanel& getPanel() noexcept   { return *panel; }

    void resized() override;

private:
    MIDIMonitorProcessor& block;
    std::unique_ptr<MIDIMonitorPanel> panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMonitorProcessorEditor)
};
