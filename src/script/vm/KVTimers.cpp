#include "script/vm/KVTimers.h"

#include "app/LifecycleTrace.h"

KVTimers::KVTimers()   { LifecycleTrace::created ("KVTimers"); }

KVTimers::~KVTimers()  { LifecycleTrace::deleted ("KVTimers"); }

void KVTimers::timerCallback (int timerId)
{
    stopTimer (timerId);
}
