#include "engine/AudioCallbackHub.h"
#include "base/AudioThreadCode.h"
#include "engine/BlockPeak.h"
#include "base/AudioThreadMark.h"
#include "engine/NoDenormalsUnlessOff.h"

#include <thread>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
    // How much of its level a meter keeps per device block when the signal falls.
    constexpr float meterDecay = 0.85f;

    // While nobody reads the levels, one block is metered in about this long, and never
    // fewer than one block in this many.
    constexpr double sampledMeterSeconds = 0.01;
    constexpr int maxSampledMeterGap = 16;

    // How long a reading keeps every block metered.
    constexpr double meterEveryBlockSeconds = 2.0;

    // The shared table of rest flags: taken and given back on the message thread (a
    // slot is claimed by an exchange, so any thread would do), never freed, so that no
    // order of destruction at exit can leave a callback with flags that are gone.
    struct RestFlagTable
    {
        static constexpr size_t size = 1024;
        std::array<AudioCallbackHub::RestFlags, size> flags;
        std::array<std::atomic<bool>, size> taken {};

        static RestFlagTable& get()
        {
            static auto* table = new RestFlagTable();
            return *table;
        }

        AudioCallbackHub::RestFlags* take() noexcept
        {
            for (size_t i = 0; i < size; ++i)
            {
                if (! taken[i].load (std::memory_order_relaxed) && ! taken[i].exchange (true))
                {
                    flags[i].restingSince = 0;
                    flags[i].soundStarting = false;
                    return &flags[i];
                }
            }

            return nullptr;
        }

        void giveBack (AudioCallbackHub::RestFlags& f) noexcept
        {
            if (&f >= flags.data() && &f < flags.data() + size)
            {
                f.restingSince = 0;
                f.soundStarting = false;
                taken[(size_t) (&f - flags.data())] = false;
            }
        }
    };

    AudioCallbackHub::RestFlags& takeRestFlags (AudioCallbackHub::RestFlags& fallback) noexcept
    {
        auto* shared = RestFlagTable::get().take();
        return shared != nullptr ? *shared : fallback;
    }
}

AudioCallbackHub::SilenceAwareCallback::SilenceAwareCallback() noexcept
    : restFlags (takeRestFlags (ownFlags))
{
}

AudioCallbackHub::SilenceAwareCallback::~SilenceAwareCallback()
{
    RestFlagTable::get().giveBack (restFlags);
}

AudioCallbackHub::AudioCallbackHub (juce::AudioDeviceManager& dm)
    : deviceManager (dm)
{
    // The live list, one to build the next in and one still read by the callback under
    // way: most changes need no other.
    for (int i = 0; i < 3; ++i)
    {
        lists.push_back (std::make_unique<EntryList>());
        lists.back()->entries.reserve (64);
        lists.back()->restFlags.reserve (64);
    }

    liveList = lists.front().get();

    if (auto* device = deviceManager.getCurrentAudioDevice())
        prepareBuffers (device->getActiveInputChannels().countNumberOfSetBits(),
                        device->getActiveOutputChannels().countNumberOfSetBits(),
                        device->getCurrentBufferSizeSamples());
    else
        prepareBuffers (0, 2, 512);

    deviceManager.addAudioCallback (this);
}

AudioCallbackHub::~AudioCallbackHub()
{
    // Once the device manager has let go, no device callback reaches the hub.
    deviceManager.removeAudioCallback (this);

    std::unique_ptr<juce::AudioIODeviceCallback> oldTap;

    {
        const juce::ScopedLock sl (getAudioCallbackLock());
        oldTap = std::move (outputTap);
    }

    const juce::ScopedLock sl (listLock);
    liveList.load()->entries.clear();
}

//==============================================================================
AudioCallbackHub::EntryList& AudioCallbackHub::takeSpareList()
{
    auto* live = liveList.load();

    for (auto& list : lists)
        if (list.get() != live && isReleased (list->retiredAt))
            return *list;

    // Every other list is still read by the device callback under way (changes came
    // faster than one block): one more list, with room for 64 players as the others.
    lists.push_back (std::make_unique<EntryList>());
    lists.back()->entries.reserve (64);
    lists.back()->restFlags.reserve (64);
    return *lists.back();
}

