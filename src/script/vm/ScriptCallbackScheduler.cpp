#include "script/vm/ScriptCallbackScheduler.h"

#include "app/LifecycleTrace.h"

ScriptCallbackScheduler::ScriptCallbackScheduler()
    : juce::Thread ("KVScriptRT")
{
    LifecycleTrace::created ("ScriptCallbackScheduler");
    startThread();
}

ScriptCallbackScheduler::~ScriptCallbackScheduler()
{
    signalThreadShouldExit();
    notify();
    stopThread (500);
    LifecycleTrace::deleted ("ScriptCallbackScheduler");
}

void ScriptCallbackScheduler::run()
{
    while (! threadShouldExit())
        wait (-1);
}
