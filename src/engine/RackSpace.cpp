#include "engine/RackSpace.h"

#include "app/Globals.h"
#include "app/KorvaneNotificationSystem.h"
#include "app/LifecycleTrace.h"

RackSpace::RackSpace (const juce::String& rackspaceName)
    : name (rackspaceName),
      bus (std::make_unique<KorvaneNotificationSystem> ("Rackspace:" + rackspaceName))
{
    LifecycleTrace::created ("RackSpace");
}

RackSpace::~RackSpace()
{
    if (active)
        deactivate (true, false);

    // Recorded undo steps may point into this rackspace.
    if (auto* broadcaster = Globals::getActionBroadcasterIfExists())
        broadcaster->sendActionMessage ("MSG_UNDO_UNSUPPORTED");

    bus.reset();
    LifecycleTrace::deleted ("RackSpace");
}

void RackSpace::activate (bool)
{
    active = true;
    if (auto* broadcaster = Globals::getActionBroadcasterIfExists())
        broadcaster->addActionListener (bus.get());
}

void RackSpace::deactivate (bool, bool)
{
    active = false;
    if (auto* broadcaster = Globals::getActionBroadcasterIfExists())
        broadcaster->removeActionListener (bus.get());
}
