#pragma once

#include "script/vm/TapTempo.h"

/** A tap-tempo estimator: the tempo of the latest interval alone. */
class TapTempoPoint : public TapTempo
{
protected:
    void computeTempo() override;
};
