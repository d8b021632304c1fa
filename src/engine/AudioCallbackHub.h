#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/**
    The one callback that the audio device manager runs: it plays every registered
    audio callback (the rackspace players) in a fixed order, sums their outputs into
    the device's output buffers and hands the final mix to the output tap.

    Order: the first registered callback runs first and writes straight into the
    device's output buffers; then the others run from the last registered back to the
    second, each into a mixing buffer that is added to the output. The background
    rackspace registers first and the global rackspace second, so the play head is
    advanced before anyone reads it, newer rackspaces run before older ones and the
    global rackspace runs last. A callback that leaves a block out as silent (see
    SilenceAwareCallback: a rackspace resting after its fade, a background or global
    rackspace with nothing to play) costs neither a clear nor a mix, and one that rests
    is not even called; while every callback so far left the block out, the next one
    writes straight into the outputs. Before any callback plays a piece, the hub runs
    the piece-start steps its callbacks handed over (the background rackspace's moves
    the play head on), whether they rest or not.

    Meters: the device's inputs are metered in one pass before the callbacks play; the
    outputs' peaks are taken in the pass that mixes the last callback's share in (or in
    one pass of their own when a single callback wrote them).

    Block sizes: no callback is ever handed more samples than the hub's buffers hold
    or than the callback said it was prepared for; a longer device block is cut into
    pieces. So a device whose block grows never makes anyone write past a buffer.

    Locks: the audio thread never waits for anyone of ours. The list of callbacks is
    published as a whole: a change builds the next list beside the live one (from a
    small pool of lists with room reserved, so a change does not allocate) and swaps
    one atomic pointer; the audio thread reads the pointer once per device callback.
    A callback sequence counter, odd while the audio thread is inside a device
    callback, tells when a replaced list is no longer read, so it is reused only then.
    Changes and the readers off the audio thread take the hub's list lock, which the
    audio thread never takes. The output tap still changes under the device's
    audio-callback lock (it is not part of a switch).

    Threads: add, remove and setOutputTap on any thread but the audio thread (the
    message thread or a MIDI input thread during a program change). add returns at
    once; remove returns once no device callback still runs the removed callback.
    The level getters on any thread. Nothing on the audio thread allocates, waits or
    touches files.
*/
class AudioCallbackHub : public juce::AudioIODeviceCallback
{
public:
    /** Whether a SilenceAwareCallback rests: its last block found it silent until
        something wakes it. The flags of all callbacks lie side by side in one table
        (beside the callback itself only when the table is full), so that the hub reads
        those of every resting callback from a page or two instead of touching each
        callback. */
    struct RestFlags
    {
        // The number of wakes so far, and one more than its value when the callback
        // last found it may rest (0: never).
        std::atomic<juce::uint32> wakeups { 0 }, restingSince { 0 };

        // Raised by whatever starts to sound inside the callback's graph on the audio
        // thread (a click player that starts): ends a rest as a wake does. The callback
        // lowers it before it looks whether it may rest.
        std::atomic<bool> soundStarting { false };

        bool isResting() const noexcept
        {
            const auto since = restingSince.load (std::memory_order_acquire);
            return since != 0 && since == wakeups.load (std::memory_order_acquire) + 1
                    && ! soundStarting.load (std::memory_order_acquire);
        }
    };

    /** Something the hub does for a callback at the start of every piece, before any
        callback plays it and whether that callback rests or not (the background
        rackspace moves the play head on): a plain function and its object, so that
        the hub calls it without reaching the callback. */
    using PieceStartStep = void (*) (void* object, int numSamples) noexcept;

    /** A callback that can leave a block out when it would only give silence (a
        rackspace resting after its fade, a global rackspace with nothing wired): the
        hub then neither has it clear its share of the outputs nor mixes that share in.
        One that rests is not called at all until it is woken. The hub finds the
        interface when the callback is added. */
    class SilenceAwareCallback
    {
    public:
        /** Takes the callback's rest flags from the shared table (message thread). */
        SilenceAwareCallback() noexcept;
        virtual ~SilenceAwareCallback();

