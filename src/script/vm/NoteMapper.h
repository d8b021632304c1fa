#pragma once

#include "script/vm/KVSRTBaseObject.h"

/*
    The run-time object behind the script type "NoteMapper": a map from each input note (0-127) to a list of output notes, identity at first.

    This is the minimal form that the note-tracking objects replace: it exists, so
    that scripts can declare the type and the object factory can create it, and it
    takes its storage from a pool of its own. Used by the thread that runs the script.
*/
class NoteMapper : public KVSRTBaseObject
{
public:
    NoteMapper() = default;

    KV_DECLARE_POOLED_ALLOCATION (NoteMapper)

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteMapper)
};
