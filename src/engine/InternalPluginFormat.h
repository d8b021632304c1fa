#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The plug-in format of the system's own blocks (format name "Internal").

    This is the minimal form that the gig and rackspace engine will replace: it offers
    no blocks yet.

    Threads: message thread.
*/
class InternalPluginFormat : public juce::AudioPluginFormat
{
public:
    InternalPluginFormat();
    ~InternalPluginFormat() override;

    /** Appends the descriptions of every internal block to the array. */
    void getAllTypes (juce::OwnedArray<juce::PluginDescription>& results);

    juce::String getName() const override   { return "Internal"; }
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
    bool fileMightContainThisPluginType (const juce::String&) override   { return false; }
    juce::String getNameOfPluginFromIdentifier (const juce::String& id) override   { return id; }
    bool pluginNeedsRescanning (const juce::PluginDescription&) override  { return false; }
    bool doesPluginStillExist (const juce::PluginDescription&) override   { return true; }
    bool canScanForPlugins() const override   { return false; }
    bool isTrivialToScan() const override     { return true; }
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override   { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override   { return {}; }

private:
    void createPluginInstance (const juce::PluginDescription&, double, int, PluginCreationCallback) override;
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override   { return false; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InternalPluginFormat)
};
