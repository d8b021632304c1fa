#pragma once

#include "engine/ConsumedEventTable.h"
#include "engine/MidiAssignmentTable.h"

/**
    Where MIDI learn looks for the assignment tables of the active rackspace and of the
    global rackspace. Every rackspace owns its two tables; the engine points MIDI learn
    at them when a rackspace becomes active (the global rackspace: when it is built)
    and away from them when it stops or goes. The MIDI control listener implements it.

    Threads: any; the implementation takes the MIDI-callback lock.
*/
class MidiAssignmentTables
{
public:
    virtual ~MidiAssignmentTables() = default;

    /** Points MIDI learn at the active rackspace's tables (both null: none). */
    virtual void setActiveRackspaceMaps (MidiAssignmentTable* assignments, ConsumedEventTable* consumedEvents) = 0;

    /** The active rackspace's assignment table, or null. */
    virtual MidiAssignmentTable* getActiveAssignments() const = 0;

    /** Points MIDI learn at the global rackspace's tables, which answer whatever
        rackspace is active (both null: none). */
    virtual void setGlobalRackspaceMaps (MidiAssignmentTable* assignments, ConsumedEventTable* consumedEvents) = 0;

    /** The global rackspace's assignment table, or null. */
    virtual MidiAssignmentTable* getGlobalAssignments() const = 0;
};
