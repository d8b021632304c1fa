#pragma once

#include "script/vm/TapTempo.h"

/** A tap-tempo estimator: the tempo of the mean interval over every pair of the latest tap times (up to
    `window` + 1 of them): each pair gives its distance divided by the taps between
    them. Nothing is refined before the third tap. */
class TapTempoMA2 : public TapTempo
{
public:
    int window = 5;

protected:
    void computeTempo() override;
};