        /** Audio thread: plays one block as audioDeviceIOCallbackWithContext does, or,
            when the block would be silent, leaves the outputs untouched and returns
            false. */
        virtual bool renderUnlessSilent (const float* const* inputChannelData, int numInputChannels,
                                         float* const* outputChannelData, int numOutputChannels, int numSamples,
                                         const juce::AudioIODeviceCallbackContext& context) = 0;

        /** True while the callback rests. Any thread. */
        bool isResting() const noexcept   { return restFlags.isResting(); }

        /** Ends a rest. Called on any thread after the change that ends it (a fade
            request, a change of the graph) is made: a rest noted before this call no
            longer counts, and one noted after it saw the change. */
        void wake() noexcept   { restFlags.wakeups.fetch_add (1, std::memory_order_acq_rel); }

        /** The flags the hub reads. */
        const RestFlags& getRestFlags() const noexcept   { return restFlags; }

        /** Audio thread: read before the callback (or the object it plays) looks whether
            it may rest... */
        juce::uint32 restCheckStarts() const noexcept   { return restFlags.wakeups.load (std::memory_order_acquire); }

        /** ...and, when it found it may, noted with what that read returned: it rests
            until the next wake or until the sound-start flag is raised. */
        void noteResting (juce::uint32 checkStart) noexcept   { restFlags.restingSince.store (checkStart + 1, std::memory_order_release); }

        /** The flag that ends a rest when raised (RestFlags::soundStarting): the hub then
            forgets the rest and calls the callback, which may lower the flag and note a
            new rest, so lowering it never revives the old one. */
        std::atomic<bool>& getSoundStartFlag() noexcept   { return restFlags.soundStarting; }

        /** Sets the callback's piece-start step (none: null). Message thread, before the
            callback is added to the hub: the hub takes it when it adds the callback. */
        void setPieceStartStep (PieceStartStep step, void* object) noexcept   { pieceStartStep = step; pieceStartObject = object; }

        PieceStartStep getPieceStartStep() const noexcept   { return pieceStartStep; }
        void* getPieceStartObject() const noexcept          { return pieceStartObject; }

    private:
        RestFlags ownFlags;   // used only when the shared table is full
        RestFlags& restFlags;
        PieceStartStep pieceStartStep = nullptr;
        void* pieceStartObject = nullptr;

        friend class AudioCallbackHub;   // forgets a rest that a sound start ended

        JUCE_DECLARE_NON_COPYABLE (SilenceAwareCallback)
    };

    /** Registers the hub with the device manager; it stays registered until deleted. */
    explicit AudioCallbackHub (juce::AudioDeviceManager& deviceManager);

    /** Removes the hub from the device manager and deletes the output tap. */
    ~AudioCallbackHub() override;

    /** Appends a callback. A callback that is already registered is left as it is.
        While a device is open the callback's audioDeviceAboutToStart is called first.
        maxBlockSize is the largest block the callback can take (0: whatever the
        device delivers, cut to the hub's own buffer size). */
    void addAudioCallback (juce::AudioIODeviceCallback* callback, int maxBlockSize = 0);

    /** Removes a callback. Returns once no device callback runs it any more; when it
        was registered and a device is open, its audioDeviceStopped is called then. */
    void removeAudioCallback (juce::AudioIODeviceCallback* callback);

    /** True while the callback is registered. */
    bool isRegistered (const juce::AudioIODeviceCallback* callback) const;

    /** The number of registered callbacks. */
    int getNumCallbacks() const;

    /** The registered callbacks in the order they run in each device callback. */
    juce::Array<juce::AudioIODeviceCallback*> getCallbacksInRunOrder() const;

    /** The lock held around every device callback. */
    juce::CriticalSection& getAudioCallbackLock() const noexcept;