void AudioCallbackHub::collectSteps (EntryList& list)
{
    // The entries' piece-start steps and rest flags, off the audio thread.
    list.numSteps = 0;
    list.moreSteps.clear();
    list.restFlags.clear();

    for (auto& e : list.entries)
        list.restFlags.push_back (e.restFlags);

    for (auto& e : list.entries)
    {
        if (e.silenceAware == nullptr || e.silenceAware->getPieceStartStep() == nullptr)
            continue;

        const Step step { e.silenceAware->getPieceStartStep(), e.silenceAware->getPieceStartObject(), e.maxBlockSize };

        if (list.numSteps < EntryList::inlineSteps)
            list.steps[(size_t) list.numSteps++] = step;
        else
            list.moreSteps.push_back (step);
    }
}

juce::uint64 AudioCallbackHub::publish (EntryList& next)
{
    auto* old = liveList.exchange (&next);

    // Read after the exchange: a device callback that starts later reads the new list.
    old->retiredAt = callbackSequence.load();
    return old->retiredAt;
}

bool AudioCallbackHub::isReleased (juce::uint64 retiredAt) const noexcept
{
    // An even count: no device callback was under way when the list was replaced.
    // Otherwise the one that was under way has ended once the count moved on.
    return (retiredAt & 1) == 0 || callbackSequence.load() != retiredAt;
}

void AudioCallbackHub::waitUntilReleased (juce::uint64 retiredAt) const
{
    // The device callback itself can never wait for its own end.
    if (AudioThreadMark::isAudioThread())
        return;

    while (! isReleased (retiredAt))
        std::this_thread::yield();
}

//==============================================================================
void AudioCallbackHub::addAudioCallback (juce::AudioIODeviceCallback* callback, int callbackMaxBlockSize)
{
    if (callback == nullptr || callback == this)
        return;

    if (isRegistered (callback))
        return;

    if (auto* device = deviceManager.getCurrentAudioDevice())
        callback->audioDeviceAboutToStart (device);

    const juce::ScopedLock sl (listLock);
    const auto& live = liveList.load()->entries;

    for (auto& e : live)
        if (e.callback == callback)
            return;

    // The spare lists have room for 64 players; beyond that the copy grows, off the
    // audio thread.
    // A callback that rested when it was last removed starts out awake.
    auto* silenceAware = dynamic_cast<SilenceAwareCallback*> (callback);

    if (silenceAware != nullptr)
        silenceAware->wake();

    auto& next = takeSpareList();
    next.entries.assign (live.begin(), live.end());
    next.entries.push_back ({ callback, juce::jmax (0, callbackMaxBlockSize), silenceAware,
                              silenceAware != nullptr ? &silenceAware->restFlags : nullptr });
    collectSteps (next);
    publish (next);
}

void AudioCallbackHub::removeAudioCallback (juce::AudioIODeviceCallback* callback)
{
    if (callback == nullptr)
        return;

    bool wasRegistered = false;
    juce::uint64 retiredAt = 0;

    {
        const juce::ScopedLock sl (listLock);
        const auto& live = liveList.load()->entries;

        for (auto& e : live)
            wasRegistered = wasRegistered || e.callback == callback;

        if (wasRegistered)
        {
            auto& next = takeSpareList();
            next.entries.clear();

            for (auto& e : live)
                if (e.callback != callback)
                    next.entries.push_back (e);

            collectSteps (next);
            retiredAt = publish (next);
        }
    }

    if (! wasRegistered)
        return;

    waitUntilReleased (retiredAt);

    if (deviceManager.getCurrentAudioDevice() != nullptr)
        callback->audioDeviceStopped();
}

bool AudioCallbackHub::isRegistered (const juce::AudioIODeviceCallback* callback) const
{
    const juce::ScopedLock sl (listLock);

    for (auto& e : liveList.load()->entries)
        if (e.callback == callback)
            return true;

    return false;
}

