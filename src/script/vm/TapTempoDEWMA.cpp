/*
 * Smooths the intervals twice, both means starting at the first; windows of 3 turn 500, 540 ms
 * into 510 ms.
 */
#include "script/vm/TapTempoDEWMA.h"

void TapTempoDEWMA::computeTempo()
{
    const double alpha1 = 2.0 / (window + 1);
    const double alpha2 = 2.0 / (secondWindow + 1);
    double s1 = intervals.front(), s2 = s1;
    for (size_t i = 1; i < intervals.size(); ++i)
    {
        s1 = (1.0 - alpha1) * s1 + alpha1 * intervals[i];
        s2 = (1.0 - alpha2) * s2 + alpha2 * s1;
    }
    tempo = 60000.0 / s2;
}
