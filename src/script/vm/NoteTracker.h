#pragma once

#include "script/vm/KVSRTBaseObject.h"

/*
    The run-time object behind the script type "NoteTracker": the held notes of a script: a per-note counter that scripts update with note messages and use to release what they started.

    This is the minimal form that the note-tracking objects replace: it exists, so
    that scripts can declare the type and the object factory can create it, and it
    takes its storage from a pool of its own. Used by the thread that runs the script.
*/
class NoteTracker : public KVSRTBaseObject
{
public:
    NoteTracker() = default;

    KV_DECLARE_POOLED_ALLOCATION (NoteTracker)

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteTracker)
};
