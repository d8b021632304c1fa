#pragma once

#include "engine/InternalPlugin.h"

/**
    The base of the internal blocks: what they all answer the same way, in one place.
    A block has no resources to release, no tail, an editor and no script bindings, takes
    every bus layout, and accepts and produces MIDI as its description says; a block
    overrides only what differs. Its plug-in description is filled from its
    BlockDescription (describe), with the block's name as getName answers it.

    What differs from block to block only as a value is given once as its BlockTraits:
    the element its state is saved as (the block fills and reads it in writeState and
    readState), the two behaviour flags and the names of its MIDI pins. prepareToPlay
    keeps the block's layout and takes the rate and block size, all that a block
    without buffers of its own needs.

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

    /** What a block answers of itself beyond its description; every field may be left out. */
    struct BlockTraits
    {
        const char* stateTag = nullptr;        // the saved state's element (null: the block saves its own state)
        bool mayRestWhenFaded = false;
        bool takesItsCallbackLock = true;
        const char* midiInputName = nullptr;   // every input's name (null: the channel's own)
        const char* midiOutputName = nullptr;  // every output's name (null: the channel's own)
    };

    InternalBlockProcessor (const BusesProperties& ioLayouts, const BlockDescription& description);
    InternalBlockProcessor (const BusesProperties& ioLayouts, const BlockDescription& description,
                            const BlockTraits& traits);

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
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;

    /** The state is the element named by the traits' stateTag, filled by writeState. */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /** Hands an element of the traits' stateTag (in any case) to readState; an unreadable
        state or another element changes nothing. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Called by the block's editor when it opens (this) and closes (null); message thread. */
    void setOpenEditor (juce::AudioProcessorEditor* editor);

    /** The editor while one is open (message thread). */
    juce::AudioProcessorEditor* getOpenEditor() const   { return openEditor.getComponent(); }

    bool mayRestWhenFaded() const noexcept override       { return blockTraits.mayRestWhenFaded; }
    bool takesItsCallbackLock() const noexcept override   { return blockTraits.takesItsCallbackLock; }
    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;

protected:
    /** Writes the block's values into its state element (default: none). */
    virtual void writeState (juce::XmlElement& state) const;

    /** Restores the block from a state element of its tag (default: nothing to restore). */
    virtual void readState (const juce::XmlElement& state);

    /** While an editor is open, hands it as an Editor to update: at once on the message
        thread, from any other thread (MIDI, OSC, a script) posted there, where the update
        finds the editor again if one is still open. Block is the block's own class, which
        is weak-referenceable; update is copied into the posted call. */
    template <typename Editor, typename Block, typename Update>
    void updateOpenEditor (Block& block, Update update)
    {
        if (! editorOpen.load())
            return;

        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            if (auto* e = dynamic_cast<Editor*> (getOpenEditor()))
                update (*e);
            return;
        }

        juce::WeakReference<Block> self (&block);
        juce::MessageManager::callAsync ([self, this, update]
        {
            if (self.get() != nullptr)   // this is alive while the block is
                if (auto* e = dynamic_cast<Editor*> (getOpenEditor()))
                    update (*e);
        });
    }

    /** While an editor is open, posts update to the message thread, always, where it gets
        the block's active editor as an Editor if there is still one. */
    template <typename Editor, typename Block, typename Update>
    void postToActiveEditor (Block& block, Update update)
    {
        if (! editorOpen.load())
            return;

        juce::WeakReference<Block> self (&block);
        juce::MessageManager::callAsync ([self, update]
        {
            if (auto* b = self.get())
                if (auto* e = dynamic_cast<Editor*> (b->getActiveEditor()))
                    update (*e);
        });
    }

    const BlockDescription blockDescription;
    const BlockTraits blockTraits;

private:
    // The open editor is read and written on the message thread only; other threads
    // see whether one is open and post their updates with a weak reference to the block.
    juce::Component::SafePointer<juce::AudioProcessorEditor> openEditor;
    std::atomic<bool> editorOpen { false };
};
