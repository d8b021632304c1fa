#pragma once

#include "script/vm/KVSRTBaseObject.h"

/*
    The run-time object behind the script type "ThresholdDetector": it tells when a
    value crosses a threshold in one direction. Used by the thread that runs the script.
*/
class ThresholdDetector : public KVSRTBaseObject
{
public:
    ThresholdDetector() = default;

    /** Sets the threshold, the starting value and the direction (upward when
        upDirection > 0). */
    void setup (double crossOver, double initialValue, int upDirection) noexcept
    {
        crossover = crossOver;
        lastValue = initialValue;
        this->upDirection = upDirection > 0;
    }

    /** True exactly when the value crossed the threshold in the set direction on this
        call: upward from below to at or above it, downward from above to at or below. */
    bool detect (double newValue) noexcept
    {
        const double previous = lastValue;
        lastValue = newValue;

        return upDirection ? (previous < crossover && newValue >= crossover)
                           : (previous > crossover && newValue <= crossover);
    }

    juce::String describe() const override
    {
        return "Crossover: " + juce::String (crossover, 1) + ",  Direction: " + (upDirection ? "Up" : "Down");
    }

    double crossover = 1.0;
    bool upDirection = true;
    double lastValue = 0.0;

    KV_DECLARE_POOLED_ALLOCATION (ThresholdDetector)

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThresholdDetector)
};
