#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The plug-in manager: the window that lists the known plug-ins and scans for new
    ones, owned by Globals.

    This is the minimal form that the plug-in management subsystem will replace: it
    keeps what it was built with and shows nothing.

    Threads: message thread.
*/
class PluginManager
{
public:
    PluginManager (juce::AudioPluginFormatManager& formats, juce::KnownPluginList& knownPlugins,
                   const juce::File& crashProtectionFile, juce::PropertiesFile* optionsFile);
    ~PluginManager();

    /** The file that lists plug-ins that crashed while being scanned. */
    const juce::File& getCrashProtectionFile() const noexcept   { return crashProtectionFile; }

private:
    juce::AudioPluginFormatManager& formats;
    juce::KnownPluginList& knownPlugins;
    juce::File crashProtectionFile;
    juce::PropertiesFile* optionsFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginManager)
};
