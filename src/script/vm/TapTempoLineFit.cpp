/*
 * Fits tap number against time; intervals of 500, 500 ms give slope 0.002, hence 120 bpm.
 */
#include "script/vm/TapTempoLineFit.h"

void TapTempoLineFit::computeTempo()
{
    const auto n = (double) intervals.size();
    // One point would make the slope's denominator zero.
    if (intervals.size() < 2)
        return;

    double sx = 0.0, sy = 0.0, syy = 0.0, sxy = 0.0, y = 0.0;
    for (size_t k = 1; k <= intervals.size(); ++k)
    {
        y += intervals[k - 1];
        sx += (double) k;
        sy += y;
        syy += y * y;
        sxy += (double) k * y;
    }

    const double slope = (n * sxy - sx * sy) / (n * syy - sy * sy);
    tempo = 60000.0 * slope;
}
