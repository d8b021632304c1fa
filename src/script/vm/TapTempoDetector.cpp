#include "script/vm/TapTempoDetector.h"

#include "base/LifecycleTrace.h"
#include "script/vm/TapTempo.h"

#include <juce_events/juce_events.h>

namespace
{
std::atomic<TapTempoDetector*> detector { nullptr };
std::atomic<int> algorithm { -1 };

void tapAt (double timeMs)
{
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
    std::unique_ptr<TapTempoDetector> replacement = TapTempo::create (type);
    if (replacement == nullptr)
        return;

    algorithm = type;
    delete detector.exchange (replacement.release());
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
}

void tapTempo()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();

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
