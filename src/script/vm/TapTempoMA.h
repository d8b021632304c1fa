#pragma once

#include "script/vm/TapTempo.h"

/** A tap-tempo estimator: the tempo of the mean of the latest intervals (up to `window`). */
class TapTempoMA : public TapTempo
{
public:
    int window = 5;

protected:
    void computeTempo() override;
};
