#pragma once

#include "script/compiler/KVTimeEvent.h"

/** A time event at a bar and beat (its key is bar * 99 + beat). */
class KVBeat : public KVTimeEvent
{
public:
    KVBeat (int timeKey, int barNumber, int beatNumber) : KVTimeEvent (timeKey), bar (barNumber), beat (beatNumber) {}

    int bar, beat;
};