int AudioCallbackHub::getNumCallbacks() const
{
    const juce::ScopedLock sl (listLock);
    return (int) liveList.load()->entries.size();
}

juce::Array<juce::AudioIODeviceCallback*> AudioCallbackHub::getCallbacksInRunOrder() const
{
    juce::Array<juce::AudioIODeviceCallback*> result;
    const juce::ScopedLock sl (listLock);
    const auto& entries = liveList.load()->entries;

    if (! entries.empty())
    {
        result.add (entries.front().callback);

        for (size_t i = entries.size(); --i > 0;)
            result.add (entries[i].callback);
    }

    return result;
}

juce::CriticalSection& AudioCallbackHub::getAudioCallbackLock() const noexcept
{
    return deviceManager.getAudioCallbackLock();
}

void AudioCallbackHub::setOutputTap (std::unique_ptr<juce::AudioIODeviceCallback> newTap)
{
    {
        const juce::ScopedLock sl (getAudioCallbackLock());
        std::swap (outputTap, newTap);
    }

    newTap.reset();
}

juce::AudioIODeviceCallback* AudioCallbackHub::getOutputTap() const noexcept
{
    return outputTap.get();
}

void AudioCallbackHub::noteLevelsRead() const noexcept
{
    // A store only once half the stretch has passed, so that a meter read many times a
    // second does not keep writing the line the audio thread reads in every block.
    const auto keep = meterEveryBlockFor.load (std::memory_order_relaxed);
    const auto now = deviceCallbackCount.load (std::memory_order_relaxed);

    if (meterEveryBlockUntil.load (std::memory_order_relaxed) < now + keep / 2)
        meterEveryBlockUntil.store (now + keep, std::memory_order_relaxed);
}

float AudioCallbackHub::getInputLevel (int channel) const noexcept
{
    noteLevelsRead();
    return juce::isPositiveAndBelow (channel, numMeteredInputs.load()) ? levels[(size_t) channel].input.load() : 0.0f;
}

float AudioCallbackHub::getOutputLevel (int channel) const noexcept
{
    noteLevelsRead();
    return juce::isPositiveAndBelow (channel, numMeteredOutputs.load()) ? levels[(size_t) channel].output.load() : 0.0f;
}

float AudioCallbackHub::getOverallLevel (bool inputs) const noexcept
{
    float result = 0.0f;
    const int n = inputs ? numMeteredInputs.load() : numMeteredOutputs.load();

    for (int i = 0; i < n; ++i)
        result = juce::jmax (result, inputs ? getInputLevel (i) : getOutputLevel (i));

    return result;
}

//==============================================================================
void AudioCallbackHub::prepareBuffers (int numInputs, int numOutputs, int blockSize)
{
    const int outs = juce::jlimit (1, maxChannels, numOutputs);
    maxBlockSize = juce::jmax (16, blockSize);
    mixBuffer.setSize (outs, maxBlockSize);
    mixBuffer.clear();

    preparedInputs = juce::jlimit (0, maxChannels, numInputs);
    preparedOutputs = outs;
    silentInput.setSize (1, maxBlockSize);
    silentInput.clear();
    droppedOutputs.setSize (outs, maxBlockSize);

    // The pointer table's parts for these channel counts, side by side.
    const auto ins = (size_t) preparedInputs, outCount = (size_t) outs;
    channelPointers.fill (nullptr);
    pieceInputs = channelPointers.data();
    pieceOutputs = pieceInputs + ins;
    mixPointers = pieceOutputs + outCount;
    entryInputs = mixPointers + outCount;
    entryOutputs = entryInputs + ins;

    for (int i = 0; i < outs; ++i)
        mixPointers[i] = mixBuffer.getWritePointer (i);
}

