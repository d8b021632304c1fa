/*
 * Drives an audio callback by hand. ManualAudioSetup registers the device type with its own device
 * manager, which creates, opens and starts the device; each process() call then pushes one block
 * through the callback that start() installed. open() settles the channel masks, rate and block
 * size, and start() does nothing before it. process() holds callbackLock for the whole block and
 * stop() takes the same lock to detach the callback, so a stop from another thread can't cut into
 * a running block.
 */
#include "ManualAudioDevice.h"

namespace kvtest
{

ManualAudioIODevice::ManualAudioIODevice (const juce::String& deviceName, int ins, int outs)
    : juce::AudioIODevice (deviceName, ManualAudioIODeviceType::typeName),
      numInputs (ins), numOutputs (outs)
{
}

ManualAudioIODevice::~ManualAudioIODevice()
{
    // Tells a callback that is still attached that the device stopped, while the members are
    // intact. The stop() inside close() then finds no callback and does nothing.
    stop();
    close();
}

bool ManualAudioIODevice::process (int numSamples)
{
    const juce::ScopedLock sl (callbackLock);

    if (callback == nullptr || numSamples <= 0)
        return false;

    // The callback sees active channels packed together: with only bit 1 set, ins is 1 and that
    // channel arrives at index 0, which is also the index inputGenerator gets.
    const int ins = activeInputs.countNumberOfSetBits();
    const int outs = activeOutputs.countNumberOfSetBits();

    // At least one channel is allocated so the pointer arrays have an entry when no channel is
    // active; the callback is still told 0. The last argument keeps the old allocation when the
    // block fits, so earlier samples may remain until clear().
    input.setSize (juce::jmax (1, ins), numSamples, false, true, true);
    output.setSize (juce::jmax (1, outs), numSamples, false, true, true);
    input.clear();
    output.clear();

    for (int c = 0; c < ins; ++c)
        if (inputGenerator)
            inputGenerator (c, input.getWritePointer (c), numSamples);

    // The context only points at this local, so the value is valid until the callback returns. It
    // is 0 in the first block after start(), and 512 in the second if the first had 512 samples.
    const uint64_t hostTime = (uint64_t) samplesProcessed;
    juce::AudioIODeviceCallbackContext context;
    context.hostTimeNs = &hostTime;

    if (callbackObserver)
        callbackObserver (true);

    callback->audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), ins,
                                                output.getArrayOfWritePointers(), outs,
                                                numSamples, context);

    if (callbackObserver)
        callbackObserver (false);
    samplesProcessed += numSamples;
    return true;
}

juce::StringArray ManualAudioIODevice::getOutputChannelNames()
{
    juce::StringArray names;
    for (int i = 0; i < numOutputs; ++i)
        names.add ("Out " + juce::String (i + 1));
    return names;
}

juce::StringArray ManualAudioIODevice::getInputChannelNames()
{
    juce::StringArray names;
    for (int i = 0; i < numInputs; ++i)
        names.add ("In " + juce::String (i + 1));
    return names;
}

juce::Array<double> ManualAudioIODevice::getAvailableSampleRates()
{
    return { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
}

juce::Array<int> ManualAudioIODevice::getAvailableBufferSizes()
{
    return { 16, 32, 64, 100, 128, 256, 441, 480, 512, 1000, 1024, 2048, 4096 };
}

int ManualAudioIODevice::getDefaultBufferSize()   { return 512; }

juce::String ManualAudioIODevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                                        double newSampleRate, int bufferSizeSamples)
{
    activeInputs = inputChannels;
    // Drops requested channels the device doesn't have. With numInputs 2 and bits 0 to 4 set, the
    // highest bit is 4, so 3 bits from bit 2 are cleared and 0 and 1 stay. An empty mask has
    // highest bit -1, and jmax turns the negative length into 0.
    activeInputs.setRange (numInputs, juce::jmax (0, activeInputs.getHighestBit() + 1 - numInputs), false);
    activeOutputs = outputChannels;
    activeOutputs.setRange (numOutputs, juce::jmax (0, activeOutputs.getHighestBit() + 1 - numOutputs), false);
    sampleRate = newSampleRate > 0 ? newSampleRate : 48000.0;
    bufferSize = bufferSizeSamples > 0 ? bufferSizeSamples : 512;
    opened = true;
    return {};
}

void ManualAudioIODevice::close()
{
    stop();
    opened = false;
}

