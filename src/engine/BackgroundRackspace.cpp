#include "engine/BackgroundRackspace.h"

#include "app/LifecycleTrace.h"

BackgroundRackspace::BackgroundRackspace() : RackSpace ("Background")  { LifecycleTrace::created ("BackgroundRackspace"); }
BackgroundRackspace::~BackgroundRackspace()                            { LifecycleTrace::deleted ("BackgroundRackspace"); }
