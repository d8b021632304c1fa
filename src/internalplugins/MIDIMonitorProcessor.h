#pragma once

#include "internalplugins/InternalBlockProcessor.h"

#include <atomic>

class MIDIMonitorPanel;

/**
    The MIDI Monitor block: every MIDI message passes unchanged; while the block's editor
    is open, each one is also listed in the editor's MIDI monitor panel under the
    block's name. It has no audio and no parameters; its one setting, whether system
    exclusive rows show their byte positions, is saved in its state.

    State: PLUGINSTATE with "SHOWSYSEXINDICES" ("1" or "0").

    Threads: processBlock on the audio thread hands each message's bytes to the open
    panel (which neither allocates nor locks for it); the panel is attached and detached
    by the editor on the message thread under the block's processing lock, so the audio
    thread never sees a panel that is going. The setting is read and written on the
    message thread.
*/
class MIDIMonitorProcessor : public InternalBlockProcessor
{
public:
    MIDIMonitorProcessor();
    ~MIDIMonitorProcessor() override;

    bool isShowingSysexIndices() const noexcept       { return showSysexIndices; }
    void setShowingSysexIndices (bool show) noexcept  { showSysexIndices = show; }

    /** The editor's panel while it is open (null: nothing is listed). Message thread. */
    void attachPanel (MIDIMonitorPanel* panel);

    //==============================================================================
    const juce::String getName() const override   { return "MIDI Monitor"; }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;
    juce::AudioProcessorEditor* createEditor() override;

private:
    void writeState (juce::XmlElement& state) const override;
    void readState (const juce::XmlElement& state) override;

    const juce::String blockName { "MIDI Monitor" };
    bool showSysexIndices = false;
    std::atomic<MIDIMonitorPanel*> panel { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMonitorProcessor)
};