void AudioCallbackHub::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (device == nullptr)
        return;

    prepareBuffers (device->getActiveInputChannels().countNumberOfSetBits(),
                    device->getActiveOutputChannels().countNumberOfSetBits(),
                    device->getCurrentBufferSizeSamples());

    deviceCallbackCount = 0;

    // The first block is metered, and the blocks of the next two seconds when a reading
    // came before the device started.
    const double rate = device->getCurrentSampleRate() > 0.0 ? device->getCurrentSampleRate() : 44100.0;
    const int blockSize = juce::jmax (1, device->getCurrentBufferSizeSamples());
    sampledMeterEvery = juce::jlimit (1, maxSampledMeterGap, juce::roundToInt (sampledMeterSeconds * rate / blockSize));
    blocksUntilSampledMeter = 0;
    lastMeteredBlock = 0;
    meterEveryBlockFor = juce::jmax (1, juce::roundToInt (meterEveryBlockSeconds * rate / blockSize));

    if (meterEveryBlockUntil.load() > 0)
        meterEveryBlockUntil = meterEveryBlockFor.load();

    for (auto& l : levels)
    {
        l.input = 0.0f;
        l.output = 0.0f;
    }

    // The device manager holds the audio-callback lock here when the device restarts;
    // this is the same order in which it would tell its own callbacks.
    const juce::ScopedLock sl (listLock);
    const auto& entries = liveList.load()->entries;

    for (size_t i = entries.size(); i-- > 0;)
        entries[i].callback->audioDeviceAboutToStart (device);
}

void AudioCallbackHub::audioDeviceStopped()
{
    const juce::ScopedLock sl (listLock);
    const auto& entries = liveList.load()->entries;

    for (size_t i = entries.size(); i-- > 0;)
        entries[i].callback->audioDeviceStopped();
}

void AudioCallbackHub::audioDeviceError (const juce::String& errorMessage)
{
    const juce::ScopedLock sl (listLock);
    const auto& entries = liveList.load()->entries;

    for (size_t i = entries.size(); i-- > 0;)
        entries[i].callback->audioDeviceError (errorMessage);
}

//==============================================================================
KV_AUDIO_THREAD_CODE void AudioCallbackHub::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                         float* const* outputChannelData, int numOutputChannels,
                                                         int numSamples,
                                                         const juce::AudioIODeviceCallbackContext& context)
{
    // The device manager already holds the audio-callback lock here. The list of
    // callbacks is read once, between the two steps of the sequence count that tell
    // the changing threads when a list they replaced is no longer read.
    const AudioThreadMark::Scope audioThread;

    // Denormals are off for the whole callback, once: the graphs played in it find them
    // off and leave the register alone. (In line: JUCE's scope calls out to its own code.)
    const NoDenormalsUnlessOff noDenormals;

    // Only this thread writes the count: a store, not a locked add.
    const auto block = deviceCallbackCount.load (std::memory_order_relaxed) + 1;
    deviceCallbackCount.store (block, std::memory_order_relaxed);

    // The first step is a full barrier (the list is read after it, as a changing thread
    // reads the count after it swapped the list); the last only needs to come after the
    // list's last use, and this thread is the only one that writes the count.
    struct SequenceStep
    {
        explicit SequenceStep (std::atomic<juce::uint64>& c) noexcept : count (c)   { count.fetch_add (1); }
        ~SequenceStep()   { count.store (count.load (std::memory_order_relaxed) + 1, std::memory_order_release); }
        std::atomic<juce::uint64>& count;
    } inside (callbackSequence);

    const auto& list = *liveList.load();

    if (numSamples <= 0)
        return;

    // Players are always handed the channel counts they were prepared with. A device can
    // deliver a block with other counts while it changes its active channels (a JACK
    // port connected or disconnected races with the block already under way): missing
    // inputs are silent, missing outputs are rendered and dropped, extra outputs stay
    // silent and extra inputs are not handed on.
    const int deviceIns = juce::jlimit (0, maxChannels, numInputChannels);
    const int deviceOuts = juce::jlimit (0, preparedOutputs, numOutputChannels);
    const int numIns = preparedInputs;
    const int numOuts = preparedOutputs;

    if (deviceOuts < numOutputChannels)
        clearChannels (outputChannelData + deviceOuts, numOutputChannels - deviceOuts, numSamples);

    float decay = meterDecay;
    const bool metered = isMeteredBlock (block, decay);

    if (metered)
        meter (levels, &ChannelLevels::input, inputChannelData, deviceIns, numSamples, decay);

    if (numMeteredInputs.load (std::memory_order_relaxed) != deviceIns)
        numMeteredInputs.store (deviceIns, std::memory_order_relaxed);

    // The outputs' peaks are taken while the pieces are mixed (renderPiece), in a
    // metered block.
    std::array<float, maxChannels> outputPeaks;

    if (metered)
        std::fill_n (outputPeaks.begin(), numOuts, 0.0f);

    // The common block: no longer than the players take, with the channels they were
    // prepared for, every output with a buffer. The device's own tables are handed on.
    if (numSamples <= maxBlockSize && deviceIns == numIns && deviceOuts == numOuts
         && hasEveryBuffer (outputChannelData, numOuts))
    {
        const AudioThreadMark::PieceStart piece (0);
        renderPiece (list, inputChannelData, numIns, outputChannelData, numOuts, numSamples, context,
                     metered ? outputPeaks.data() : nullptr);
    }
    else
    {
        renderInPieces (list, inputChannelData, deviceIns, outputChannelData, deviceOuts, numSamples, context,
                        metered ? outputPeaks.data() : nullptr);
    }

    if (metered)
    {
        // A device channel without a buffer meters silence, as it sounds.
        for (int i = 0; i < deviceOuts; ++i)
            if (outputChannelData[i] == nullptr)
                outputPeaks[(size_t) i] = 0.0f;

        meterPeaks (levels, outputPeaks.data(), deviceOuts, decay);
    }

    if (numMeteredOutputs.load (std::memory_order_relaxed) != deviceOuts)
        numMeteredOutputs.store (deviceOuts, std::memory_order_relaxed);
}

