#pragma once

#include "engine/InternalPlugin.h"

/**
    The base of the internal blocks: what they all answer the same way, in one place.
    A block has no resources to release, no tail, an editor and no script bindings, takes
    every bus layout, and accepts and produces MIDI as its description says; a block
    overrides only what differs. Its plug-in description is filled from its
    BlockDescription (describe), with the block's name as getName answers it.

    Threads: as InternalPlugin.
*/
class InternalBlockProcessor : public InternalPlugin
{
public:
    /** What a block's plug-in description says of it. */
    struct BlockDescription
    {
        const char* descriptiveName;
        const char* category;
        const char* identifier;        // the description's fileOrIdentifier
        int uniqueId;                  // also the deprecated id
        int numInputChannels;
        int numOutputChannels;
        bool acceptsMidi;
        bool producesMidi;
        bool isInstrument = false;
    };

    InternalBlockProcessor (const BusesProperties& ioLayouts, const BlockDescription& description);

    /** Fills every field of a description from the block's: the internal format, the
        manufacturer, version "1.0", no shared container, no file times. */
    static void describe (juce::PluginDescription& d, const juce::String& name, const BlockDescription& block);
    using InternalPlugin::describe;

    //==============================================================================
    void releaseResources() override {}
    using InternalPlugin::processBlock;
    double getTailLengthSeconds() const override   { return 0.0; }
    bool acceptsMidi() const override               { return blockDescription.acceptsMidi; }
    bool producesMidi() const override              { return blockDescription.producesMidi; }
    bool hasEditor() const override                 { return true; }
    void fillInPluginDescription (juce::PluginDescription& description) const override;
    void releaseScriptBindings() override {}
    bool isBusesLayoutSupported (const BusesLayout&) const override   { return true; }

protected:
    const BlockDescription blockDescription;
};
