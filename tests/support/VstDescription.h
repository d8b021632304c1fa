#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kvtest
{

/** The description of the first plug-in in a VST2 file (an empty one when the file
    holds none), as the plug-in scanner would find it. */
inline juce::PluginDescription vstDescription (const juce::String& file)
{
    juce::VSTPluginFormat vst;
    juce::OwnedArray<juce::PluginDescription> found;
    vst.findAllTypesForFile (found, file);
    return found.isEmpty() ? juce::PluginDescription() : *found[0];
}

/** Writes the VST2 files' descriptions as the known plug-in list ("pluginList") of
    the options file, as if a scan had found them. */
inline void writeKnownPlugins (const juce::File& optionsFile, const juce::StringArray& files)
{
    juce::KnownPluginList list;
    for (auto& file : files)
        list.addType (vstDescription (file));
    optionsFile.getParentDirectory().createDirectory();
    juce::PropertiesFile::Options options;
    juce::PropertiesFile settings (optionsFile, options);
    settings.setValue ("pluginList", list.createXml().get());
    settings.saveIfNeeded();
}

} // namespace kvtest
