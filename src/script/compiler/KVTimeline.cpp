/*
 * Keeps events sorted by key, so a key past the last is appended without a search, and only an
 * earlier key costs a scan and perhaps a sort.
 */
#include "script/compiler/KVTimeline.h"

int KVTimeline::indexOf (int timeKey) const
{
    for (int i = 0; i < events.size(); ++i)
        if (events.getUnchecked (i)->time == timeKey)
            return i;

    return -1;
}

int KVTimeline::addEvent (const KVTimeEvent& event)
{
    // Actions are owned by one event only: the event passed in brings none along.
    jassert (event.actions.isEmpty());

    if (events.isEmpty() || events.getLast()->time < event.time)
    {
        events.add (new KVTimeEvent (event.time));
        return events.size() - 1;
    }

    if (const int existing = indexOf (event.time); existing >= 0)
        return existing;

    auto* copy = events.add (new KVTimeEvent (event.time));
    std::sort (events.begin(), events.end(), [] (const KVTimeEvent* a, const KVTimeEvent* b) { return a->time < b->time; });
    // Sorting moves the new event, so its index is found by address: adding 5 to keys 3 and 9
    // gives 1, and 9 shifts to 2.
    return events.indexOf (copy);
}
