/*
 * Derives the tempo from the newest interval: 500 ms gives 120.
 */
#include "script/vm/TapTempoPoint.h"

void TapTempoPoint::computeTempo()
{
    tempo = 60000.0 / intervals.back();
}
