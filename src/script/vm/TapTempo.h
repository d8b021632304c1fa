#pragma once

#include <juce_core/juce_core.h>

/**
    The process-wide tap-tempo detector.

    This is the minimal form that the script virtual machine will replace with the
    estimators chosen by the option "tapTempoAlgorithm".

    Threads: message thread.
*/
class TapTempoDetector
{
public:
    explicit TapTempoDetector (int algorithm);
    virtual ~TapTempoDetector();

    int getAlgorithm() const noexcept   { return algorithm; }

private:
    int algorithm;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapTempoDetector)
};

/** Replaces the process-wide detector by one of that type (0..4; other values change nothing). */
void setTapTempoAlgorithm (int type);

/** The process-wide detector, or null. */
TapTempoDetector* getTapTempoDetector() noexcept;

/** Deletes the process-wide detector. */
void deleteTapTempoDetector();
