#include "mididevice/KVJackAudioIODevice.h"

#include <jack/jack.h>

KVJackAudioIODevice::KVJackAudioIODevice (std::unique_ptr<juce::AudioIODevice> juceDevice)
    : juce::AudioIODevice (juceDevice->getName(), juceDevice->getTypeName()),
      inner (std::move (juceDevice))
{
}

KVJackAudioIODevice::~KVJackAudioIODevice()
{
    close();
}

juce::StringArray KVJackAudioIODevice::getOutputChannelNames()   { return inner->getOutputChannelNames(); }
juce::StringArray KVJackAudioIODevice::getInputChannelNames()    { return inner->getInputChannelNames(); }
juce::Array<double> KVJackAudioIODevice::getAvailableSampleRates() { return inner->getAvailableSampleRates(); }
// No default size: a set-up without one keeps the server's size as it is, and a stored
// set-up always names the size the server ran at (the device manager leaves the size
// out of its state when it equals the default).
int KVJackAudioIODevice::getDefaultBufferSize()                  { return 0; }

juce::Array<int> KVJackAudioIODevice::getOfferedBufferSizes (int serverSize)
{
    juce::Array<int> sizes;
    for (int size = 16; size <= 4096; size *= 2)
        sizes.add (size);

    if (serverSize > 0 && ! sizes.contains (serverSize))
        sizes.addUsingDefaultSort (serverSize);

    return sizes;
}

juce::Array<int> KVJackAudioIODevice::getAvailableBufferSizes()
{
    auto current = inner->getCurrentBufferSizeSamples();

    if (current <= 0)
        if (auto sizes = inner->getAvailableBufferSizes(); ! sizes.isEmpty())
            current = sizes.getFirst();

    return getOfferedBufferSizes (current);
}

juce::String KVJackAudioIODevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                                        double sampleRate, int bufferSizeSamples)
{
    close();
    error.clear();

    jack_status_t status {};
    announcedSize.store (0);
    sizeClient = jack_client_open (sizeClientName, JackNoStartServer, &status);

    if (sizeClient != nullptr)
    {
        jack_set_buffer_size_callback (sizeClient, bufferSizeChanged, this);

        if (jack_activate (sizeClient) != 0)
            closeSizeClient();
    }

    if (sizeClient != nullptr && bufferSizeSamples > 0
         && (int) jack_get_buffer_size (sizeClient) != bufferSizeSamples)
    {
        if (jack_set_buffer_size (sizeClient, (jack_nframes_t) bufferSizeSamples) != 0)
            juce::Logger::writeToLog ("JACK: the server refused the buffer size " + juce::String (bufferSizeSamples));
    }

    error = inner->open (inputChannels, outputChannels, sampleRate, bufferSizeSamples);

    if (error.isNotEmpty())
        closeSizeClient();

    return error;
}

void KVJackAudioIODevice::closeSizeClient()
{
    if (sizeClient != nullptr)
    {
        // Closing waits for a callback in progress; after it none comes.
        jack_deactivate (sizeClient);
        jack_client_close (sizeClient);
        sizeClient = nullptr;
    }
    cancelPendingUpdate();
    stopTimer();
}

void KVJackAudioIODevice::close()
{
    stop();
    closeSizeClient();
    inner->close();
}

bool KVJackAudioIODevice::isOpen()                 { return inner->isOpen(); }
bool KVJackAudioIODevice::isPlaying()              { return inner->isPlaying() && outer != nullptr; }
juce::String KVJackAudioIODevice::getLastError()   { return error.isNotEmpty() ? error : inner->getLastError(); }

void KVJackAudioIODevice::start (juce::AudioIODeviceCallback* callback)
{
    if (callback == nullptr || ! inner->isOpen())
        return;

    if (outer != callback)
        stop();

    outer = callback;
    inner->start (this);
}

void KVJackAudioIODevice::stop()
{
    if (outer == nullptr)
        return;

    inner->stop();   // calls audioDeviceStopped, which tells the outer callback
    outer = nullptr;
}

int KVJackAudioIODevice::getCurrentBufferSizeSamples()            { return inner->getCurrentBufferSizeSamples(); }
double KVJackAudioIODevice::getCurrentSampleRate()                { return inner->getCurrentSampleRate(); }
int KVJackAudioIODevice::getCurrentBitDepth()                     { return inner->getCurrentBitDepth(); }
juce::BigInteger KVJackAudioIODevice::getActiveOutputChannels() const { return inner->getActiveOutputChannels(); }
juce::BigInteger KVJackAudioIODevice::getActiveInputChannels() const  { return inner->getActiveInputChannels(); }
int KVJackAudioIODevice::getOutputLatencyInSamples()              { return inner->getOutputLatencyInSamples(); }
int KVJackAudioIODevice::getInputLatencyInSamples()               { return inner->getInputLatencyInSamples(); }
int KVJackAudioIODevice::getXRunCount() const noexcept            { return inner->getXRunCount(); }

//==============================================================================
void KVJackAudioIODevice::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                            float* const* outputs, int numOutputs, int numSamples,
                                                            const juce::AudioIODeviceCallbackContext& context)
{
    if (numSamples != preparedSize.load (std::memory_order_acquire))
    {
        // The server changed its size; the restart is posted. Silence until then.
        for (int i = 0; i < numOutputs; ++i)
            if (outputs[i] != nullptr)
                juce::FloatVectorOperations::clear (outputs[i], numSamples);
        return;
    }

    outer->audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
}

void KVJackAudioIODevice::audioDeviceAboutToStart (juce::AudioIODevice*)
{
    preparedSize.store (inner->getCurrentBufferSizeSamples(), std::memory_order_release);
    outer->audioDeviceAboutToStart (this);
}

void KVJackAudioIODevice::audioDeviceStopped()
{
    if (outer != nullptr)
        outer->audioDeviceStopped();
}

void KVJackAudioIODevice::audioDeviceError (const juce::String& message)
{
    if (outer != nullptr)
        outer->audioDeviceError (message);
}

int KVJackAudioIODevice::bufferSizeChanged (unsigned int newSize, void* self)
{
    auto* device = static_cast<KVJackAudioIODevice*> (self);
    device->announcedSize.store ((int) newSize, std::memory_order_release);

    if ((int) newSize != device->preparedSize.load (std::memory_order_acquire))
        device->triggerAsyncUpdate();

    return 0;
}

void KVJackAudioIODevice::handleAsyncUpdate()
{
    if (outer == nullptr || ! inner->isOpen())
        return;

    // JUCE's device reads the size from its own client, which the server tells on that
    // client's notification thread, maybe after it told the size client: restarting
    // before then would prepare the callback for the old size again and leave every
    // block of the new size silent. So the size is looked at again every 10 ms until
    // the device reports what the server announced (for at most two seconds).
    const int announced = announcedSize.load (std::memory_order_acquire);

    if (announced > 0 && inner->getCurrentBufferSizeSamples() != announced)
    {
        if (! isTimerRunning())
            looksLeft = 200;

        if (looksLeft-- > 0)
        {
            startTimer (10);
            return;
        }
    }

    stopTimer();

    if (inner->getCurrentBufferSizeSamples() == preparedSize.load())
        return;

    juce::Logger::writeToLog ("JACK: the server's buffer size is now " + juce::String (inner->getCurrentBufferSizeSamples())
                              + "; restarting the audio callback");
    auto* callback = outer;
    stop();
    start (callback);
    ++sizeRestarts;
}

void KVJackAudioIODevice::timerCallback()
{
    handleAsyncUpdate();
}
