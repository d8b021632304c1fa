#pragma once

#include "script/vm/KVSRTBaseObject.h"

/*
    The run-time object behind the script type "MultiChannelNoteTracker": the held notes of a script on all sixteen MIDI channels.

    This is the minimal form that the note-tracking objects replace: it exists, so
    that scripts can declare the type and the object factory can create it, and it
    takes its storage from a pool of its own. Used by the thread that runs the script.
*/
class MultiChannelNoteTracker : public KVSRTBaseObject
{
public:
    MultiChannelNoteTracker() = default;

    KV_DECLARE_POOLED_ALLOCATION (MultiChannelNoteTracker)

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiChannelNoteTracker)
};
