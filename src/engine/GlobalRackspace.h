#pragma once

#include "engine/AudioCallbackHub.h"
#include "engine/InternalPlugin.h"
#include "engine/RackSpace.h"

#include <array>

class PanelWidget;

/**
    The global rackspace: one extra rackspace that runs beside whichever rackspace is
    active. It is always active and processed last in every device callback (its
    player is registered second), and it exchanges audio with the ordinary rackspaces
    through the inter-rackspace blocks. It holds exactly one "From Rackspaces" block
    (the sum of what the active rackspaces sent in this callback) and one "To
    Rackspaces" block (what it hands back, heard by the rackspaces one block later),
    has no MIDI In block, one panel, and its MIDI assignments answer whatever
    rackspace is active.

    The gig manager owns the single instance.

    Threads: message thread, like every rackspace; the blocks' processing runs on the
    audio thread.
*/
class GlobalRackspace : public RackSpace
{
public:
    //==============================================================================
    /**
        The four kinds of inter-rackspace block, one class:

        | name                    | side      | sends | uid      |
        |-------------------------|-----------|-------|----------|
        | "To Global Rackspace"   | rackspace | yes   | 10104242 |
        | "From Global Rackspace" | rackspace | no    | 1010970  |
        | "To Rackspaces"         | global    | yes   | 1010970  |
        | "From Rackspaces"       | global    | no    | 10104242 |

        A sender has P stereo input buses, a receiver P stereo output buses; P is the
        process-wide pair count, the same for every block in the process.

        Two process-wide buffers of 2P channels carry the audio inside the device
        callback without a lock: the rackspaces' senders add into the to-global buffer,
        the global rackspace (run last) copies it out and clears it; the global
        rackspace's sender writes the to-rackspaces buffer at the end of a callback and
        the rackspaces' receivers read it in the next one. The buffers are replaced
        only under the audio-callback lock, and no block reads or writes past their
        channels or samples.

        Rackspace-side blocks follow their rackspace's fades and expose 256 global
        parameters, each bound to a widget of the global rackspace.

        Threads: processBlock on the audio thread; everything else on the message
        thread. The registry of rackspace-side blocks has its own lock.
    */
    class LocalGlobalInterAudioMIDIProcessor : public InternalPlugin
    {
    public:
        /** A block of the given kind. pairs <= 0 asks for the count in force; while
            other blocks exist the count in force is used whatever is asked. */
        LocalGlobalInterAudioMIDIProcessor (int pairs, bool isRackspaceSide, bool isSender);
        ~LocalGlobalInterAudioMIDIProcessor() override;

        bool isSender() const noexcept          { return sender; }
        bool isRackspaceSide() const noexcept   { return rackspaceSide; }

        /** The stereo pairs of this block. */
        int getNumPairs() const noexcept        { return pairNames.size(); }

        /** The current follow gain (1 after construction, 0 after deactivation). */
        float getFollowGain() const noexcept    { return followGain; }

