#include "plugins/VantorPluginScanner.h"

#include "base/LifecycleTrace.h"

VantorPluginScanner::VantorPluginScanner()   { LifecycleTrace::created ("VantorPluginScanner"); }
VantorPluginScanner::~VantorPluginScanner()  { LifecycleTrace::deleted ("VantorPluginScanner"); }

bool VantorPluginScanner::findPluginTypesFor (juce::AudioPluginFormat& format,
                                              juce::OwnedArray<juce::PluginDescription>& result,
                                              const juce::String& fileOrIdentifier)
{
    format.findAllTypesForFile (result, fileOrIdentifier);
    return true;
}
