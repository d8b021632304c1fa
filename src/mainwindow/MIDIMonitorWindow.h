#pragma once

#include "ui/MIDIMonitorPanel.h"
#include "midicontrol/MidiMonitorSink.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/**
    The "Global MIDI Monitor" window: the MIDI monitor panel in a window of its own.
    Globals creates it hidden at start-up and deletes it at shut-down; the main window's
    command shows it.

    While it is visible, isMonitoring is true and the producers (the MIDI control
    listener for every enabled input, the MIDI senders with "MIDI Out" on) add their
    messages. Each showing starts with an empty list; the close button clears the list
    and hides the window without deleting it.

    The window's place is kept under "midiWindowPos" (whenever it moves or is resized
    while visible, normal and not full screen, and at every hide) and the panel's
    "SysEx indices" switch under "midiDisplaySysexIndices"; both are restored at every
    show, and saved again at shut-down even while hidden.

    Threads: isMonitoring is written on the message thread and read by MIDI input and
    sending threads without a lock; addMidiMessage from any thread (the panel queues
    the message without allocating or locking); everything else on the message thread.
*/
class MIDIMonitorWindow : public juce::DocumentWindow,
                          public MidiMonitorSink
{
public:
    MIDIMonitorWindow();
    ~MIDIMonitorWindow() override;

    /** True while the window is visible. */
    std::atomic<bool> isMonitoring { false };

    /** Lists a message with the name of its source ("source >" when it went out).
        Any thread. */
    void addMidiMessage (const juce::String& source, const juce::MidiMessage& message, bool outgoing = false);

    /** The number of messages listed now. */
    int getNumQueuedMessages() const;

    /** A copy of the listed messages with their sources. */
    juce::Array<std::pair<juce::String, juce::MidiMessage>> getQueuedMessages() const;

    /** The MIDI control listener's monitor: the same as isMonitoring and addMidiMessage. */
    bool isMonitoringMidi() const noexcept override   { return isMonitoring.load(); }
    void addMonitoredMidi (const juce::String& source, const juce::MidiMessage& message) override
    {
        addMidiMessage (source, message);
    }

    MIDIMonitorPanel& getPanel() noexcept   { return *panel; }

    /** Saves "midiWindowPos" and "midiDisplaySysexIndices". */
    void saveState();

    /** Restores the window's place from "midiWindowPos" (an empty or unreadable text
        changes nothing) and the "SysEx indices" switch from "midiDisplaySysexIndices". */
    void restoreState();

    /** The size limits for a usable screen area inside the frame: at least 300 x 400,
        at most that area less 64 each way (0 where it is 64 or less), never below the
        minimum. */
    static juce::Rectangle<int> getMaximumSizeFor (juce::Rectangle<int> areaInsideFrame);

    static constexpr int minimumWidth = 300, minimumHeight = 400;

    void visibilityChanged() override;
    void resized() override;
    void moved() override;
    void closeButtonPressed() override;
    void activeWindowStatusChanged() override;

private:
    void rememberPlace();

    MIDIMonitorPanel* panel = nullptr;   // owned as the content

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMonitorWindow)
};
