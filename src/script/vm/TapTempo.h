#pragma once

#include "script/vm/TapTempoDetector.h"

#include <memory>
#include <vector>

/**
    What every tap-tempo estimator shares: the series of intervals between taps and
    the rules that break a series off. An estimator only refines the tempo of a series
    (computeTempo).

    A tap starts the clock when it is the first of a series. Otherwise its interval d
    is compared with the expected one (d itself for the second tap of a series, else
    the interval of the current tempo): a tap deviating by more than the sensitivity's
    share of the expected interval and by more than 10 ms, or coming more than 1200 ms
    after the previous one (slower than 50 bpm), starts a new series and reports
    nothing. An accepted tap adds d, sets the tempo to the interval's and lets the
    estimator refine it, then reports it (onTempo: the gig's tempo, stored).

    Threads: message thread (see TapTempoDetector).
*/
class TapTempo : public TapTempoDetector
{
public:
    ~TapTempo() override = default;

    void tapAt (double timeMs) override;
    void reset() override;
    double setSensitivity (double sensitivity) override;
    double getSensitivity() const override   { return sensitivity; }

    /** The current estimate in beats per minute. */
    double getTempo() const noexcept                        { return tempo; }
    /** The accepted intervals of the current series in milliseconds, oldest first. */
    const std::vector<double>& getIntervals() const noexcept { return intervals; }

    /** The estimator of the "tapTempoAlgorithm" choice: 0 line fit, 1 point, 2 moving
        average, 3 second moving average, 4 EWMA, 5 double EWMA; none for another value. */
    static std::unique_ptr<TapTempo> create (int type);

    static constexpr double minimumSensitivity = 0.075;
    static constexpr double maximumSensitivity = 0.99;

protected:
    TapTempo (double minimumTempo = 50.0, double sensitivity = 0.15, double minimumDeviation = 10.0);

    /** Refines `tempo` from `intervals` (at least one). */
    virtual void computeTempo() = 0;

    std::vector<double> intervals;
    double tempo = 120.0;

private:
    double minimumTempo;
    double sensitivity;
    double minimumDeviation;
    double lastTapTime = -1.0;
};