        //==============================================================================
        const juce::String getName() const override;
        const juce::String getInputChannelName (int channelIndex) const override;
        const juce::String getOutputChannelName (int channelIndex) const override;
        bool isBusesLayoutSupported (const BusesLayout& layout) const override;
        void prepareToPlay (double sampleRate, int blockSize) override;
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
        using InternalPlugin::processBlock;
        double getTailLengthSeconds() const override   { return 0.0; }
        bool acceptsMidi() const override              { return false; }
        bool producesMidi() const override             { return false; }
        bool hasEditor() const override                { return true; }
        juce::AudioProcessorEditor* createEditor() override;
        int getNumPrograms() override                  { return 1; }
        int getCurrentProgram() override               { return 0; }
        void setCurrentProgram (int) override          {}
        const juce::String getProgramName (int) override   { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
        void fillInPluginDescription (juce::PluginDescription& description) const override;
        void releaseScriptBindings() override {}

        /** A rackspace-side block's audio follows the rackspace's fade. */
        bool mayRestWhenFaded() const noexcept override   { return true; }

        /** A rackspace-side block joins its owner's list in the registry. */
        void setOwningRackSpace (InternalBlockOwner* owner) override;

        /** The next activation ramps up from silence. */
        void rackspaceDeactivated() override;

        //==============================================================================
        // The global parameters of rackspace-side blocks

        /** The value of global parameter n: its widget's value, 0 without one. */
        float getGlobalParameter (int n) const;

        /** The name: "<not assigned>" without a widget, else its caption, else the name
            of the parameter it is bound to, else "<no name>". */
        juce::String getGlobalParameterName (int n) const;

        /** The text: empty without a widget, else the bound parameter's text, else the
            widget's value in decimal. */
        juce::String getGlobalParameterText (int n) const;

        //==============================================================================
        // Process-wide state

        /** The name of each kind. */
        static juce::String getKindName (bool isRackspaceSide, bool isSender);

        /** The uid of each kind ("To" shares its uid with the "From" at the other end). */
        static int getKindUid (bool isRackspaceSide, bool isSender);

        /** Replaces both shared buffers (2 x pairs channels, the device's block size or
            256 without a device, cleared) under the audio-callback lock. pairs is kept
            within 1..maxPairs. */
        static void allocateInterRackspaceBuffers (EngineContext& context, int pairs);

        /** The pair count of the shared buffers, 2 while they do not exist. */
        static int getPairCountInForce();

        /** The number of samples the shared buffers hold, 0 while they do not exist. */
        static int getSharedBufferSize();

        /** The number of blocks of this class in the process. */
        static int getNumBlocks();

        /** What the global rackspace's two blocks do to the shared buffers when they
            are not wired: the sum sent to it is dropped, and it hands back silence.
            Audio thread, under the audio-callback lock. */
        static void clearSharedBuffers() noexcept;

        /** The rest flags of the global rackspace's player on the callback hub: while it
            rests (the hub does not call it, so nobody would take the sum), the senders
            send nothing. Null: none. Message thread; the flags stay valid until they are
            cleared (clearGlobalRestFlags, by the rackspace that set them). */
        static void setGlobalRestFlags (const AudioCallbackHub::RestFlags* flags) noexcept;
        static void clearGlobalRestFlags (const AudioCallbackHub::RestFlags* flags) noexcept;

        /** The rackspace-side blocks of a rackspace, from the registry. */
        static juce::Array<LocalGlobalInterAudioMIDIProcessor*> getBlocksOf (const RackSpace* rackspace);

        /** Binds a widget of the global rackspace to global parameter n (null unbinds);
            nothing for n outside 0..255. */
        static void assignWidgetToGlobalParameter (PanelWidget* widget, int n);

        /** The widget bound to global parameter n, or null. */
        static PanelWidget* getGlobalParameterWidget (int n);

        /** The global parameter number of a widget, -1 when it has none. */
        static int getGlobalParameterNumber (const PanelWidget* widget);

        static constexpr int maxPairs = 32;                 ///< the editor offers up to 64 channels
        static constexpr int numGlobalParameters = 256;
        static constexpr int bufferSizeWithoutDevice = 256;

    private:
        class GlobalParameter;

        static BusesProperties makeBuses (int pairs, bool isSender);
        void applyFollowGain (juce::AudioBuffer<float>& buffer, int numSamples, float fadeFactor) noexcept;

        const bool sender, rackspaceSide;
        juce::StringArray pairNames;
        float followGain = 1.0f;
        float rampStep = 0.1f;
        RackSpace* registeredOwner = nullptr;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LocalGlobalInterAudioMIDIProcessor)
    };

    /** The editor of an inter-rackspace block: what the block does and the channel
        count of every inter-rackspace block in the gig. */
    class LocalGlobalInterAudioMIDIProcessorEditor;

    //==============================================================================
    /** Builds the global rackspace with its two inter-rackspace blocks (pairs -1: the
        count in force) and hands its MIDI assignments to the MIDI control listener as
        the global ones. */
    explicit GlobalRackspace (EngineContext& context, int pairs = -1);
    ~GlobalRackspace() override;

    bool isGlobalOrBackgroundRackspace() const override   { return true; }
    void applyActivationSetting (bool) override {}
    void closePluginWindowsOnDeactivate() override {}
    void reopenPluginWindowsOnActivate() override {}

    /** Inter-rackspace blocks are made for the pair count in force and kept to one of
        each global kind; rackspace-side blocks stored here are dropped. Other blocks
        are restored as in every rackspace. */
    bool restoreProcessorFromXml (const juce::XmlElement& element, bool placeholders, bool newIds,
                                  const std::function<void (const juce::String&)>& progress) override;

    /** Removes rackspace-side inter-rackspace blocks and creates a missing "From
        Rackspaces" or "To Rackspaces" block. Run after every restore. */
    void ensureInterRackspaceBlocks();

    /** True while the graph holds only its fixed blocks (audio in and out, "From
        Rackspaces", "To Rackspaces") and no wire: it would only make silence. */
    bool wouldPlayOnlySilence() const noexcept override   { return onlyFixedBlocksUnwired.load (std::memory_order_relaxed); }

    /** Clears the shared buffers as the unwired fixed blocks would; the player then
        rests on the callback hub (it is not called, and the rackspaces' senders send
        nothing meanwhile) until the graph changes. */
    void playSilentBlock (int numSamples) noexcept override;
    void graphTopologyChanged() override;

    /** Looks "$variation", "$tempochanged" and "$rackspace" up in the compiled
        script. */
    void resolveOwnerCallbacks() override;

    /** Forgets the "$variation", "$tempochanged" and "$rackspace" callbacks. */
    void clearOwnerCallbacks() override;

    /** Queues the "$rackspace" callback with the old and new rackspace index (nothing
        without one); the address is parked while it is queued. */
    void runRackspaceChangedCallback (int oldIndex, int newIndex);

    /** The node of the global-side block of a kind, 0 when there is none. */
    juce::uint32 getInterRackspaceNodeId (bool isSender) const;

    /** Code address of the script's "$rackspace" callback, -1 when it has none. */
    KVScriptManager::CallbackSlot rackspaceCallback;

private:
    juce::uint32 addGlobalSideBlock (bool isSender, int pairs, juce::uint32 nodeId);

    std::atomic<bool> onlyFixedBlocksUnwired { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalRackspace)
};
