/*
 * Turns tap times into a tempo. Each accepted interval joins the series, the subclass's
 * computeTempo refines the estimate, and onTempo passes it on. A tap that breaks the series
 * reports nothing.
 */
#include "script/vm/TapTempo.h"

#include "script/vm/TapTempoDEWMA.h"
#include "script/vm/TapTempoEWMA.h"
#include "script/vm/TapTempoLineFit.h"
#include "script/vm/TapTempoMA.h"
#include "script/vm/TapTempoMA2.h"
#include "script/vm/TapTempoPoint.h"

#include <cmath>

std::unique_ptr<TapTempo> TapTempo::create (int type)
{
    switch (type)
    {
        case 0:  return std::make_unique<TapTempoLineFit>();
        case 1:  return std::make_unique<TapTempoPoint>();
        case 2:  return std::make_unique<TapTempoMA>();
        case 3:  return std::make_unique<TapTempoMA2>();
        case 4:  return std::make_unique<TapTempoEWMA>();
        case 5:  return std::make_unique<TapTempoDEWMA>();
        default: return {};
    }
}

TapTempo::TapTempo (double minimum, double sensitivityToUse, double deviation)
    : minimumTempo (minimum),
      sensitivity (juce::jlimit (minimumSensitivity, maximumSensitivity, sensitivityToUse)),
      minimumDeviation (deviation)
{
    tempo = (double) (float) getGigTempo();
    onTempo = [] (double bpm)
    {
        if (auto& set = getTempoAccess().set)
            set (bpm);
    };
}

void TapTempo::tapAt (double now)
{
    if (lastTapTime < 0.0)
    {
        lastTapTime = now;
        return;
    }

    const double d = now - lastTapTime;
    lastTapTime = now;

    // The second tap has nothing to be measured against, so its deviation is 0 and only the
    // longest allowed interval can reject it.
    const double expected = intervals.empty() ? d : 60000.0 / tempo;
    const double deviation = std::abs (d - expected);
    // At 120 bpm and sensitivity 0.15 the expected 500 ms allows 75 ms: 560 is accepted, 580
    // breaks the series.
    const bool outlier = deviation > expected * sensitivity && deviation > minimumDeviation;

    if (d > 60000.0 / minimumTempo || outlier)
    {
        reset();
        // Restored after reset() cleared it, so the rejected tap opens the next series.
        lastTapTime = now;
        return;
    }

    intervals.push_back (d);
    // Set before computeTempo(), because some estimators return early and leave this value
    // standing.
    tempo = 60000.0 / d;
    computeTempo();

    if (onTempo)
        onTempo (tempo);
}

void TapTempo::reset()
{
    lastTapTime = -1.0;
    std::vector<double>().swap (intervals);
    tempo = (double) (float) getGigTempo();
}

double TapTempo::setSensitivity (double x)
{
    sensitivity = juce::jlimit (minimumSensitivity, maximumSensitivity, x);
    return sensitivity;
}
