#include "plugins/PluginManager.h"

#include "base/LifecycleTrace.h"

PluginManager::PluginManager (juce::AudioPluginFormatManager& f, juce::KnownPluginList& k,
                              const juce::File& crashFile, juce::PropertiesFile* options)
    : formats (f), knownPlugins (k), crashProtectionFile (crashFile), optionsFile (options)
{
    juce::ignoreUnused (formats, knownPlugins, optionsFile);
    LifecycleTrace::created ("PluginManager");
}

PluginManager::~PluginManager()
{
    LifecycleTrace::deleted ("PluginManager");
}
