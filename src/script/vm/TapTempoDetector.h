#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    The process-wide tap-tempo detector: every tap of the performer (a global MIDI
    action, the "/Tap" OSC command) goes to it; it measures the time between taps,
    drops series that are broken off, estimates the tempo and sets the gig's tempo
    after each accepted tap.

    setTapTempoAlgorithm chooses the estimator (0 line fit, 1 point, 2 moving average,
    3 pairwise moving average, 4 exponential, 5 double exponential); the application
    calls it at start-up with the option "tapTempoAlgorithm".

    The detector lives on the message thread: it is built, replaced, reset and tapped
    there only. A tap that arrives on another thread (a MIDI input) is stamped where it
    arrives and handed to the message thread (tapTempo), so a detector is never used
    while another thread replaces or deletes it, and the interval between taps is the
    time between their arrivals.

    The detector sits below the engine: the application tells it how to read and set
    the gig's tempo (getTempoAccess).
*/
class TapTempoDetector
{
public:
    virtual ~TapTempoDetector();

    /** Receives each estimated tempo in beats per minute (empty: nobody listens). */
    std::function<void (double)> onTempo;

    /** A tap now (the high-resolution millisecond counter). */
    void tap();

    /** A tap at that time of the high-resolution millisecond counter. */
    virtual void tapAt (double timeMs) = 0;

    /** Forgets the taps of the current series. */
    virtual void reset() = 0;

    /** Stores the sensitivity clamped to 0.075..0.99 and returns what was stored. */
    virtual double setSensitivity (double sensitivity) = 0;
    virtual double getSensitivity() const = 0;

    /** How the detectors reach the gig's tempo; set by the application. */
    struct TempoAccess
    {
        std::function<double()> get;
        std::function<void (double bpm)> set;
    };
    static TempoAccess& getTempoAccess();

    /** The gig's tempo through the access (120 while there is none). */
    static double getGigTempo();

protected:
    TapTempoDetector();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapTempoDetector)
};

/** The number of estimators (0..5). */
constexpr int numTapTempoAlgorithms = 6;

/** Replaces the process-wide detector by a new one of that estimator (0..5; any other
    value: the first, 0). The new detector is published atomically; the old one is
    deleted at the next replacement, not now, so whoever still holds it finishes
    safely. Message thread. */
void setTapTempoAlgorithm (int type);

/** The estimator of the process-wide detector (-1 while there is none). */
int getTapTempoAlgorithm() noexcept;

/** The process-wide detector, or null. Message thread. */
TapTempoDetector* getTapTempoDetector() noexcept;

/** Deletes the process-wide detector. Message thread. */
void deleteTapTempoDetector();

/** A tap from any thread: stamped now and given to the process-wide detector on the
    message thread (at once when called there). */
void tapTempo();

/** The same for a tap that arrived at a time of its own (milliseconds on
    juce::Time::getMillisecondCounterHiRes), such as a MIDI message's arrival: a tap
    handled late still counts from when it was played. */
void tapTempoAt (double timeMs);

/** Resets the process-wide detector, when there is one. Message thread. */
void resetTapTempo();
