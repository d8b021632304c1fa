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

    It also follows the connections of JUCE's device. JUCE's device counts a channel as
    active while its port is connected, and looks again each time the server tells it
    of a connection. But the server shows a connection to its clients only from its next
    cycle on, and may tell of it before: a look made in between misses the connection and
    no later notice corrects it, so a connected output stays silent (seen under load). The
    size client hears the same notices; for two seconds after each one the device's
    channels are compared every 10 ms with the ports' connections as the server shows
    them, and where they still differ on a second look, a connection between two ports
    of the size client's own, made and undone at once, makes the server tell JUCE's
    device again. Opening waits (up to half a second) until the server shows the
    connections just made; while JUCE's device has not yet taken what the server shows,
    the active channels answered are the server's (what the device manager records as
    the set-up once the device is open).

    Threads: open, close, start, stop and the restart run on the message thread. The
    buffer-size and connection callbacks come on JACK's notification thread and only
    post the restart or the looks; the restart waits until JUCE's device (a client of its own, told of the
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
    /** Takes JUCE's device of the same name, and the name of its JACK client (none:
        its connections are not followed). */
    explicit KVJackAudioIODevice (std::unique_ptr<juce::AudioIODevice> juceDevice,
                                  const juce::String& juceClientName = {});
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
    static void portsConnected (unsigned int, unsigned int, int, void* self);
    void closeSizeClient();
    bool followSize();          // true while it looks again
    bool followConnections();   // likewise
    juce::BigInteger connectedChannels (const char* prefix);
    bool connectionsAgree();
    void waitForConnections (const juce::BigInteger& inputs, const juce::BigInteger& outputs);
    void remindOfConnections();

    std::unique_ptr<juce::AudioIODevice> inner;
    _jack_client* sizeClient = nullptr;
    juce::AudioIODeviceCallback* outer = nullptr;    // changed only while inner is stopped
    std::atomic<int> preparedSize { 0 };
    std::atomic<int> announcedSize { 0 };   // the size the server last told the size client of
    int looksLeft = -1;                     // while JUCE's own client has not yet taken it (-1: not looking)
    juce::String juceClientName;
    std::atomic<bool> connectionsChanged { false };   // told by the server since the last look
    int connectionLooksLeft = 0;
    int disagreements = 0;                  // looks in a row that found the device behind
    int remindersLeft = 3;                  // before the device is seen to agree again
    bool serverAhead = false;               // the server shows other channels than JUCE's device
    juce::BigInteger serverInputs, serverOutputs;   // ... namely these (message thread)
    juce::String error;
    int sizeRestarts = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVJackAudioIODevice)
};
