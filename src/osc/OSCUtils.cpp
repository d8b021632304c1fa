#include "osc/OSCUtils.h"

#include "app/Globals.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/LifecycleTrace.h"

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
