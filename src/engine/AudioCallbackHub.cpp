#include "engine/AudioCallbackHub.h"
#include "base/AudioThreadMark.h"

namespace
{
    // How much of its level a meter keeps per device block when the signal falls.
    constexpr float meterDecay = 0.85f;
}

AudioCallbackHub::AudioCallbackHub (juce::AudioDeviceManager& dm)
    : deviceManager (dm)
{
    entries.ensureStorageAllocated (64);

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
    deviceManager.removeAudioCallback (this);

    std::unique_ptr<juce::AudioIODeviceCallback> oldTap;

    {
        const juce::ScopedLock sl (getAudioCallbackLock());
        oldTap = std::move (outputTap);
        entries.clear();
    }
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

    const juce::ScopedLock sl (getAudioCallbackLock());

    for (auto& e : entries)
        if (e.callback == callback)
            return;

    // Room for 64 players is reserved up front; beyond that the list grows here, which
    // copies a few pointers while the lock is held.
    entries.add ({ callback, juce::jmax (0, callbackMaxBlockSize) });
}

void AudioCallbackHub::removeAudioCallback (juce::AudioIODeviceCallback* callback)
{
    if (callback == nullptr)
        return;

    bool wasRegistered = false;

    {
        const juce::ScopedLock sl (getAudioCallbackLock());

        for (int i = 0; i < entries.size(); ++i)
        {
            if (entries.getReference (i).callback == callback)
            {
                entries.remove (i);
                wasRegistered = true;
                break;
            }
        }
    }

    if (wasRegistered && deviceManager.getCurrentAudioDevice() != nullptr)
        callback->audioDeviceStopped();
}

bool AudioCallbackHub::isRegistered (const juce::AudioIODeviceCallback* callback) const
{
    const juce::ScopedLock sl (getAudioCallbackLock());

    for (auto& e : entries)
        if (e.callback == callback)
            return true;

    return false;
}

int AudioCallbackHub::getNumCallbacks() const
{
    const juce::ScopedLock sl (getAudioCallbackLock());
    return entries.size();
}

juce::Array<juce::AudioIODeviceCallback*> AudioCallbackHub::getCallbacksInRunOrder() const
{
    juce::Array<juce::AudioIODeviceCallback*> result;
    const juce::ScopedLock sl (getAudioCallbackLock());

    if (! entries.isEmpty())
    {
        result.add (entries.getReference (0).callback);

        for (int i = entries.size(); --i > 0;)
            result.add (entries.getReference (i).callback);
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

float AudioCallbackHub::getInputLevel (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, numMeteredInputs.load()) ? inputLevels[(size_t) channel].load() : 0.0f;
}

float AudioCallbackHub::getOutputLevel (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, numMeteredOutputs.load()) ? outputLevels[(size_t) channel].load() : 0.0f;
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

    for (int i = 0; i < maxChannels; ++i)
        mixPointers[(size_t) i] = i < outs ? mixBuffer.getWritePointer (i) : nullptr;
}

void AudioCallbackHub::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (device == nullptr)
        return;

    prepareBuffers (device->getActiveInputChannels().countNumberOfSetBits(),
                    device->getActiveOutputChannels().countNumberOfSetBits(),
                    device->getCurrentBufferSizeSamples());

    deviceCallbackCount = 0;

    for (auto& l : inputLevels)  l = 0.0f;
    for (auto& l : outputLevels) l = 0.0f;

    // The device manager holds the audio-callback lock here when the device restarts;
    // this is the same order in which it would tell its own callbacks.
    for (int i = entries.size(); --i >= 0;)
        entries.getReference (i).callback->audioDeviceAboutToStart (device);
}

void AudioCallbackHub::audioDeviceStopped()
{
    const juce::ScopedLock sl (getAudioCallbackLock());

    for (int i = entries.size(); --i >= 0;)
        entries.getReference (i).callback->audioDeviceStopped();
}

void AudioCallbackHub::audioDeviceError (const juce::String& errorMessage)
{
    const juce::ScopedLock sl (getAudioCallbackLock());

    for (int i = entries.size(); --i >= 0;)
        entries.getReference (i).callback->audioDeviceError (errorMessage);
}

