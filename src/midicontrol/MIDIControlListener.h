#pragma once

#include "engine/MidiAssignmentTables.h"
#include "midicontrol/MIDIControlListenerCallback.h"
#include "mididevice/MidiDeviceBackend.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

/**
    The global MIDI control listener: MIDI learn, the global actions and the dispatch
    of program changes. Globals embeds one; it listens to the Globals action
    broadcaster and, once the main window has registered it, to every MIDI input.

    This is the minimal form that the MIDI control subsystem will replace: it holds
    the learn targets of the 39 global actions (which keep their assignments but do
    nothing yet), keeps the pointers to the assignment tables of the active rackspace
    and ignores what it hears.

    Threads: MIDI input callbacks arrive on MIDI threads, action messages on the
    message thread. The table pointers change and are read under the MIDI-callback
    lock.
*/
class MIDIControlListener : public KVMidiInputCallback,
                            public juce::ActionListener,
                            public MidiAssignmentTables
{
public:
    MIDIControlListener();
    ~MIDIControlListener() override;

    /** The number of global actions. */
    static constexpr int numGlobalActions = 39;

    /** The learn target of a global action (0..38), or null when it has none. */
    MIDIControlListenerCallback* getGlobalActionTarget (int action) const;

    /** Points the listener at the active rackspace's tables (both null: none); takes
        the MIDI-callback lock. */
    void setActiveRackspaceMaps (MidiAssignmentMap* assignments, ConsumedMidiEventMap* consumedEvents) override;

    /** The active rackspace's assignment table, or null. Read under the MIDI lock. */
    MidiAssignmentMap* getActiveAssignments() const override;

    /** The active rackspace's consumed-event table, or null. Read under the MIDI lock. */
    ConsumedMidiEventMap* getActiveConsumedEvents() const;

    /** Points the listener at the global rackspace's tables, which answer whatever
        rackspace is active (both null: none); takes the MIDI-callback lock. */
    void setGlobalRackspaceMaps (MidiAssignmentMap* assignments, ConsumedMidiEventMap* consumedEvents) override;

    /** The global rackspace's assignment table, or null. Read under the MIDI lock. */
    MidiAssignmentMap* getGlobalAssignments() const override;

    /** Writes a global action's learned assignment to the options store (nothing for a
        number without a learn target), then saves. */
    void saveGlobalActionAssignment (AppProperties& store, int action) const;

    /** Saves every action, in the order of AppProperties::getGlobalActionOrder(). */
    void saveAllGlobalActionAssignments (AppProperties& store) const;

    /** Reads a global action's assignment from the options store into its learn target
        (nothing for a number without one). */
    void restoreGlobalActionAssignment (const AppProperties& store, int action);

    void handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message) override;
    void actionListenerCallback (const juce::String& message) override;

    /** The learn target of one global action. */
    class GlobalMIDIListener : public MIDIControlListenerCallback
    {
    public:
        explicit GlobalMIDIListener (int actionNumber);

        void handleMidiControlValue (float) override {}
        juce::String getControlName() const override;

        const int action;
    };

private:
    juce::OwnedArray<GlobalMIDIListener> globalActions;
    MidiAssignmentMap* activeAssignments = nullptr;
    ConsumedMidiEventMap* activeConsumedEvents = nullptr;
    MidiAssignmentMap* globalAssignments = nullptr;
    ConsumedMidiEventMap* globalConsumedEvents = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIControlListener)
};
