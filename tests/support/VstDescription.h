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

} // namespace kvtest
