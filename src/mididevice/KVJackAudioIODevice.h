#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <memory>

struct _jack_client;

/**
    A JACK server as the audio device, around JUCE's JACK device: it offers buffer
    sizes of powers of two (JUCE's offers only the server's current size), asks the
    server for the size chosen when it opens, and follows a change of the server's
    buffer size made by anyone: the callback is restarted, so that everything it runs
    is prepared again for the new size.

    To do this it keeps a small JACK client of its own ("KV Buffer Size") while it is
    open: it sets the server's buffer size and hears its buffer-size callback.

    Threads: open, close, start, stop and the restart run on the message thread. The
    buffer-size callback comes on JACK's notification thread and only posts the
    restart; the restart waits until JUCE's device (a client of its own, told of the
    new size on its own notification thread) reports the size the server announced. The audio callback runs on JACK's process thread; until the restart, a
    block of another size than the one the callback was prepared for is given silence
    and never reaches the callback.
*/
class KVJackAudioIODevice : public juce::AudioIODevice,
                            private juce::AudioIODeviceCallback,
                            private juce::AsyncUpdater,
                            private juce::Timer
{
public:
    /** Takes JUCE's device of the same name. */
    explicit KVJackAudioIODevice (std::unique_ptr<juce::AudioIODevice> juceDevice);
    ~KVJackAudioIODevice() override;

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    /** 0: "whatever the server runs at" (see the source). */
    int getDefaultBufferSize() override;

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override;
    void start (juce::AudioIODeviceCallback*) override;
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
    int getXRunCount() const noexcept override;

    /** The buffer sizes offered: the powers of two from 16 to 4096, and the server's
        current size when it is none of them. */
    static juce::Array<int> getOfferedBufferSizes (int serverSize);

    /** JUCE's device inside: its type knows which side (input or output) was opened
        under which name. */
    juce::AudioIODevice* getWrappedDevice() const noexcept   { return inner.get(); }

    /** How many times the callback was restarted after the server's size changed. */
    int getNumSizeRestarts() const noexcept   { return sizeRestarts; }

    /** The name of the client that sets and follows the server's buffer size. */
    static constexpr const char* sizeClientName = "KV Buffer Size";

private:
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                           float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice*) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String& message) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;

    static int bufferSizeChanged (unsigned int newSize, void* self);
    void closeSizeClient();

    std::unique_ptr<juce::AudioIODevice> inner;
    _jack_client* sizeClient = nullptr;
    juce::AudioIODeviceCallback* outer = nullptr;    // changed only while inner is stopped
    std::atomic<int> preparedSize { 0 };
    std::atomic<int> announcedSize { 0 };   // the size the server last told the size client of
    int looksLeft = 0;                      // while JUCE's own client has not yet taken it
    juce::String error;
    int sizeRestarts = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVJackAudioIODevice)
};
