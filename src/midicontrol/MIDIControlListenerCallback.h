#pragma once

#include "base/AppProperties.h"
#include "engine/MidiAssignmentTables.h"

#include <juce_audio_basics/juce_audio_basics.h>

/**
    Something the performer can assign a MIDI event to: a widget, a global action or a
    song-part entry. It keeps the learned event (the device it came from, its identity
    text, its message key and the message itself), the rig control alias the
    assignment follows, and whether the target only acts on a full value (momentary).

    This is the minimal form that the MIDI control subsystem will replace: the
    assignment fields and the storing part of assignMidiMessage. Registration in the
    listener's assignment tables and rig alias resolution come with that subsystem.

    Threads: assignments are made on the message thread.
*/
class MIDIControlListenerCallback
{
public:
    MIDIControlListenerCallback();
    virtual ~MIDIControlListenerCallback();

    /** The assigned event arrived with this value (0..1). */
    virtual void handleMidiControlValue (float value) = 0;

    /** The name shown in assignment lists. */
    virtual juce::String getControlName() const = 0;

    /** Stores a new assignment. An identity text of "(not assigned yet)" is stored as
        the empty text (not assigned); when the identity text names a note on or note
        off, the stored message becomes that note event on the message's channel with
        the note of its first data byte and velocity 64. The tables may be null. */
    virtual void assignMidiMessage (const juce::MidiMessage& message,
                                    const juce::String& identity,
                                    const juce::String& device,
                                    juce::uint64 aliasUid,
                                    MidiAssignmentMap* table,
                                    ConsumedMidiEventMap* consumedTable,
                                    bool momentaryFlag);

    /** Re-assigns a target bound to a rig control alias to the event the current rig
        maps the alias to (the tables may be null). */
    virtual void resolveRigAlias (MidiAssignmentMap* table, ConsumedMidiEventMap* consumedTable);

    /** Assigns the empty event (F0 F7, no identity, no device, no alias). */
    static void clearAssignment (MIDIControlListenerCallback& callback);

    /** True while an event is assigned. */
    bool isAssigned() const noexcept   { return midiSource.isNotEmpty(); }

    /** The learned assignment in the form the options store keeps a global action's. */
    GlobalActionMidiAssignment getStoredAssignment() const;

    /** Learns an assignment read from the options store. */
    void assignStoredAssignment (const GlobalActionMidiAssignment& assignment);

    juce::String midiDevice;        ///< the input the event was learned from
    int midiData = 0;               ///< the message key of the learned message
    juce::MidiMessage learnedMessage { 0xf0, 0xf7 };   ///< the learned message
    juce::String midiSource;        ///< the event identity text; empty: not assigned
    juce::uint64 rigId = 0;         ///< the rig control alias followed, 0 for none
    bool isGlobal = false;          ///< a global action rather than a widget
    bool momentary = false;         ///< acts only on the value 1.0
    bool midiThru = false;          ///< the event is also passed on to MIDI In blocks

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIControlListenerCallback)
};
