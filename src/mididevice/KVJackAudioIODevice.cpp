#include "mididevice/KVJackAudioIODevice.h"

#include <jack/jack.h>

KVJackAudioIODevice::KVJackAudioIODevice (std::unique_ptr<juce::AudioIODevice> juceDevice,
                                          const juce::String& juceClient)
    : juce::AudioIODevice (juceDevice->getName(), juceDevice->getTypeName()),
      inner (std::move (juceDevice)),
      juceClientName (juceClient)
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
        jack_set_port_connect_callback (sizeClient, portsConnected, this);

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
    {
        closeSizeClient();
        return error;
    }

    // JUCE's device has just looked at the connections it made; the server may not show
    // them yet.
    waitForConnections (inputChannels, outputChannels);
    connectionsChanged.store (true);
    triggerAsyncUpdate();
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
    looksLeft = -1;
    serverAhead = false;
    connectionsChanged.store (false);
    connectionLooksLeft = 0;
    disagreements = 0;
    remindersLeft = 3;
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
juce::BigInteger KVJackAudioIODevice::getActiveOutputChannels() const { return serverAhead ? serverOutputs : inner->getActiveOutputChannels(); }
juce::BigInteger KVJackAudioIODevice::getActiveInputChannels() const  { return serverAhead ? serverInputs : inner->getActiveInputChannels(); }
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

void KVJackAudioIODevice::portsConnected (unsigned int, unsigned int, int, void* self)
{
    auto* device = static_cast<KVJackAudioIODevice*> (self);
    device->connectionsChanged.store (true);
    device->triggerAsyncUpdate();
}

void KVJackAudioIODevice::handleAsyncUpdate()
{
    const bool sizeLooks = followSize();
    const bool connectionLooks = followConnections();

    if (! sizeLooks && ! connectionLooks)
        stopTimer();
    else if (! isTimerRunning())
        startTimer (10);
}

void KVJackAudioIODevice::timerCallback()
{
    handleAsyncUpdate();
}

bool KVJackAudioIODevice::followSize()
{
    if (outer == nullptr || ! inner->isOpen())
    {
        looksLeft = -1;
        return false;
    }

    // JUCE's device reads the size from its own client, which the server tells on that
    // client's notification thread, maybe after it told the size client: restarting
    // before then would prepare the callback for the old size again and leave every
    // block of the new size silent. So the size is looked at again every 10 ms until
    // the device reports what the server announced (for at most two seconds).
    const int announced = announcedSize.load (std::memory_order_acquire);

    if (announced > 0 && inner->getCurrentBufferSizeSamples() != announced)
    {
        if (looksLeft < 0)
            looksLeft = 200;

        if (looksLeft-- > 0)
            return true;
    }

    looksLeft = -1;

    if (inner->getCurrentBufferSizeSamples() == preparedSize.load())
        return false;

    juce::Logger::writeToLog ("JACK: the server's buffer size is now " + juce::String (inner->getCurrentBufferSizeSamples())
                              + "; restarting the audio callback");
    auto* callback = outer;
    stop();
    start (callback);
    ++sizeRestarts;
    return false;
}

bool KVJackAudioIODevice::followConnections()
{
    if (juceClientName.isEmpty() || sizeClient == nullptr || ! inner->isOpen())
        return false;

    if (connectionsChanged.exchange (false))
        connectionLooksLeft = 200;

    if (connectionLooksLeft <= 0)
        return false;

    --connectionLooksLeft;

    if (connectionsAgree())
    {
        disagreements = 0;
        remindersLeft = 3;
    }
    else if (++disagreements >= 2 && remindersLeft > 0)
    {
        // Seen twice, 10 ms apart: JUCE's device had its notice and looked too early.
        // (A device that still disagrees after a few reminders is not told again.)
        disagreements = 0;
        --remindersLeft;
        remindOfConnections();
    }

    return connectionLooksLeft > 0;
}

juce::BigInteger KVJackAudioIODevice::connectedChannels (const char* prefix)
{
    // JUCE's device names its ports in_1.. and out_1.., channel 0 first.
    juce::BigInteger channels;

    for (int i = 0;; ++i)
    {
        const auto name = juceClientName + ":" + prefix + juce::String (i + 1);
        auto* port = jack_port_by_name (sizeClient, name.toRawUTF8());

        if (port == nullptr)
            return channels;

        if (jack_port_connected (port) > 0)
            channels.setBit (i);
    }
}

bool KVJackAudioIODevice::connectionsAgree()
{
    serverOutputs = connectedChannels ("out_");
    serverInputs = connectedChannels ("in_");

    const bool agree = serverOutputs == inner->getActiveOutputChannels() && serverInputs == inner->getActiveInputChannels();
    serverAhead = ! agree;
    return agree;
}

void KVJackAudioIODevice::waitForConnections (const juce::BigInteger& inputs, const juce::BigInteger& outputs)
{
    if (juceClientName.isEmpty() || sizeClient == nullptr)
        return;

    // The channels asked for that have a port (JUCE's device connects each to the
    // other side's port of the same place).
    const auto withPorts = [this] (juce::BigInteger asked, const char* prefix)
    {
        for (int i = asked.getHighestBit(); i >= 0; --i)
            if (asked[i] && jack_port_by_name (sizeClient, (juceClientName + ":" + prefix + juce::String (i + 1)).toRawUTF8()) == nullptr)
                asked.clearBit (i);
        return asked;
    };

    const auto wantedOutputs = withPorts (outputs, "out_");
    const auto wantedInputs = withPorts (inputs, "in_");
    const auto shown = [] (const juce::BigInteger& connected, const juce::BigInteger& wanted)
    {
        auto both = connected;
        both &= wanted;
        return both == wanted;
    };

    const auto until = juce::Time::getMillisecondCounter() + 500;

    while (! (shown (connectedChannels ("out_"), wantedOutputs) && shown (connectedChannels ("in_"), wantedInputs))
           && juce::Time::getMillisecondCounter() < until)
        juce::Thread::sleep (1);

    if (! connectionsAgree())
        remindOfConnections();
}

void KVJackAudioIODevice::remindOfConnections()
{
    // The server tells every client of every connection made, so a connection between
    // two ports of the size client's own makes JUCE's device look again; once the
    // server shows its own ports' connections, that look sees them.
    auto* from = jack_port_register (sizeClient, "reminder out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    auto* to = jack_port_register (sizeClient, "reminder in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);

    if (from != nullptr && to != nullptr && jack_connect (sizeClient, jack_port_name (from), jack_port_name (to)) == 0)
        jack_disconnect (sizeClient, jack_port_name (from), jack_port_name (to));

    for (auto* port : { from, to })
        if (port != nullptr)
            jack_port_unregister (sizeClient, port);

    juce::Logger::writeToLog ("JACK: the audio device had not seen the connections of its ports; it was told again");
}
