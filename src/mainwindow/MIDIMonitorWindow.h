#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    The "Global MIDI Monitor" window, owned by Globals and hidden until shown.

    This is the minimal form that the main window subsystem will replace: the
    monitoring switch and a queue of monitored messages.

    Threads: addMidiMessage from any thread (it queues under its own lock); the rest
    on the message thread.
*/
class MIDIMonitorWindow : public juce::DocumentWindow
{
public:
    MIDIMonitorWindow();
    ~MIDIMonitorWindow() override;

    /** True while the monitor lists messages. */
    std::atomic<bool> monitoring { false };

    /** Queues a message with the name of its source. */
    void addMidiMessage (const juce::String& source, const juce::MidiMessage& message);

    /** The number of messages queued so far. */
    int getNumQueuedMessages() const;

    /** A copy of the queued messages with their sources. */
    juce::Array<std::pair<juce::String, juce::MidiMessage>> getQueuedMessages() const;

    void closeButtonPressed() override   { setVisible (false); }

private:
    mutable juce::CriticalSection queueLock;
    juce::Array<std::pair<juce::String, juce::MidiMessage>> queue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMonitorWindow)
};
