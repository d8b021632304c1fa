#include "osc/OSCUtils.h"

#include "app/Globals.h"
#include "app/KorvaneNotificationSystem.h"
#include "app/LifecycleTrace.h"

OSCUtils::OSCUtils()
{
    LifecycleTrace::created ("OSCUtils");
    if (auto* bus = getGlobalsNotificationSystem())
        bus->subscribe ("MSG_RACK_SPACE_SWITCHED", this, [] {});
}

OSCUtils::~OSCUtils()
{
    if (auto* bus = getGlobalsNotificationSystem())
        bus->unsubscribeAll (this);
    LifecycleTrace::deleted ("OSCUtils");
}