KV_AUDIO_THREAD_RARE_CODE void AudioCallbackHub::renderInPieces (const EntryList& list, const float* const* inputChannelData,
                                                                 int deviceIns, float* const* outputChannelData, int deviceOuts,
                                                                 int numSamples, const juce::AudioIODeviceCallbackContext& context,
                                                                 float* outputPeaks)
{
    // Missing inputs are silent, missing outputs are rendered and dropped, and a block
    // longer than the players take is played in pieces.
    const int numIns = preparedInputs;
    const int numOuts = preparedOutputs;
    const juce::AudioIODeviceCallbackContext laterPieces {};

    for (int start = 0; start < numSamples; start += maxBlockSize)
    {
        const int n = juce::jmin (maxBlockSize, numSamples - start);

        for (int i = 0; i < numIns; ++i)
            pieceInputs[i] = const_cast<float*> (i >= deviceIns ? silentInput.getReadPointer (0)
                                                 : inputChannelData[i] != nullptr ? inputChannelData[i] + start : nullptr);

        for (int i = 0; i < numOuts; ++i)
            pieceOutputs[i] = i < deviceOuts && outputChannelData[i] != nullptr ? outputChannelData[i] + start
                                                                                         : droppedOutputs.getWritePointer (i);

        const AudioThreadMark::PieceStart piece (start);
        renderPiece (list, pieceInputs, numIns, pieceOutputs, numOuts, n, start == 0 ? context : laterPieces, outputPeaks);
    }
}

KV_AUDIO_THREAD_CODE bool AudioCallbackHub::hasEveryBuffer (float* const* channels, int numChannels) noexcept
{
    for (int i = 0; i < numChannels; ++i)
        if (channels[i] == nullptr)
            return false;

    return true;
}

inline void AudioCallbackHub::runSteps (const EntryList& list, int numSamples) noexcept
{
    // Almost always a step or two whose callbacks take the whole piece.
    for (int i = 0; i < list.numSteps; ++i)
    {
        const auto& s = list.steps[(size_t) i];

        if (s.maxBlockSize <= 0 || numSamples <= s.maxBlockSize)
            s.step (s.object, numSamples);
        else
            runStepInPieces (s, numSamples);
    }

    if (! list.moreSteps.empty())
        runMoreSteps (list, numSamples);
}

