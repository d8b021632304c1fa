#include "engine/InternalPluginFormat.h"

#include "app/LifecycleTrace.h"

InternalPluginFormat::InternalPluginFormat()   { LifecycleTrace::created ("InternalPluginFormat"); }
InternalPluginFormat::~InternalPluginFormat()  { LifecycleTrace::deleted ("InternalPluginFormat"); }

void InternalPluginFormat::getAllTypes (juce::OwnedArray<juce::PluginDescription>&) {}

void InternalPluginFormat::createPluginInstance (const juce::PluginDescription&, double, int, PluginCreationCallback callback)
{
    callback (nullptr, "No internal block of that kind");
}
