/*
 * Keeps a thread asleep from construction until the destructor ends it.
 */
#include "internalplugins/MarkerActionRegistry.h"

#include "base/LifecycleTrace.h"

MarkerActionRegistry::MarkerActionRegistry()
{
    LifecycleTrace::created ("MarkerActionRegistry");
    scheduler.startThread();
}

MarkerActionRegistry::~MarkerActionRegistry()
{
    // The exit flag is set before the wake-up, so run finds it when its endless wait returns.
    scheduler.signalThreadShouldExit();
    scheduler.notify();
    scheduler.stopThread (1000);
    LifecycleTrace::deleted ("MarkerActionRegistry");
}

void MarkerActionRegistry::ActionScheduler::run()
{
    while (! threadShouldExit())
        wait (-1);
}