KV_AUDIO_THREAD_RARE_CODE void AudioCallbackHub::runStepInPieces (const Step& s, int numSamples) noexcept
{
    // In the pieces the step's callback is handed, as the callback would take them.
    const int limit = s.maxBlockSize > 0 ? s.maxBlockSize : numSamples;

    for (int start = 0; start < numSamples; start += limit)
        s.step (s.object, juce::jmin (limit, numSamples - start));
}

KV_AUDIO_THREAD_RARE_CODE void AudioCallbackHub::runMoreSteps (const EntryList& list, int numSamples) noexcept
{
    for (const auto& s : list.moreSteps)
        runStepInPieces (s, numSamples);
}

KV_AUDIO_THREAD_CODE void AudioCallbackHub::renderPiece (const EntryList& list, const float* const* inputs, int numInputs,
                                    float* const* outputs, int numOutputs, int numSamples,
                                    const juce::AudioIODeviceCallbackContext& context, float* outputPeaks)
{
    // outputPeaks is null in a block that is not metered.
    const auto& entries = list.entries;

    // Before anyone plays (the play head moves on, whoever rests).
    runSteps (list, numSamples);

    // Whether the outputs' peaks were taken in the pass that last wrote them.
    bool peaksTaken = false;

    if (entries.empty())
    {
        clearChannels (outputs, numOutputs, numSamples);
        peaksTaken = true;
    }
    else
    {
        // A callback that leaves its block out is silence and is not mixed in; until one
        // has written, the next renders straight into the outputs (a callback that leaves
        // its block out does not touch them). Outputs nobody wrote are cleared at the end.
        // Each mix that adds a callback's share takes the peaks of the sums on the way: the
        // last one leaves the peaks of the finished outputs.
        bool written = runEntry (entries.front(), inputs, numInputs, outputs, numOutputs, numSamples, context);
        float piecePeaks[maxChannels];

        for (size_t e = entries.size(); --e > 0;)
        {
            // Most entries rest: their flags, side by side in one table, are all a
            // block reads of them.
            if (const auto* flags = list.restFlags[e]; flags != nullptr && flags->isResting())
                continue;

            if (! written)
            {
                written = runEntry (entries[e], inputs, numInputs, outputs, numOutputs, numSamples, context);
            }
            else if (runEntry (entries[e], inputs, numInputs, mixPointers, numOutputs, numSamples, context))
            {
                for (int i = 0; i < numOutputs; ++i)
                    piecePeaks[i] = BlockPeak::addAndPeak (outputs[i], mixPointers[i], numSamples);

                peaksTaken = true;
            }
        }

        if (! written)
        {
            clearChannels (outputs, numOutputs, numSamples);
            peaksTaken = true;
        }
        else if (outputPeaks == nullptr)
        {
            // Not a metered block.
        }
        else if (! peaksTaken)
        {
            for (int i = 0; i < numOutputs; ++i)
                outputPeaks[i] = std::max (outputPeaks[i], BlockPeak::of (outputs[i], numSamples));

            peaksTaken = true;
        }
        else
        {
            for (int i = 0; i < numOutputs; ++i)
                outputPeaks[i] = std::max (outputPeaks[i], piecePeaks[i]);
        }
    }

    if (outputTap != nullptr)
        tapOutput (inputs, numInputs, outputs, numOutputs, numSamples, context);
}

KV_AUDIO_THREAD_RARE_CODE void AudioCallbackHub::tapOutput (const float* const* inputs, int numInputs, float* const* outputs,
                                                            int numOutputs, int numSamples,
                                                            const juce::AudioIODeviceCallbackContext& context)
{
    outputTap->audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
}

KV_AUDIO_THREAD_RARE_CODE void AudioCallbackHub::clearChannels (float* const* channels, int numChannels, int numSamples) noexcept
{
    for (int i = 0; i < numChannels; ++i)
        if (channels[i] != nullptr)
            juce::FloatVectorOperations::clear (channels[i], numSamples);
}

