#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

namespace kvtest
{

/**
    An audio device without a clock: nothing happens until a test calls process(),
    which runs one device callback of the given length on the calling thread with the
    device's own input and output buffers. So engine tests are deterministic and need
    no sound card or server.

    The device is opened through a real juce::AudioDeviceManager (device type
    "Manual"), so everything above the device (the manager's callback handling and
    locks, the callback hub, the rackspace players) runs as it does with real drivers.
*/
class ManualAudioIODevice : public juce::AudioIODevice
{
public:
    ManualAudioIODevice (const juce::String& name, int numInputs, int numOutputs);
    ~ManualAudioIODevice() override;

    /** Fills the input channels before a block (channel, sample pointer, sample count);
        without one the inputs are silent. */
    std::function<void (int channel, float* data, int numSamples)> inputGenerator;

    /** Called with true right before and with false right after each device callback,
        on the thread that runs it (allocation counters use it to mark the callback). */
    std::function<void (bool insideCallback)> callbackObserver;

    /** Runs one device callback of numSamples on this thread; numSamples may differ
        from the open buffer size, as some drivers do. Returns false when the device is
        not started. */
    bool process (int numSamples);

    /** The output of the last process() call. */
    const juce::AudioBuffer<float>& getLastOutput() const noexcept   { return output; }

    /** The input given to the last process() call. */
    const juce::AudioBuffer<float>& getLastInput() const noexcept    { return input; }

    /** The total number of samples processed since the device started. */
    juce::int64 getSamplesProcessed() const noexcept   { return samplesProcessed; }

    //==============================================================================
    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override;
    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override;
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override;
    juce::String getLastError() override;
    int getCurrentBufferSizeSamples() override;
    double getCurrentSampleRate() override;
    int getCurrentBitDepth() override;
    juce::BigInteger getActiveOutputChannels() const override;
    juce::BigInteger getActiveInputChannels() const override;
    int getOutputLatencyInSamples() override;
    int getInputLatencyInSamples() override;

private:
    const int numInputs, numOutputs;
    juce::BigInteger activeInputs, activeOutputs;
    double sampleRate = 48000.0;
    int bufferSize = 512;
    bool opened = false;
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::CriticalSection callbackLock;
    juce::AudioBuffer<float> input, output;
    juce::int64 samplesProcessed = 0;

    JUCE_DECLARE_NON_COPYABLE (ManualAudioIODevice)
};

/** The device type "Manual": one device, "Manual Device", with the given channels. */
class ManualAudioIODeviceType : public juce::AudioIODeviceType
{
public:
    ManualAudioIODeviceType (int numInputs, int numOutputs);

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

    static constexpr const char* typeName = "Manual";
    static constexpr const char* deviceName = "Manual Device";

private:
    const int numInputs, numOutputs;
};

/**
    Opens a manual device on a device manager of its own: the usual start of every
    deterministic engine test. The device manager is destroyed with this object.
*/
class ManualAudioSetup
{
public:
    ManualAudioSetup (double sampleRate = 48000.0, int bufferSize = 512, int numInputs = 2, int numOutputs = 2);
    ~ManualAudioSetup();

    juce::AudioDeviceManager deviceManager;

    /** The open device (null when opening failed; see error). */
    ManualAudioIODevice* getDevice() const;

    /** Called with true right before and with false right after each device callback,
        on the thread that runs it (allocation counters use it to mark the callback). */
    std::function<void (bool insideCallback)> callbackObserver;

    /** Runs one device callback. */
    bool process (int numSamples)   { return getDevice() != nullptr && getDevice()->process (numSamples); }

    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (ManualAudioSetup)
};

} // namespace kvtest