bool ManualAudioIODevice::isOpen()   { return opened; }

void ManualAudioIODevice::start (juce::AudioIODeviceCallback* newCallback)
{
    if (! opened || newCallback == nullptr)
        return;

    // Runs before the callback is published below, so process() can't hand it a block until it has
    // prepared.
    newCallback->audioDeviceAboutToStart (this);

    const juce::ScopedLock sl (callbackLock);
    callback = newCallback;
    samplesProcessed = 0;
}

void ManualAudioIODevice::stop()
{
    juce::AudioIODeviceCallback* old = nullptr;

    {
        // Waits for a running block. Swapping in null means a repeated stop() finds nothing, so
        // audioDeviceStopped() is called once per start, and after the lock is released.
        const juce::ScopedLock sl (callbackLock);
        std::swap (old, callback);
    }

    if (old != nullptr)
        old->audioDeviceStopped();
}

bool ManualAudioIODevice::isPlaying()                          { return callback != nullptr; }
juce::String ManualAudioIODevice::getLastError()                { return {}; }
int ManualAudioIODevice::getCurrentBufferSizeSamples()          { return bufferSize; }
double ManualAudioIODevice::getCurrentSampleRate()              { return sampleRate; }
int ManualAudioIODevice::getCurrentBitDepth()                   { return 32; }
juce::BigInteger ManualAudioIODevice::getActiveOutputChannels() const { return activeOutputs; }
juce::BigInteger ManualAudioIODevice::getActiveInputChannels() const  { return activeInputs; }
int ManualAudioIODevice::getOutputLatencyInSamples()            { return 0; }
int ManualAudioIODevice::getInputLatencyInSamples()             { return 0; }

//==============================================================================
ManualAudioIODeviceType::ManualAudioIODeviceType (int ins, int outs)
    : juce::AudioIODeviceType (typeName), numInputs (ins), numOutputs (outs)
{
}

juce::StringArray ManualAudioIODeviceType::getDeviceNames (bool) const   { return { deviceName }; }
int ManualAudioIODeviceType::getDefaultDeviceIndex (bool) const          { return 0; }

int ManualAudioIODeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool) const
{
    // The conditional applies to the whole && expression, so a null device gives -1.
    return device != nullptr && device->getName() == deviceName ? 0 : -1;
}

bool ManualAudioIODeviceType::hasSeparateInputsAndOutputs() const   { return false; }

juce::AudioIODevice* ManualAudioIODeviceType::createDevice (const juce::String& outputDeviceName,
                                                            const juce::String& inputDeviceName)
{
    if (outputDeviceName != deviceName && inputDeviceName != deviceName)
        return nullptr;

    return new ManualAudioIODevice (deviceName, numInputs, numOutputs);
}

//==============================================================================
ManualAudioSetup::ManualAudioSetup (double sampleRate, int bufferSize, int numInputs, int numOutputs)
{
    // The type has to be registered before it can be selected by name.
    deviceManager.addAudioDeviceType (std::make_unique<ManualAudioIODeviceType> (numInputs, numOutputs));
    deviceManager.setCurrentAudioDeviceType (ManualAudioIODeviceType::typeName, false);

    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = ManualAudioIODeviceType::deviceName;
    // An empty name asks the manager for no input device, so a setup without inputs opens for
    // output only.
    setup.inputDeviceName = numInputs > 0 ? ManualAudioIODeviceType::deviceName : "";
    setup.sampleRate = sampleRate;
    setup.bufferSize = bufferSize;
    // With the defaults off, the manager uses the masks set below; 2 inputs give bits 0 and 1.
    setup.useDefaultInputChannels = false;
    setup.useDefaultOutputChannels = false;
    setup.inputChannels.setRange (0, numInputs, true);
    setup.outputChannels.setRange (0, numOutputs, true);

    error = deviceManager.setAudioDeviceSetup (setup, false);

    // An empty error alone doesn't prove that a device is there, so process() and the tests get a
    // message for that case too.
    if (error.isEmpty() && getDevice() == nullptr)
        error = "the manual device did not open";
}

ManualAudioSetup::~ManualAudioSetup()
{
    deviceManager.closeAudioDevice();
}

ManualAudioIODevice* ManualAudioSetup::getDevice() const
{
    return dynamic_cast<ManualAudioIODevice*> (deviceManager.getCurrentAudioDevice());
}

} // namespace kvtest