KV_AUDIO_THREAD_CODE bool AudioCallbackHub::runEntry (const Entry& entry, const float* const* inputs, int numInputs,
                                 float* const* outputs, int numOutputs, int numSamples,
                                 const juce::AudioIODeviceCallbackContext& context)
{
    // A resting callback is left out without a call: only its flags in the shared table are
    // read. A rest that a sound start ended is forgotten here (this thread notes rests), so
    // that the callback, which lowers the flag, must note a new one to rest again.
    if (auto* flags = entry.restFlags)
    {
        if (flags->isResting())
            return false;

        if (flags->soundStarting.load (std::memory_order_relaxed) && flags->restingSince.load (std::memory_order_relaxed) != 0)
            flags->restingSince.store (0, std::memory_order_relaxed);
    }

    if (entry.maxBlockSize > 0 && numSamples > entry.maxBlockSize)
        return runEntryInPieces (entry, inputs, numInputs, outputs, numOutputs, numSamples, context);

    if (entry.silenceAware != nullptr)
        return entry.silenceAware->renderUnlessSilent (inputs, numInputs, outputs, numOutputs, numSamples, context);

    entry.callback->audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
    return true;
}

KV_AUDIO_THREAD_RARE_CODE bool AudioCallbackHub::runEntryInPieces (const Entry& entry, const float* const* inputs, int numInputs,
                                                                   float* const* outputs, int numOutputs, int numSamples,
                                                                   const juce::AudioIODeviceCallbackContext& context)
{
    const int limit = entry.maxBlockSize;
    const juce::AudioIODeviceCallbackContext laterPieces {};

    for (int start = 0; start < numSamples; start += limit)
    {
        const int n = juce::jmin (limit, numSamples - start);

        for (int i = 0; i < numInputs; ++i)
            entryInputs[i] = const_cast<float*> (inputs[i] != nullptr ? inputs[i] + start : nullptr);

        for (int i = 0; i < numOutputs; ++i)
            entryOutputs[i] = outputs[i] + start;

        const AudioThreadMark::PieceStart piece (AudioThreadMark::getPieceStart() + start);
        entry.callback->audioDeviceIOCallbackWithContext (entryInputs, numInputs, entryOutputs,
                                                          numOutputs, n, start == 0 ? context : laterPieces);
    }

    return true;
}

KV_AUDIO_THREAD_CODE bool AudioCallbackHub::isMeteredBlock (juce::int64 block, float& decay) noexcept
{
    if (block > meterEveryBlockUntil.load (std::memory_order_relaxed))
    {
        if (--blocksUntilSampledMeter > 0)
            return false;

        blocksUntilSampledMeter = sampledMeterEvery;
    }

    // The levels fall as they would have over the blocks left out.
    const auto gap = (int) juce::jlimit ((juce::int64) 1, (juce::int64) maxSampledMeterGap, block - lastMeteredBlock);
    lastMeteredBlock = block;
    decay = meterDecay;

    for (int i = 1; i < gap; ++i)
        decay *= meterDecay;

    return true;
}

KV_AUDIO_THREAD_CODE void AudioCallbackHub::meterPeaks (std::array<ChannelLevels, maxChannels>& channelLevels,
                                                        const float* peaks, int numChannels, float decay) noexcept
{
    for (int i = 0; i < numChannels; ++i)
    {
        auto& level = channelLevels[(size_t) i].output;
        const float old = level.load (std::memory_order_relaxed);
        level.store (peaks[i] >= old ? peaks[i] : old * decay, std::memory_order_relaxed);
    }
}

KV_AUDIO_THREAD_CODE void AudioCallbackHub::meter (std::array<ChannelLevels, maxChannels>& channelLevels,
                                                   std::atomic<float> ChannelLevels::* which,
                                                   const float* const* data, int numChannels, int numSamples,
                                                   float decay) noexcept
{
    for (int i = 0; i < numChannels; ++i)
    {
        const float peak = data[i] != nullptr ? BlockPeak::of (data[i], numSamples) : 0.0f;
        auto& level = channelLevels[(size_t) i].*which;
        const float old = level.load (std::memory_order_relaxed);
        level.store (peak >= old ? peak : old * decay, std::memory_order_relaxed);
    }
}
