#include "script/host/GigScript.h"

#include "app/Globals.h"
#include "app/KorvaneNotificationSystem.h"
#include "app/LifecycleTrace.h"

GigScript::GigScript()
{
    LifecycleTrace::created ("GigScript");
}

GigScript::~GigScript()
{
    if (auto* bus = getGlobalsNotificationSystem())
        bus->unsubscribeAll (this);
    LifecycleTrace::deleted ("GigScript");
}

bool GigScript::compile()
{
    ++numCompiles;
    return true;
}
