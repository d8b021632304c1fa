#pragma once

#include "engine/InternalPlugin.h"
#include "engine/InternalPluginRegistry.h"
#include "engine/MidiDeviceBlock.h"
#include "midi/IndexedBlockParameter.h"
#include "midi/MidiOutSendQueue.h"
#include "midi/TargetedMidiMessage.h"
#include "mididevice/MidiDeviceBackend.h"

#include <atomic>
#include <functional>
#include <memory>

/**
    The MIDI Out block: sends the MIDI routed to it to one MIDI output device (or, as
    "MIDI Out (OSC)", keeps the OSC destination it would send to). On the way it applies
    a key split, a transposition and, when asked, moves every channel message to one
    channel. When its rackspace is about to activate it sends a bank select, a program
    change and a list of extra messages; when the rackspace deactivates it can send
    reset messages (all notes off and friends, on its channel or all sixteen), once per
    activation. Its 128 controller parameters send a control change whenever they are
    set, so widgets bound to them drive an outside device.

    136 parameters: 0 channel, 1 lowest note, 2 highest note, 3 transpose, 4..131
    controllers 0..127, 132 force channel, 133 program change, 134 pass incoming program
    changes, 135 reset on switch.

    Sending: nothing here waits for an output. Every message goes through the block's
    MidiOutSendQueue (the audio thread's part of it allocates nothing and takes no
    lock), in order: to an output that takes messages on the audio thread (a JACK MIDI
    port) straight away, each at its sample of the block; to the others through the
    sender thread. The output is looked up by name
    through the outputLookup set at start-up and held by a shared pointer, so an output
    that disappears (hot-plug) stays valid for a send under way; when the device comes
    back, outputDeviceAvailable picks the new one up. While a gig loads, parameter
    changes, activation messages and resets send nothing.

    Threads: processBlock on the audio thread; setParameter on any thread; activation
    hooks on the switching thread; the rest on the message thread.
*/
class MIDIMessageSender : public InternalPlugin,
                          public MidiDeviceBlock
{
public:
    static constexpr const char* baseName = InternalPluginRegistry::midiOutBaseName;
    static constexpr int numParameters = 136;
    static constexpr int firstControllerParameter = 4;
    enum ParameterIndex
    {
        channelParameter = 0, minNoteParameter = 1, maxNoteParameter = 2, transposeParameter = 3,
        forceChannelParameter = 132, programChangeParameter = 133, passThroughProgramChangeParameter = 134,
        resetOnSwitchParameter = 135
    };

    /** How a block finds the open output of a device name (null when none). Set once at
        start-up by the application; empty: no block has an output. */
    using OutputLookup = std::function<std::shared_ptr<KVMidiOutput> (const juce::String& deviceName)>;
    static void setOutputLookup (OutputLookup lookup);

    /** How an OSC block's messages leave: the message as OSC (one int32 per byte) at the
        address, to the host and port. Called on the block's sender thread, never on the
        audio thread; false when it could not be handed on. Set once at start-up. */
    using OSCMidiSender = std::function<bool (const juce::MidiMessage&, const juce::String& address,
                                              const juce::String& host, int port)>;
    static void setOSCMidiSender (OSCMidiSender sender);

    /** Finds a named OSC target's address and port (false: no such target). Set once at
        start-up; empty: no target is known. Message thread. */
    using OSCTargetLookup = std::function<bool (const juce::String& name, juce::String& address, int& port)>;
    static void setOSCTargetLookup (OSCTargetLookup lookup);

    /** The named target's address and port through the lookup set at start-up. */
    static bool lookUpOSCTarget (const juce::String& name, juce::String& address, int& port);

    /** The open output of a device name through the lookup (null when none). */
    static std::shared_ptr<KVMidiOutput> findOutput (const juce::String& deviceName);

    explicit MIDIMessageSender (const juce::String& deviceName);
    ~MIDIMessageSender() override;

    const juce::String& getMidiOutputDevice() const noexcept   { return deviceName; }

    /** True for the OSC variant (device name exactly "OSC"). */
    bool isOSCBlock() const noexcept   { return isOSC; }

    /** Looks the device's output up again (none for an unknown device). An OSC block's
        output is its OSC destination while the address and host are valid. */
    void openOutputDevice();

    /** The queue the block sends through (tests wait on it). */
    MidiOutSendQueue& getSendQueue() noexcept   { return sendQueue; }

    //==============================================================================
    // Settings (message thread)
    int channelNumber = 1;           ///< 1..16
    int minNote = 0, maxNote = 127;
    int transpose = 0;               ///< -50..+50
    bool mapAllToChannel = true;
    bool resetOnSwitch = true;
    bool passThruIncomingPC = false;
    int programChangeValue = 0;
    bool sendPC = false, sendBank = false;
    int pcToSend = 0, bankMSB = 0, bankLSB = 0;
    juce::String instrumentFileName, instrumentPatchName;
    juce::Array<TargetedMidiMessage> extraMessages;

    juce::String oscIPAddress { "127.0.0.1" };
    int oscPort = 9002;
    juce::String oscAddress { "/MidiOut/Midi" };
    juce::String oscTargetName;
    bool oscOutputValid = true;

    const juce::String& getOSCAddress() const noexcept   { return oscAddress; }
    void setOSCAddress (const juce::String& address);
    void setOSCHostAndPort (const juce::String& ip, int port);
    /** Follows the named target (its host and port, when it is defined). */
    void setOSCTargetName (const juce::String& name);
    /** Takes host and port from the target named oscTargetName again; an unknown name
        changes nothing. */
    void refreshOSCTarget();

    /** Looks the target up again and shows it in the open editor. */
    void oscTargetsChanged() override   { refreshOSCTarget(); postEditorRefresh(); }

    int getControllerValue (int controller) const noexcept   { return juce::isPositiveAndBelow (controller, 128) ? ccValues[controller] : 0; }

    //==============================================================================
    // Parameters by index
    float getParameter (int index) const;
    void setParameter (int index, float value);
    juce::String getParameterName (int index) const;
    juce::String getParameterText (int index) const;

    /** The note name of the split parameters' text ("C3" for 60, flats). */
    static juce::String noteName (int note);

    //==============================================================================
    // Sending
    /** The bank select and program change of the activation, when set. */
    void sendProgramAndBankSelect();

    /** The extra messages, to this block's output (the target names are not used). */
    void sendExtraMessages (const juce::Array<TargetedMidiMessage>& messages);

    /** Sends one message to the block's output (nothing while a gig loads). */
    void sendMidiMessage (const juce::MidiMessage& message);

    /** A device block: sendMidiMessage; an OSC block: the message to its OSC
        destination when the settings are valid. */
    void sendToDestination (const juce::MidiMessage& message);

    /** True when the block has an output to send to. */
    bool canSend() const noexcept   { return sendQueue.hasOutput(); }

    /** True when any MIDI Out block sent since the last call, which forgets it: the main
        window's timer looks and lights the MIDI-out lamp. A block only raises a flag
        when it sends (on the audio thread too: no post, no lock); any thread. */
    static bool takeSentSinceLastLook() noexcept;

    //==============================================================================
    // The block as the rackspace reaches it
    bool isMidiInputBlock() const override   { return false; }
    juce::String getMidiDeviceName() const override   { return deviceName; }
    void setMidiDeviceName (const juce::String& newDeviceName) override;
    void panic (bool) override   { reset(); }
    void outputDeviceUnavailable (const juce::String& unavailableDevice) override;
    /** The device of that name is listed again: the block sends to its new output. */
    void outputDeviceAvailable (const juce::String& availableDevice) override;

    void rackspaceAboutToActivate() override;
    bool resetBlockState (bool holdover) override;
    bool registerOSCHandlers (const juce::String&) override   { return false; }
    bool supportsUserPresets() override                      { return true; }

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;
    void reset() override;
    double getTailLengthSeconds() const override   { return 0.0; }
    bool acceptsMidi() const override               { return true; }
    bool producesMidi() const override              { return false; }
    bool hasEditor() const override                 { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    const juce::String getInputChannelName (int) const override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void fillInPluginDescription (juce::PluginDescription& description) const override;
    void releaseScriptBindings() override {}

    /** Posts a refresh of the block's editor, when it is open, to the message thread
        (once, however often it is asked before the refresh runs; never from the audio
        thread). The refresh finds the block through a weak reference: a block deleted
        before it runs is simply not refreshed. */
    void postEditorRefresh();
    void midiDeviceChanged() override   { postEditorRefresh(); }

    /** The keys the editor's keyboard shows held. Message thread. */
    juce::MidiKeyboardState keyboardState;

    /** True until the reset of a deactivation; set again by the next activation. */
    bool isArmedForReset() const noexcept   { return armedForReset.load(); }

private:
    juce::String deviceName;
    juce::String displayName { baseName };
    bool isOSC = false;
    int ccValues[128] {};
    std::atomic<bool> armedForReset { true };
    std::atomic<bool> editorRefreshPosted { false };
    MidiOutSendQueue sendQueue;

    IndexedBlockParameter::Access parameterAccess;

    void storeParameter (int index, float value);
    void queue (const juce::MidiMessage& message);
    bool sendingAllowed() const;
    int channelByte() const noexcept   { return juce::jlimit (0, 15, channelNumber - 1); }
    void updateOSCValidity();

    JUCE_DECLARE_WEAK_REFERENCEABLE (MIDIMessageSender)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMessageSender)
};
