#include "script/vm/TapTempo.h"

#include "base/LifecycleTrace.h"

namespace
{
std::atomic<TapTempoDetector*> detector { nullptr };
}

TapTempoDetector::TapTempoDetector (int a) : algorithm (a)  { LifecycleTrace::created ("TapTempoDetector"); }
TapTempoDetector::~TapTempoDetector()                        { LifecycleTrace::deleted ("TapTempoDetector"); }

void setTapTempoAlgorithm (int type)
{
    if (type < 0 || type > 4)
        return;
    delete detector.exchange (new TapTempoDetector (type));
}

TapTempoDetector* getTapTempoDetector() noexcept
{
    return detector.load();
}

void deleteTapTempoDetector()
{
    delete detector.exchange (nullptr);
}
