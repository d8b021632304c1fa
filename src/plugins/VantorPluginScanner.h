#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The scanner the known plug-in list uses: it probes each plug-in file.

    This is the minimal form that the plug-in management subsystem will replace with
    scanning in a separate process under a time limit; for now it asks the format
    directly, in this process.

    Threads: the scanning thread.
*/
class VantorPluginScanner : public juce::KnownPluginList::CustomScanner
{
public:
    VantorPluginScanner();
    ~VantorPluginScanner() override;

    bool findPluginTypesFor (juce::AudioPluginFormat& format,
                             juce::OwnedArray<juce::PluginDescription>& result,
                             const juce::String& fileOrIdentifier) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorPluginScanner)
};