//==============================================================================
void AudioCallbackHub::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                         float* const* outputChannelData, int numOutputChannels,
                                                         int numSamples,
                                                         const juce::AudioIODeviceCallbackContext& context)
{
    // The device manager already holds the audio-callback lock here.
    const AudioThreadMark::Scope audioThread;
    ++deviceCallbackCount;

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

    for (int i = deviceOuts; i < numOutputChannels; ++i)
        if (outputChannelData[i] != nullptr)
            juce::FloatVectorOperations::clear (outputChannelData[i], numSamples);

    meter (inputLevels, inputChannelData, deviceIns, numSamples);
    numMeteredInputs = deviceIns;

    const juce::AudioIODeviceCallbackContext laterPieces {};

    for (int start = 0; start < numSamples; start += maxBlockSize)
    {
        const int n = juce::jmin (maxBlockSize, numSamples - start);

        for (int i = 0; i < numIns; ++i)
            pieceInputs[(size_t) i] = i >= deviceIns ? silentInput.getReadPointer (0)
                                    : inputChannelData[i] != nullptr ? inputChannelData[i] + start : nullptr;

        for (int i = 0; i < numOuts; ++i)
            pieceOutputs[(size_t) i] = i < deviceOuts && outputChannelData[i] != nullptr ? outputChannelData[i] + start
                                                                                         : droppedOutputs.getWritePointer (i);

        renderPiece (pieceInputs.data(), numIns, pieceOutputs.data(), numOuts, n,
                     start == 0 ? context : laterPieces);
    }

    meter (outputLevels, outputChannelData, deviceOuts, numSamples);
    numMeteredOutputs = deviceOuts;
}

void AudioCallbackHub::renderPiece (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                    int numSamples, const juce::AudioIODeviceCallbackContext& context)
{
    if (entries.isEmpty())
    {
        for (int i = 0; i < numOutputs; ++i)
            juce::FloatVectorOperations::clear (outputs[i], numSamples);
    }
    else
    {
        runEntry (entries.getReference (0), inputs, numInputs, outputs, numOutputs, numSamples, context);

        for (int e = entries.size(); --e > 0;)
        {
            runEntry (entries.getReference (e), inputs, numInputs, mixPointers.data(), numOutputs, numSamples, context);

            for (int i = 0; i < numOutputs; ++i)
                juce::FloatVectorOperations::add (outputs[i], mixPointers[(size_t) i], numSamples);
        }
    }

    if (outputTap != nullptr)
        outputTap->audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
}

void AudioCallbackHub::runEntry (const Entry& entry, const float* const* inputs, int numInputs,
                                 float* const* outputs, int numOutputs, int numSamples,
                                 const juce::AudioIODeviceCallbackContext& context)
{
    const int limit = entry.maxBlockSize > 0 ? entry.maxBlockSize : numSamples;

    if (numSamples <= limit)
    {
        entry.callback->audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
        return;
    }

    const juce::AudioIODeviceCallbackContext laterPieces {};

    for (int start = 0; start < numSamples; start += limit)
    {
        const int n = juce::jmin (limit, numSamples - start);

        for (int i = 0; i < numInputs; ++i)
            entryInputs[(size_t) i] = inputs[i] != nullptr ? inputs[i] + start : nullptr;

        for (int i = 0; i < numOutputs; ++i)
            entryOutputs[(size_t) i] = outputs[i] + start;

        entry.callback->audioDeviceIOCallbackWithContext (entryInputs.data(), numInputs, entryOutputs.data(),
                                                          numOutputs, n, start == 0 ? context : laterPieces);
    }
}

void AudioCallbackHub::meter (std::array<std::atomic<float>, maxChannels>& levels,
                              const float* const* data, int numChannels, int numSamples) noexcept
{
    for (int i = 0; i < numChannels; ++i)
    {
        float peak = 0.0f;

        if (data[i] != nullptr)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (data[i], numSamples);
            peak = juce::jmax (-range.getStart(), range.getEnd());
        }

        auto& level = levels[(size_t) i];
        const float old = level.load (std::memory_order_relaxed);
        level.store (peak >= old ? peak : old * meterDecay, std::memory_order_relaxed);
    }
}
