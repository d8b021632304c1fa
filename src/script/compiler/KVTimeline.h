#pragma once

#include "script/compiler/KVTimeEvent.h"

/**
    The timeline of an On Timeline callback while it is compiled: events at time keys
    (bar * 99 + beat), at most one per key, in ascending order of their keys. The
    compiler uses it to find repeated positions and to list the positions in order.
    Compiling thread.
*/
class KVTimeline
{
public:
    KVTimeline() = default;
    ~KVTimeline() = default;

    /** The index of the event with the given event's key, adding an event with that key
        (and no actions) when there is none; the caller keeps the event it passed and
        adds actions to the timeline's event through the index. */
    int addEvent (const KVTimeEvent& event);

    /** The index of the event with the key, -1 when there is none. */
    int indexOf (int timeKey) const;

    juce::OwnedArray<KVTimeEvent> events;

private:
    JUCE_DECLARE_NON_COPYABLE (KVTimeline)
};