    /** Replaces the output tap, which is called at the end of every device callback
        with the inputs and the final output. The exchange happens under the
        audio-callback lock; the previous tap is deleted after the lock is released.
        Null removes the tap. */
    void setOutputTap (std::unique_ptr<juce::AudioIODeviceCallback> newTap);

    /** The current output tap, or null. */
    juce::AudioIODeviceCallback* getOutputTap() const noexcept;

    /** The metered level (peak, decaying) of a device input or output channel; 0
        outside the device's channels.

        Reading a level keeps every device block metered for the next two seconds (the
        meters on show, a widget, script or OSC client that polls them); while nobody
        has read one for longer, the hub meters one block in every 10 ms or so, so that
        a first reading after a pause tells a level at most that old. */
    float getInputLevel (int channel) const noexcept;
    float getOutputLevel (int channel) const noexcept;

    /** The largest level of all device input (output) channels. */
    float getOverallLevel (bool inputs) const noexcept;

    /** The largest number of samples any callback is handed at once. */
    int getMaxBlockSize() const noexcept   { return maxBlockSize; }

    /** The device manager the hub is registered with. */
    juce::AudioDeviceManager& getDeviceManager() const noexcept   { return deviceManager; }

    /** The number of device callbacks since the device started. */
    juce::int64 getNumDeviceCallbacks() const noexcept   { return deviceCallbackCount.load(); }

    //==============================================================================
    /** @internal */
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels,
                                           int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    /** @internal */
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    /** @internal */
    void audioDeviceStopped() override;
    /** @internal */
    void audioDeviceError (const juce::String& errorMessage) override;

    /** Channels beyond this count are neither metered nor handed on. */
    static constexpr int maxChannels = 256;

private:
    struct Entry
    {
        juce::AudioIODeviceCallback* callback = nullptr;
        int maxBlockSize = 0;
        SilenceAwareCallback* silenceAware = nullptr;   ///< the same object, when it is one
        RestFlags* restFlags = nullptr;                 ///< its rest flags, when it is one
    };

    /** A callback's piece-start step, with the largest block that callback takes. */
    struct Step
    {
        PieceStartStep step = nullptr;
        void* object = nullptr;
        int maxBlockSize = 0;
    };

    /** One published list of callbacks. */
    struct EntryList
    {
        std::vector<Entry> entries;

        // Each entry's rest flags (null: not a SilenceAwareCallback), in the entries'
        // order: a block reads a resting entry's pointer from here, eight to a cache
        // line, and then only its flags in the shared table.
        std::vector<const RestFlags*> restFlags;

        // The piece-start steps of the entries, in their order: the first few beside the
        // list's other fields, any others after them.
        static constexpr int inlineSteps = 4;
        std::array<Step, inlineSteps> steps {};
        int numSteps = 0;
        std::vector<Step> moreSteps;

        // The callback sequence when the list stopped being the live one.
        juce::uint64 retiredAt = 0;
    };

    EntryList& takeSpareList();
    juce::uint64 publish (EntryList& next);
    static void collectSteps (EntryList& list);
    bool isReleased (juce::uint64 retiredAt) const noexcept;
    void waitUntilReleased (juce::uint64 retiredAt) const;

    void prepareBuffers (int numInputs, int numOutputs, int blockSize);
    void renderPiece (const EntryList& list, const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                      int numSamples, const juce::AudioIODeviceCallbackContext& context, float* outputPeaks);
    bool runEntry (const Entry& entry, const float* const* inputs, int numInputs,
                   float* const* outputs, int numOutputs, int numSamples,
                   const juce::AudioIODeviceCallbackContext& context);
    bool runEntryInPieces (const Entry& entry, const float* const* inputs, int numInputs,
                           float* const* outputs, int numOutputs, int numSamples,
                           const juce::AudioIODeviceCallbackContext& context);
    static void runSteps (const EntryList& list, int numSamples) noexcept;
    void tapOutput (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples,
                    const juce::AudioIODeviceCallbackContext& context);
    static void clearChannels (float* const* channels, int numChannels, int numSamples) noexcept;
    static void runStepInPieces (const Step& step, int numSamples) noexcept;
    static void runMoreSteps (const EntryList& list, int numSamples) noexcept;

