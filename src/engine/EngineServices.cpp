#include "engine/EngineServices.h"

#include "engine/GigManager.h"

EngineServices& EngineServices::getInstance()
{
    static EngineServices instance;
    return instance;
}

juce::AudioIODevice* EngineServices::getCurrentDevice() const
{
    return deviceManager != nullptr ? deviceManager->getCurrentAudioDevice() : nullptr;
}

double EngineServices::getSampleRate() const
{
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
        const juce::ScopedLock sl (getAudioCallbackLock());
    }

    masterGain.store (gain);
}

void EngineServices::broadcast (const juce::String& messageName) const
{
    if (broadcaster != nullptr)
        broadcaster->sendActionMessage (messageName);
}

bool EngineServices::getBoolOption (const juce::String& key, bool defaultValue) const
{
    return options != nullptr ? options->getBoolValue (key, defaultValue) : defaultValue;
}

int EngineServices::getIntOption (const juce::String& key, int defaultValue) const
{
    return options != nullptr ? options->getIntValue (key, defaultValue) : defaultValue;
}

juce::String EngineServices::getStringOption (const juce::String& key, const juce::String& defaultValue) const
{
    return options != nullptr ? options->getValue (key, defaultValue) : defaultValue;
}

bool EngineServices::isLoadingGig() const
{
    return gigManager != nullptr && gigManager->loadingGig.load();
}
