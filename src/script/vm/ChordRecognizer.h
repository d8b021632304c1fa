#pragma once

#include "script/vm/KVSRTBaseObject.h"

/*
    The run-time object behind the script type "ChordRecognizer": the table of chord definitions that names the chord of a set of held notes.

    This is the minimal form that the note-tracking objects replace: it exists, so
    that scripts can declare the type and the object factory can create it, and it
    takes its storage from a pool of its own. Used by the thread that runs the script.
*/
class ChordRecognizer : public KVSRTBaseObject
{
public:
    ChordRecognizer() = default;

    KV_DECLARE_POOLED_ALLOCATION (ChordRecognizer)

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordRecognizer)
};
