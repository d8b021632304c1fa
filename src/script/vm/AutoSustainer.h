#pragma once

#include "script/vm/KVSRTBaseObject.h"
#include <juce_audio_basics/juce_audio_basics.h>

/*
    The run-time object behind the script type "AutoSustainer": it sustains notes
    automatically and releases them later. Two variants exist: one for rackspace
    scripts (RackspaceAutoSustainer) and one bound to the scriptlet block that owns the
    script (ScriptletAutoSustainer); other owners get none.

    This is the minimal form that the note-tracking objects replace. Used by the thread
    that runs the script.
*/
class AutoSustainer : public KVSRTBaseObject
{
public:
    /** Releases every sustained note. */
    virtual void releaseSustained() {}

    /** Plays a note message through the sustainer. */
    virtual void play (const juce::MidiMessage& message)     { juce::ignoreUnused (message); }

    /** The channel (1-16) of the last note message processed; 0 before the first. */
    int channel = 0;
};
