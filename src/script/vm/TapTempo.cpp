#include "script/vm/TapTempo.h"

#include <cmath>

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

    const double expected = intervals.empty() ? d : 60000.0 / tempo;
    const double deviation = std::abs (d - expected);
    const bool outlier = deviation > expected * sensitivity && deviation > minimumDeviation;

    if (d > 60000.0 / minimumTempo || outlier)
    {
        reset();
        lastTapTime = now;
        return;
    }

    intervals.push_back (d);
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
