#pragma once

#include "script/vm/TapTempo.h"

/** A tap-tempo estimator: the tempo of a doubly smoothed series: an exponentially weighted mean of the
    intervals, smoothed once more (weights 2 / (window + 1) and 2 / (secondWindow + 1)). */
class TapTempoDEWMA : public TapTempo
{
public:
    int window = 3;
    int secondWindow = 3;

protected:
    void computeTempo() override;
};
