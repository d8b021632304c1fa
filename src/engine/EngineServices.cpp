/*
 * Answers the engine's questions about the audio device, locks, options and gig loading from one
 * shared object whose pointers may be null. Each query tests the pointer it depends on and
 * otherwise gives a substitute: a fallback value, a private lock, an option's default text or
 * false. The sample rate, block size and channel queries all go through getCurrentDevice, so a
 * missing device manager and a closed device look the same to them.
 */
#include "engine/EngineServices.h"

#include "engine/GigManager.h"
#include "base/OptionReads.h"

EngineServices& EngineServices::getInstance()
{
    // Built on the first call; the language makes this initialisation thread-safe.
    static EngineServices instance;
    return instance;
}

juce::AudioIODevice* EngineServices::getCurrentDevice() const
{
    return deviceManager != nullptr ? deviceManager->getCurrentAudioDevice() : nullptr;
}

double EngineServices::getSampleRate() const
{
    // An open device that reports a rate of 0 also ends at the fallback.
    if (auto* device = getCurrentDevice())
        if (device->getCurrentSampleRate() > 0)
            return device->getCurrentSampleRate();

    return fallbackSampleRate;
}

int EngineServices::getBlockSize() const
{
    if (auto* device = getCurrentDevice())
        if (device->getCurrentBufferSizeSamples() > 0)
            return device->getCurrentBufferSizeSamples();

    return fallbackBlockSize;
}

int EngineServices::getNumActiveInputChannels() const
{
    int n = 0;

    if (auto* device = getCurrentDevice())
        n = device->getActiveInputChannels().countNumberOfSetBits();

    // A negative virtual count adds nothing: 2 active channels with -1 give 2, with 8 give 10.
    return n + juce::jmax (0, virtualInputChannels);
}

int EngineServices::getNumActiveOutputChannels() const
{
    int n = 0;

    if (auto* device = getCurrentDevice())
        n = device->getActiveOutputChannels().countNumberOfSetBits();

    return n + juce::jmax (0, virtualOutputChannels);
}

juce::StringArray EngineServices::getActiveChannelNames (bool inputs) const
{
    juce::StringArray result;

    if (auto* device = getCurrentDevice())
    {
        auto names = inputs ? device->getInputChannelNames() : device->getOutputChannelNames();
        auto active = inputs ? device->getActiveInputChannels() : device->getActiveOutputChannels();

        // Runs backwards so that a removal does not shift the indices still to be tested. With
        // names A, B, C and bits 0 and 2 set, only B goes.
        for (int i = names.size(); --i >= 0;)
            if (! active[i])
                names.remove (i);

        result = names;
    }

    return result;
}

juce::CriticalSection& EngineServices::getAudioCallbackLock() const
{
    if (deviceManager != nullptr)
        return const_cast<juce::CriticalSection&> (deviceManager->getAudioCallbackLock());

    return fallbackAudioLock;
}

juce::CriticalSection& EngineServices::getMidiCallbackLock() const
{
    if (deviceManager != nullptr)
        return const_cast<juce::CriticalSection&> (deviceManager->getMidiCallbackLock());

    return midiCallbackLock;
}

void EngineServices::setMasterGain (float gain)
{
    {
        // Taking the lock waits for a running callback to end; it is free again before the store
        // below.
        const juce::ScopedLock sl (getAudioCallbackLock());
    }

    masterGain.store (gain);
}

void EngineServices::broadcast (const juce::String& messageName) const
{
    if (broadcaster != nullptr)
        broadcaster->sendActionMessage (messageName);
}

bool EngineServices::getBoolOption (const char* key) const
{
    // Without options the default text is parsed as a number, so "1" is true and "0" or empty text
    // is false.
    return options != nullptr ? OptionKeys::readBool (*options, key) : OptionKeys::getDefaultText (key).getIntValue() != 0;
}

int EngineServices::getIntOption (const char* key) const
{
    return options != nullptr ? OptionKeys::readInt (*options, key) : OptionKeys::getDefaultText (key).getIntValue();
}

juce::String EngineServices::getStringOption (const char* key) const
{
    return options != nullptr ? OptionKeys::readText (*options, key) : OptionKeys::getDefaultText (key);
}

juce::String EngineServices::getStringOption (const char* key, const juce::String& computedDefault) const
{
    // Only for keys whose default is computed, not given by the catalogue.
    jassert (OptionKeys::getDefaultText (key).isEmpty());
    // The computed default is returned only when the key is absent; it is not written to the
    // options.
    return options != nullptr ? options->getValue (key, computedDefault) : computedDefault;
}

bool EngineServices::isLoadingGig() const
{
    return gigManager != nullptr && gigManager->loadingGig.load();
}
