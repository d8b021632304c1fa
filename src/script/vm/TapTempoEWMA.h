#pragma once

#include "script/vm/TapTempo.h"

/** A tap-tempo estimator: the tempo of an exponentially weighted mean of the whole series, weight
    2 / (`window` + 1) for each newer interval. */
class TapTempoEWMA : public TapTempo
{
public:
    int window = 5;

protected:
    void computeTempo() override;
};
