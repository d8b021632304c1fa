#include "engine/GlobalRackspace.h"

#include "app/LifecycleTrace.h"

GlobalRackspace::GlobalRackspace (int i) : RackSpace ("Global"), index (i)  { LifecycleTrace::created ("GlobalRackspace"); }
GlobalRackspace::~GlobalRackspace()                                        { LifecycleTrace::deleted ("GlobalRackspace"); }
