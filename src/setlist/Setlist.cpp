#include "setlist/Setlist.h"

#include "base/LifecycleTrace.h"

Setlist::Setlist (const juce::String& n, int f) : name (n), flags (f)  { LifecycleTrace::created ("Setlist"); }
Setlist::~Setlist()                                                    { LifecycleTrace::deleted ("Setlist"); }
