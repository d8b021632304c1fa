#pragma once

#include "script/vm/TapTempo.h"

/** A tap-tempo estimator: the tempo of the least-squares line through the tap times of the series (taps
    per millisecond against time). Nothing is refined before the third tap. */
class TapTempoLineFit : public TapTempo
{
protected:
    void computeTempo() override;
};
