/*
 * Weights newer intervals more: window 5 gives alpha 1/3, so 500, 530 ms average 510.
 */
#include "script/vm/TapTempoEWMA.h"

void TapTempoEWMA::computeTempo()
{
    const double alpha = 2.0 / (window + 1);
    double s = intervals.front();
    for (size_t i = 1; i < intervals.size(); ++i)
        s = (1.0 - alpha) * s + alpha * intervals[i];
    tempo = 60000.0 / s;
}
