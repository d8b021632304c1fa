#pragma once

#include "base/AppProperties.h"
#include "engine/MidiAssignmentTables.h"

#include <juce_audio_basics/juce_audio_basics.h>

class MIDIControlListener;

/**
    Something the performer can assign a MIDI event to: a widget, a global action or a
    song-part shortcut. It keeps the learned event (the device it came from, its
    identity text, its message key and the message itself), the rig control alias the
    assignment follows, whether the target only acts on a full value (momentary) and
    whether the event also passes on to MIDI In blocks (thru).

    Assigning registers the callback in an assignment table of its MIDI control
    listener (the one it is made with) under its identity text; the listener then calls
    handleMidiControlValue whenever that event arrives. A callback made without a
    listener (used on its own) is entered only in the tables it is given.

    Threads: every assignment, thru change and clearing runs under the MIDI-callback
    lock (its listener's; re-entrant: MIDI learn assigns on the MIDI input thread, which
    holds it already), so dispatch on a MIDI input thread never sees a half-written
    assignment. A callback still registered when it is destroyed unregisters itself
    first, under the same lock.
*/
class MIDIControlListenerCallback
{
public:
    /** A callback of the listener (null: one used on its own, which only the tables
        given to assignMidiMessage know). The listener must outlive the callback. */
    explicit MIDIControlListenerCallback (MIDIControlListener* listener);
    virtual ~MIDIControlListenerCallback();

    /** The listener the callback registers with, or null. */
    MIDIControlListener* getListener() const noexcept   { return listener; }

    /** The assigned event arrived with this value (0..1). Called on MIDI input threads
        under the MIDI-callback lock. */
    virtual void handleMidiControlValue (float value) = 0;

    /** The name shown in assignment lists. */
    virtual juce::String getControlName() const = 0;

    /** Stores a new assignment and registers it: an identity text of
        "(not assigned yet)" is stored as the empty text (not assigned, not registered);
        when the identity text names a note on or note off after a device prefix, the
        stored message becomes that note event with velocity 64. Null tables mean the
        callback's default tables (MIDIControlListener::addListener). */
    virtual void assignMidiMessage (const juce::MidiMessage& message,
                                    const juce::String& identity,
                                    const juce::String& device,
                                    juce::uint64 aliasUid,
                                    MidiAssignmentTable* table,
                                    ConsumedEventTable* consumedTable,
                                    bool momentaryFlag);

    /** Called at the end of every alias resolution; nothing here. */
    virtual void refreshReflectOutputFromRig() {}

    /** Called when the alias resolves to a control of the current rig, with that
        control's mode (0 absolute .. 4 two's complement) and polarity (1: reversed);
        nothing here. */
    virtual void applyRigControlSettings (int /*controlMode*/, int /*polarity*/) {}

    /** Follows the application's current rig: a target bound to a rig control alias is
        re-assigned to the event the rig maps the alias to, or stops listening when the
        rig leaves the alias unmapped (the alias is dropped once it no longer exists); a
        target learned directly on an event that the rig knows as a control is bound to
        that control's alias. */
    virtual void resolveRigAlias (MidiAssignmentTable* table, ConsumedEventTable* consumedTable);

    /** True for a widget of the global rackspace: its default tables are the global
        rackspace's. */
    virtual bool isInGlobalRackspace() const   { return false; }

    /** The rackspace's consumed-event table of a widget placed in a rackspace (used by
        setThru), null for anything else. */
    virtual ConsumedEventTable* getOwnConsumedTable() const   { return nullptr; }

    /** The other callbacks of the same rackspace that share thru settings with this
        one (widgets); none here. */
    virtual juce::Array<MIDIControlListenerCallback*> getSiblingCallbacks() const   { return {}; }

    /** Assigns the empty event (F0 F7, no identity, no device, no alias, not momentary). */
    static void clearAssignment (MIDIControlListenerCallback& callback);

    /** Stores the momentary flag and announces the change. */
    void setMomentary (bool shouldBeMomentary);

    /** Sets whether the learned event also passes on to MIDI In blocks: the key leaves
        (thru) or enters (not thru) the rackspace's consumed-event table, and unless
        onlyThisOne the other callbacks learned to the same input and key follow. */
    void setThru (bool thru, bool onlyThisOne);

    /** The identity text, or the control alias's name while the target follows one
        (empty when that alias is gone). */
    juce::String getAssignmentText() const;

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
    friend class MIDIControlListener;

    MIDIControlListener* const listener;

    /** The listener's MIDI-callback lock; without a listener, one lock that every
        callback used on its own shares. */
    juce::CriticalSection& midiLock() const;

    // Where the callback is registered now (set by the listener under the MIDI lock).
    MidiAssignmentTable* registeredTable = nullptr;
    ConsumedEventTable* registeredConsumedTable = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIControlListenerCallback)
};

/** The message a stored message key stands for: the default F0 F7 for 0 or less;
    otherwise the key's status byte with as many bytes as the status says (the first
    data byte from the key, a second one 0). A note key comes back as a note off with
    velocity 0, a pitch-bend key as En 00 00. */
juce::MidiMessage makeMidiMessageFromKey (int key);
