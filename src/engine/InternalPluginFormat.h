#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class EngineContext;

/**
    The plug-in format "Internal": the system's own blocks seen as plug-ins of one more
    format. It holds one description per kind of internal block (built once, from a
    temporary instance of each kind), lists them for the block menus (with one MIDI In
    and one MIDI Out entry per MIDI device) and creates a block from a description,
    by name, or for the two inter-rackspace kinds by identifier.

    Threads: message thread.
*/
class InternalPluginFormat : public juce::AudioPluginFormat
{
public:
    /** The number of descriptions (table rows). */
    static constexpr int numDescriptions = 27;

    /** The message given when a description matches no kind. */
    static constexpr const char* creationError = "Error creating internal plugin.";

    InternalPluginFormat();
    ~InternalPluginFormat() override;

    /** A new block of a kind (a table row, InternalPluginRegistry::Kind), not prepared:
        the inter-rackspace blocks made here, the others by the registry; null when the
        kind cannot be made. device: the MIDI device of a MIDI In or Out block. */
    static std::unique_ptr<juce::AudioPluginInstance> createBlockOfKind (int kind, const juce::String& device = {});

    /** The description of a table row, null outside 0..26. */
    const juce::PluginDescription* getDescription (int index) const;

    /** Replaces the contents of results with the block menu's entries: one MIDI In and one
        MIDI Out entry per device the engine's device layer lists, without the ports the
        performer excluded, MIDI inputs named by the current rig's alias. */
    void getAllTypes (juce::OwnedArray<juce::PluginDescription>& results, const EngineContext& context);

    /** The MIDI ports a block menu offers. */
    struct MidiPorts
    {
        juce::StringArray inputs, shownInputs;   ///< input devices and the names shown for them
        juce::StringArray outputs;
    };

    /** Creates the block for a description (null when it matches no kind); the block is
        prepared with the given rate and block size. */
    std::unique_ptr<juce::AudioPluginInstance> createInternalBlock (const juce::PluginDescription& description,
                                                                    double sampleRate, int blockSize) const;

    //==============================================================================
    juce::String getName() const override   { return "Internal"; }
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
    bool fileMightContainThisPluginType (const juce::String&) override   { return true; }
    juce::String getNameOfPluginFromIdentifier (const juce::String& identifier) override   { return identifier; }
    bool pluginNeedsRescanning (const juce::PluginDescription&) override  { return false; }
    bool doesPluginStillExist (const juce::PluginDescription&) override   { return true; }
    bool canScanForPlugins() const override   { return false; }
    bool isTrivialToScan() const override     { return true; }
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override   { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override   { return {}; }
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override   { return false; }

protected:
    void createPluginInstance (const juce::PluginDescription&, double initialSampleRate, int initialBufferSize,
                               PluginCreationCallback) override;

private:
    juce::PluginDescription descriptions[numDescriptions];

    void listTypes (juce::OwnedArray<juce::PluginDescription>& results, const MidiPorts& ports);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InternalPluginFormat)
};
