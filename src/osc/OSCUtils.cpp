#include "osc/OSCUtils.h"

#include "base/KorvaneNotificationSystem.h"
#include "base/LifecycleTrace.h"
#include "base/NotificationNames.h"

OSCUtils::OSCUtils()
{
    LifecycleTrace::created ("OSCUtils");
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
        bus->subscribe (NotificationNames::rackSpaceSwitched, this, [] {});
}

OSCUtils::~OSCUtils()
{
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
        bus->unsubscribeAll (this);
    LifecycleTrace::deleted ("OSCUtils");
}
