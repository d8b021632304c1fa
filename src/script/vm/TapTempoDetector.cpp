#include "script/vm/TapTempoDetector.h"

#include "base/LifecycleTrace.h"
#include "script/vm/TapTempoDEWMA.h"
#include "script/vm/TapTempoEWMA.h"
#include "script/vm/TapTempoLineFit.h"
#include "script/vm/TapTempoMA.h"
#include "script/vm/TapTempoMA2.h"
#include "script/vm/TapTempoPoint.h"

#include <juce_events/juce_events.h>

namespace
{
std::atomic<TapTempoDetector*> detector { nullptr };
std::atomic<int> algorithm { -1 };

std::unique_ptr<TapTempoDetector> makeDetector (int type)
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
    auto replacement = makeDetector (type);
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
