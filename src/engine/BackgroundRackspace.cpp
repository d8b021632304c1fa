#include "engine/BackgroundRackspace.h"

#include "app/LifecycleTrace.h"

BackgroundRackspace::BackgroundRackspace()
    : RackSpace ("Background", "/Background")
{
    LifecycleTrace::created ("BackgroundRackspace");
    drivesPlayHead = true;

    if (omniMidiInNodeId != 0)
        removePlugin (omniMidiInNodeId, true);

    omniMidiInNodeId = 0;
}

BackgroundRackspace::~BackgroundRackspace()
{
    LifecycleTrace::deleted ("BackgroundRackspace");
}
