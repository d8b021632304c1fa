/*
 * Owns the process-wide tap detector and routes taps to it. Taps from other threads are queued to
 * the message thread with their original time. Replacing the detector retires the previous one
 * instead of deleting it at once.
 */
#include "script/vm/TapTempoDetector.h"

#include "base/LifecycleTrace.h"
#include "script/vm/TapTempo.h"

#include <juce_events/juce_events.h>

namespace
{
std::atomic<TapTempoDetector*> detector { nullptr };
std::atomic<int> algorithm { -1 };

// The detector replaced last: kept until the next replacement (or the end), so that a
// caller still holding it from getTapTempoDetector never meets a deleted object.
std::unique_ptr<TapTempoDetector> retired;

void tapAt (double timeMs)
{
    // The detector is looked up when the tap runs, not when it was queued; with none present the
    // tap is dropped.
    if (auto* d = detector.load())
        d->tapAt (timeMs);
}
} // namespace

TapTempoDetector::TapTempoDetector()    { LifecycleTrace::created ("TapTempoDetector"); }
TapTempoDetector::~TapTempoDetector()   { LifecycleTrace::deleted ("TapTempoDetector"); }

void TapTempoDetector::tap()
{
    tapAt (juce::Time::getMillisecondCounterHiRes());
}

TapTempoDetector::TempoAccess& TapTempoDetector::getTempoAccess()
{
    static TempoAccess access;
    return access;
}

double TapTempoDetector::getGigTempo()
{
    auto& get = getTempoAccess().get;
    return get ? get() : 120.0;
}

void setTapTempoAlgorithm (int type)
{
    if (! juce::isPositiveAndBelow (type, numTapTempoAlgorithms))
        type = 0;

    std::unique_ptr<TapTempoDetector> replacement = TapTempo::create (type);
    jassert (replacement != nullptr);

    // Stored before the exchange, so whoever sees the first detector also sees its type.
    algorithm = type;
    // After choosing types 0, 1 and 2 in turn, the third call deletes detector 0 and retires
    // detector 1.
    retired.reset (detector.exchange (replacement.release()));
}

int getTapTempoAlgorithm() noexcept
{
    return detector.load() != nullptr ? algorithm.load() : -1;
}

TapTempoDetector* getTapTempoDetector() noexcept
{
    return detector.load();
}

void deleteTapTempoDetector()
{
    delete detector.exchange (nullptr);
    retired.reset();
}

void tapTempo()
{
    tapTempoAt (juce::Time::getMillisecondCounterHiRes());
}

void tapTempoAt (double now)
{
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();

    // Capturing now by value keeps queueing delay out of the measured interval.
    if (messages != nullptr && messages->isThisTheMessageThread())
        tapAt (now);
    else
        juce::MessageManager::callAsync ([now] { tapAt (now); });
}

void resetTapTempo()
{
    if (auto* d = detector.load())
        d->reset();
}
