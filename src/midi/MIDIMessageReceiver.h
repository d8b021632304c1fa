#pragma once

#include "engine/InternalPlugin.h"
#include "engine/InternalPluginRegistry.h"
#include "engine/MidiDeviceBlock.h"
#include "midi/IndexedBlockParameter.h"
#include "midi/MidiMessagePriorityQueue.h"
#include "midi/MyMidiMessageCollector.h"
#include "midi/ObjectWithMIDIProcessCapability.h"
#include "midicontrol/MIDINoteTrackerCallback.h"
#include "midicontrol/MIDINoteTrackerListener.h"
#include "scripthost/KVMidiEventBlockingManager.h"
#include "scripthost/MidiEventScriptCallbackSystem.h"

#include <array>
#include <atomic>
#include <memory>
#include <optional>

#include <juce_osc/juce_osc.h>

class EngineContext;
class KVAudioDeviceManager;
class MIDIControlListener;

class KVVisualScaleEditor;

/**
    The MIDI In block: brings the MIDI of one input device ("OMNI": every input,
    "OSC": OSC input only) into a rackspace graph. On the way its collector maps and
    rechannelises the sixteen channels, limits notes to a key range, mirrors the
    keyboard, transposes, reshapes velocities through a curve, blocks kinds of events,
    plays in mono modes and tracks held notes per source device, so that a rackspace
    switched away while keys are down keeps them sounding until they are released
    there. It also makes MIDI itself: 128 sticky note parameters, controller, pitch
    bend, aftertouch and program-change parameters, and scheduled messages.

    310 parameters (see getParameterName): 0..15 channel map, 16/17 key range, 18
    transpose, 19 stop all notes, 20/21 sticky channel and velocity, 22..149 sticky
    notes, 150..154 velocity range and mode, 155 PC, 156..283 CC0..CC127, 284 pitch
    bend, 285 aftertouch, 286/287 mono modes, 288..298 blocking flags, 299..304
    followers, 305 ignore global transpose, 306/307 transpose steps, 308 invert
    keyboard, 309 stop after channel change.

    A bypass lets the block's next processing block deliver what waits (the releases
    the bypass's reset queued); from then on the block gives nothing, and a timer of the
    message thread, which runs only while a bypass is on its way, suspends it (the audio
    thread never suspends it, posts nothing and takes no lock for it). A block that is
    not played within 100 ms is suspended all the same.

    Threads: the input path on MIDI input threads, the OSC thread, the message thread
    and (merge input) the audio thread (see MyMidiMessageCollector for its locks);
    settings are atomics any thread may read; parameter changes from any thread;
    processBlock on the audio thread; the rest on the message thread or the thread
    that switches rackspaces.
*/
class MIDIMessageReceiver : public InternalPlugin,
                            public MIDINoteTrackerListener,
                            public ObjectWithMIDIProcessCapability,
                            public KVMidiEventBlockingManager,
                            public MidiDeviceBlock,
                            private juce::AsyncUpdater,
                            private juce::Timer
{
public:
    static constexpr const char* baseName = InternalPluginRegistry::midiInBaseName;
    static constexpr int numParameters = 310;
    static constexpr int stateVersion = 2;

    enum ParameterIndex
    {
        firstChannelParameter = 0, minNoteParameter = 16, maxNoteParameter = 17, transposeParameter = 18,
        stopAllNotesParameter = 19, stickyChannelParameter = 20, stickyVelocityParameter = 21,
        firstNoteParameter = 22, minVelocityParameter = 150, maxVelocityParameter = 151,
        minScaledVelocityParameter = 152, maxScaledVelocityParameter = 153, outputVelocityModeParameter = 154,
        programChangeParameter = 155, firstControllerParameter = 156, pitchbendParameter = 284,
        aftertouchParameter = 285, monoLowestParameter = 286, monoHighestParameter = 287,
        blockNoteOnParameter = 288, blockSysexParameter = 298, noteFollowParameter = 299,
        noteFollowValueParameter = 300, velocityFollowParameter = 301, velocityFollowValueParameter = 302,
        releaseFollowParameter = 303, releaseFollowValueParameter = 304, ignoreGlobalTransposeParameter = 305,
        transposeUpParameter = 306, transposeDownParameter = 307, invertKeyboardParameter = 308,
        stopAfterChannelChangeParameter = 309
    };

    /** A block of the device. contextOutsideRackspace: the engine context whose devices
        and MIDI control listener a block used outside any rackspace works with (null:
        none; inside a rackspace its context counts). */
    explicit MIDIMessageReceiver (const juce::String& deviceName, EngineContext* contextOutsideRackspace = nullptr);
    ~MIDIMessageReceiver() override;

    //==============================================================================
    // Parameters
    float getParameter (int index) const;
    void setParameter (int index, float value);
    juce::String getParameterName (int index) const;
    juce::String getParameterText (int index) const;

    /** A note's name with its octave, flats ("C3" for 60, "C-2" for 0). */
    static juce::String noteName (int note);

    //==============================================================================
    // Settings the collector reads (any thread)
    std::array<std::atomic<int>, 16> channelMap;    ///< output channel 1..16, 0 = off
    std::atomic<int> minNote { 0 }, maxNote { 127 }, transpose { 0 };
    std::atomic<int> minVelocity { 1 }, maxVelocity { 127 }, minScaledVelocity { 1 }, maxScaledVelocity { 127 };
    std::atomic<bool> constrainVelocity { false };
    std::atomic<bool> monoLowestOnly { false }, monoHighestOnly { false };
    std::atomic<bool> noteFollow { false }, velocityFollow { false }, releaseFollow { false };
    std::atomic<int> noteFollowValue { 0 }, velocityFollowValue { 0 }, releaseFollowValue { 0 };
    std::atomic<bool> invertKeyboard { false }, stopAfterChannelChange { true }, ignoreGlobalTranspose { false };

    /** The velocity curve's output for a note-on velocity (the velocity itself when the
        curve has no point for it). */
    double mapVelocity (int velocity) const noexcept;
    KVVisualScaleEditor& getVelocityCurve() noexcept   { return *velocityCurve; }

    /** Spreads or constrains the velocity range onto the output range (message thread). */
    void rebuildVelocityCurve();

    //==============================================================================
    // Input
    MyMidiMessageCollector& getCollector() noexcept   { return collector; }

    /** The block's filter without note processing, then forwardMessage. */
    void receiveMidiMessage (const juce::MidiMessage& message, bool keepProgramChanges);
    void processMidiMessage (const juce::MidiMessage& message, bool keepProgramChanges) override
    {
        receiveMidiMessage (message, keepProgramChanges);
    }

    /** The message, emitted as it stands after the delay. */
    void scheduleMidiMessage (const juce::MidiMessage& message, double delayMs);

    /** A note-on (velocity 0: the release) on channel 0..15, now or after the delay. */
    void sendStickyNote (int note, int velocity, int channel, double delayMs);

    /** The timed queue: push and drain under its lock. */
    bool pushTimed (const juce::MidiMessage& message, double dueMs, bool runsInputPath);
    template <typename Function>
    void drainDueTimed (double nowMs, Function&& f)
    {
        while (hasTimedMessages())
        {
            const juce::SpinLock::ScopedTryLockType l (timedLock);
            if (! l.isLocked() || ! timedQueue.hasDueEntry (nowMs))
                return;
            const auto& e = timedQueue.pop();
            numTimed.store (timedQueue.size(), std::memory_order_relaxed);
            f (e);
        }
    }

    /** True while the timed queue holds a message (no lock: the audio thread asks
        before it tries the queue's lock). */
    bool hasTimedMessages() const noexcept   { return numTimed.load (std::memory_order_acquire) > 0; }
    int getNumTimedMessages() const;

    /** The rackspace script's callbacks "From" this block, and their engine. */
    MidiEventScriptCallbackSystem& getScriptCallbacks() noexcept   { return scriptCallbacks; }
    void* scriptEngine = nullptr;

    //==============================================================================
    // Device
    const juce::String& getMidiInputDevice() const noexcept   { return deviceName; }
    void setMidiInputDevice (const juce::String& newDeviceName);
    void registerMidiInputCallback();
    void unregisterMidiInputCallback();
    bool isOmni() const noexcept   { return deviceName.equalsIgnoreCase ("OMNI"); }
    bool isOSC() const noexcept    { return deviceName.equalsIgnoreCase ("OSC"); }

    /** The bound rig alias's uid (0: none); kept and written with the state. */
    juce::uint64 rigAliasUid = 0;

    //==============================================================================
    // Held notes and switching
    /** Releases what every source holds: deferred until the key's release for device
        sources when defer is set, else at once through the input path; centres pitch
        bend on used channels; stops listening to the device. True when releases wait. */
    bool releaseHeldNotes (bool defer);
    void noteTrackerEvent (const juce::MidiMessage& message, const juce::String& deviceName) override;
    int getNumDeferredReleases() const;
    int getNumHeldNotes() const   { return collector.getNumHeldNotes(); }
    bool isDeferringParameters() const noexcept   { return deferParameters.load(); }

    //==============================================================================
    // MIDI merge and the OSC patchbay
    void setMidiMergeEnabled (bool enabled);
    bool isMidiMergeEnabled() const noexcept   { return midiMerge.load(); }

    struct OSCPatchbayTarget
    {
        juce::String address, host { "127.0.0.1" };
        int port = 9001;
    };
    std::atomic<bool> oscPatchbayEnabled { false };
    std::shared_ptr<const OSCPatchbayTarget> getOSCTarget() const   { return std::atomic_load (&oscTarget); }
    juce::String getOSCTargetName() const   { return oscTargetName; }
    void setOSCAddress (const juce::String& address);
    void setOSCTarget (const juce::String& host, int port);
    void setOSCTargetName (const juce::String& name);
    void resolveOSCTarget();
    void refreshOSCSettings();
    void oscTargetsChanged() override   { refreshOSCSettings(); }

    /** How patchbay messages leave: the message as OSC at the address, to host and port
        (any thread, the audio thread too). Set once at start-up. */
    using OSCMidiSender = bool (*) (const juce::MidiMessage&, const juce::String&, const juce::String&, int);
    static void setOSCMidiSender (OSCMidiSender sender) noexcept;
    static OSCMidiSender getOSCMidiSender() noexcept;

    /** The message an OSC input command under the block's handle makes ("/NoteOn",
        "/CC", "/SysEx" ...; the suffix after the handle), none when the command is
        malformed (and "OSC parse exception caught" on the standard output for an
        argument of the wrong kind). durationMs is set for "/Note", else -1. */
    static std::optional<juce::MidiMessage> makeMessageFromOSC (const juce::String& suffix, const juce::OSCMessage& message,
                                                               double& durationMs);

    /** Delivers an OSC input message: with the patchbay on through the timed queue,
        unchanged; otherwise into the input path (source "UNKNOWN"). With a duration
        its note-off follows after that many milliseconds. */
    void receiveOSCInput (const juce::MidiMessage& message, double durationMs = -1.0);

    //==============================================================================
    // The editor. The block never calls it from the MIDI, OSC or audio threads: it
    // raises these atomics and the editor's timer picks them up on the message thread.

    /** A note-on that passed the input path's first tests (any thread): shown by the
        editor unless the channel map turns its channel (1..16) off. */
    void showIncomingNote (int channel, int note, int velocity) noexcept;

    /** The last note shown, packed: a sequence number, the note and the velocity. */
    std::atomic<juce::uint32> lastShownNote { 0 };
    std::atomic<juce::uint32> shownNoteCounter { 0 };   ///< numbers the notes shown
    static juce::uint32 shownNoteSequence (juce::uint32 packed) noexcept   { return packed >> 16; }
    static int shownNoteNumber (juce::uint32 packed) noexcept               { return (int) ((packed >> 8) & 0x7f); }
    static int shownNoteVelocity (juce::uint32 packed) noexcept             { return (int) (packed & 0x7f); }

    /** Set whenever a setting changes; the editor refreshes itself and clears it. */
    std::atomic<bool> editorRefreshWanted { false };

    /** Which end of the split a played note sets while the editor's Learn button is lit. */
    enum SplitLearnTarget { learnNothing = 0, learnMinNote = 1, learnMaxNote = 2 };
    std::atomic<int> splitLearnTarget { learnNothing };

    /** Sets the split end being learnt to the note (any thread; nothing when not learning). */
    void learnSplitNote (int note);

    std::atomic<bool> editorShowing { false };
    juce::MidiKeyboardState keyboardState;

    /** True while setStateInformation runs. */
    bool isRestoring() const noexcept   { return restoring.load(); }

    //==============================================================================
    // The block as the rackspace reaches it
    bool isMidiInputBlock() const override   { return true; }
    juce::String getMidiDeviceName() const override   { return deviceName; }
    void setMidiDeviceName (const juce::String& newDeviceName) override   { setMidiInputDevice (newDeviceName); }
    void panic (bool graphRunning) override   { if (graphRunning) reset(); }
    void setScriptOwner (KVScriptManager* owner) override   { scriptEngine = owner; }
    void bindScriptMidiCallbacks (RuntimeEngine* engine, const juce::String& handle) override;
    void addedToEditedRackspace() override   { registerMidiInputCallback(); }
    bool deferBypass() override;
    void setOwningRackSpace (InternalBlockOwner* owner) override;

    /** The MIDI control listener of the block's context (its rackspace's, else the one
        it was made with), null when there is none (any thread). */
    MIDIControlListener* getControlListener() const noexcept   { return controlListener.load(); }

    /** The block grows the graph MIDI buffer it writes into (see processBlock). */
    bool growsGraphBuffers() const noexcept override   { return true; }

    /** Its MIDI goes only into the graph, and it stopped listening at deactivation. */
    bool mayRestWhenFaded() const noexcept override   { return true; }
    bool takesItsCallbackLock() const noexcept override   { return false; }

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;
    void reset() override;
    double getTailLengthSeconds() const override   { return 0.0; }
    bool acceptsMidi() const override               { return midiMerge.load(); }
    bool producesMidi() const override              { return true; }
    bool supportsMPE() const override               { return false; }
    bool isMidiEffect() const override              { return false; }
    bool hasEditor() const override                 { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    const juce::String getInputChannelName (int) const override    { return "Merge incoming MIDI messages"; }
    const juce::String getOutputChannelName (int) const override   { return "MIDI Output messages from your MIDI keyboard or controller"; }
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void fillInPluginDescription (juce::PluginDescription& description) const override;
    void releaseScriptBindings() override   { scriptCallbacks.reset(); }
    bool registerOSCHandlers (const juce::String& handle) override;
    void rackspaceActivated() override;
    bool resetBlockState (bool holdNotes) override;
    void blockDuplicated() override   { registerMidiInputCallback(); }

private:
    // The size the graph's MIDI buffer is grown to, and the spare that stands in for a
    // buffer without storage (processBlock). The spare is grown when the block is made
    // and swapped in on the audio thread.
    static constexpr int midiBufferBytes = 4096;
    juce::MidiBuffer spareMidi;

    // processBlock's part for a block in which something waits or comes in.
    void processWaitingMessages (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    void handleAsyncUpdate() override;
    void timerCallback() override;
    void applyParameter (int index, float value);
    void notifyParameter (int index, float value);
    void sendGenerated (const juce::MidiMessage& message);
    int stickyOutputChannel() const noexcept;
    void postCurveRebuild();
    bool isListedInput (const juce::String& name) const;

    /** The owning rackspace's context, else the one the block was made with, or null. */
    EngineContext* findEngineContext() const noexcept;

    /** The device manager of that context, or null. */
    KVAudioDeviceManager* findDeviceManager() const;

    /** The lock the deferred releases are kept under: the control listener's
        MIDI-callback lock (its dispatch calls noteTrackerEvent holding it), the block's
        own without a listener. */
    juce::CriticalSection& getReleasesLock() const;

    juce::String deviceName;

    // A bypass on its way: asked for (message thread), then the last block played
    // (audio thread); the message thread's timer suspends the block after that block.
    std::atomic<bool> pendingBypass { false }, bypassSilenced { false };
    int bypassWaits = 0;   ///< timer ticks since the bypass was asked for (message thread)

    // Read by every block beside the start of the collector (processBlock).
    std::atomic<bool> midiMerge { false }, restoring { false }, curveRebuildPosted { false };
    juce::SpinLock timedLock;
    std::atomic<int> numTimed { 0 };   // the queue's size, stored under its lock

    MyMidiMessageCollector collector;
    MidiMessagePriorityQueue timedQueue;
    MidiEventScriptCallbackSystem scriptCallbacks;
    std::unique_ptr<KVVisualScaleEditor> velocityCurve;
    IndexedBlockParameter::Access parameterAccess;

    bool registered = false;   ///< registered with the device manager now
    KVAudioDeviceManager* registeredManager = nullptr;   ///< the one registered with
    bool listening = false;    ///< between registerMidiInputCallback and the release of held notes
    std::atomic<int> stickyChannel { 0 }, stickyVelocity { 64 };
    std::array<std::atomic<bool>, 128> stickyHeld {};
    std::atomic<int> programValue { 0 }, pitchbendValue { 0 }, aftertouchValue { 0 };
    std::array<std::atomic<int>, 128> ccValues {};

    std::atomic<bool> deferParameters { false };
    juce::SpinLock deferredLock;
    std::vector<std::pair<int, float>> deferredChanges;   ///< guarded by deferredLock

    EngineContext* const contextOutsideRackspace;
    std::atomic<MIDIControlListener*> controlListener { nullptr };   ///< set on the message thread
    mutable juce::CriticalSection ownReleasesLock;
    juce::OwnedArray<MIDINoteTrackerCallback> deferredReleases;   ///< under getReleasesLock()

    std::shared_ptr<const OSCPatchbayTarget> oscTarget;   ///< atomic load and store
    juce::String oscTargetName;                           ///< message thread

    JUCE_DECLARE_WEAK_REFERENCEABLE (MIDIMessageReceiver)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMessageReceiver)
};
