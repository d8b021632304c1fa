#pragma once

#include "script/vm/KVSRTBaseObject.h"
#include "script/vm/MidiEventTracker.h"

#include <juce_audio_basics/juce_audio_basics.h>

/*
    The run-time object behind the script type "AutoSustainer": it plays every key the
    performer presses and lets it sound after the key is released, until the first key
    of the next chord goes down (or the script stops it): then everything it sustained
    is released before the new note sounds. Note-offs of the keys are never passed on.

    Two variants exist: one for rackspace scripts (RackspaceAutoSustainer), which plays
    into a MIDI In block of the rackspace, and one bound to the scriptlet block that owns
    the script (ScriptletAutoSustainer); other owners get none.

    Used by the thread that runs the script.
*/
class AutoSustainer : public KVSRTBaseObject
{
public:
    /** Handles a note message (status 0x80..0x9f; any other message is ignored). */
    void processMidiMessage (const juce::MidiMessage& message);

    /** Releases every sustained note (nothing without somewhere to send them). */
    virtual void releaseSustained() = 0;

    /** Sends a note message on. */
    virtual void play (const juce::MidiMessage& message) = 0;

    MidiEventTracker keysDown;      ///< the keys the performer holds
    MidiEventTracker sustained;     ///< the notes started and not yet released

    /** The channel (1-16) of the last note message processed; 0 before the first. */
    int channel = 0;
};