    struct ChannelLevels
    {
        std::atomic<float> input { 0.0f }, output { 0.0f };
    };

    static void meter (std::array<ChannelLevels, maxChannels>& levels, std::atomic<float> ChannelLevels::* which,
                       const float* const* data, int numChannels, int numSamples, float decay) noexcept;
    static void meterPeaks (std::array<ChannelLevels, maxChannels>& levels, const float* peaks, int numChannels,
                            float decay) noexcept;

    /** Audio thread: plays a block the device hands with other channel counts than the
        players were prepared for, a missing output buffer or more samples than they take. */
    void renderInPieces (const EntryList& list, const float* const* inputChannelData, int deviceIns,
                         float* const* outputChannelData, int deviceOuts, int numSamples,
                         const juce::AudioIODeviceCallbackContext& context, float* outputPeaks);
    static bool hasEveryBuffer (float* const* channels, int numChannels) noexcept;

    /** Audio thread: whether this block is metered, and how much of their levels the
        meters keep over the blocks since the last metered one. */
    bool isMeteredBlock (juce::int64 block, float& decay) noexcept;

    /** A level getter was called: every block is metered for a while from now. */
    void noteLevelsRead() const noexcept;

    juce::AudioDeviceManager& deviceManager;

    // What every device callback reads lies together at the start, followed by the
    // levels and the channel pointers of the first channels: a block reaches the hub's
    // own state in a page or two.
    std::atomic<EntryList*> liveList { nullptr };
    std::atomic<juce::uint64> callbackSequence { 0 };
    std::atomic<juce::int64> deviceCallbackCount { 0 };
    std::unique_ptr<juce::AudioIODeviceCallback> outputTap;
    int maxBlockSize = 0;

    // The channel counts the players were last prepared with, and where the parts of
    // the channel pointer table for them begin (channelPointers, below).
    int preparedInputs = 0, preparedOutputs = 0;
    float** pieceInputs = nullptr;
    float** pieceOutputs = nullptr;
    float** mixPointers = nullptr;
    float** entryInputs = nullptr;
    float** entryOutputs = nullptr;
    std::atomic<int> numMeteredInputs { 0 }, numMeteredOutputs { 0 };

    // Every block up to this device callback count is metered (the getters move it on,
    // any thread); the blocks of two seconds that a reading keeps metered; beside them
    // the audio thread's own count of the blocks between metered ones while nobody reads.
    mutable std::atomic<juce::int64> meterEveryBlockUntil { 0 };
    std::atomic<int> meterEveryBlockFor { 1 };
    int sampledMeterEvery = 1, blocksUntilSampledMeter = 0;
    juce::int64 lastMeteredBlock = 0;

    // Input and output levels of a channel side by side.
    std::array<ChannelLevels, maxChannels> levels {};

    // The channel pointers handed to the callbacks, in one table laid out for the
    // prepared channel counts (prepareBuffers): the piece's inputs, the piece's outputs,
    // the mix buffer's channels, then the inputs and outputs of a callback's shorter
    // pieces. Inputs are kept as float* and handed on as const float* const*.
    std::array<float*, 5 * maxChannels> channelPointers {};

    juce::AudioBuffer<float> mixBuffer;

    // Stand-ins for device channels a block lacks: a silent input and outputs whose
    // sound is dropped.
    juce::AudioBuffer<float> silentInput, droppedOutputs;

    // Every list the hub made; one is live, the others wait to be reused.
    std::vector<std::unique_ptr<EntryList>> lists;
    mutable juce::CriticalSection listLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioCallbackHub)
};
