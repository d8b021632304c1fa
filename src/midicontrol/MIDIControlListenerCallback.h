#pragma once

#include <juce_core/juce_core.h>

#include <map>

class MIDIControlListenerCallback;

/** A rackspace's MIDI-learn assignments: MIDI event identity text to the learned targets. */
using MidiAssignmentMap = std::map<juce::String, juce::Array<MIDIControlListenerCallback*>>;

/** The MIDI events a rackspace's widgets consume: device name to sorted event keys. */
using ConsumedMidiEventMap = std::map<juce::String, juce::SortedSet<int>>;

/**
    The interface of everything that can be MIDI-learned (widgets, global actions,
    song-part entries).

    This is the minimal form that the MIDI control subsystem will replace.
*/
class MIDIControlListenerCallback
{
public:
    virtual ~MIDIControlListenerCallback() = default;

    /** Re-assigns a target bound to a rig control alias to the event the current rig
        maps the alias to. */
    virtual void resolveRigAlias (MidiAssignmentMap&, ConsumedMidiEventMap&) {}
};
