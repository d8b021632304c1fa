#include "mididevice/KVJackAudioIODeviceType.h"

#include "mididevice/KVJackAudioIODevice.h"

KVJackAudioIODeviceType::KVJackAudioIODeviceType (std::unique_ptr<juce::AudioIODeviceType> juceType)
    : juce::AudioIODeviceType (juceType->getTypeName()), inner (std::move (juceType))
{
}

KVJackAudioIODeviceType::~KVJackAudioIODeviceType() = default;

void KVJackAudioIODeviceType::scanForDevices()                                { inner->scanForDevices(); }
juce::StringArray KVJackAudioIODeviceType::getDeviceNames (bool inputs) const { return inner->getDeviceNames (inputs); }
int KVJackAudioIODeviceType::getDefaultDeviceIndex (bool forInput) const      { return inner->getDefaultDeviceIndex (forInput); }
bool KVJackAudioIODeviceType::hasSeparateInputsAndOutputs() const             { return inner->hasSeparateInputsAndOutputs(); }

int KVJackAudioIODeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    // A device opened for one side only has no index on the other: asking JUCE's type
    // with its own device keeps "none" shown for the side that was not opened.
    if (auto* ours = dynamic_cast<KVJackAudioIODevice*> (device))
        return inner->getIndexOfDevice (ours->getWrappedDevice(), asInput);

    return -1;
}

juce::AudioIODevice* KVJackAudioIODeviceType::createDevice (const juce::String& outputDeviceName,
                                                            const juce::String& inputDeviceName)
{
    std::unique_ptr<juce::AudioIODevice> device (inner->createDevice (outputDeviceName, inputDeviceName));

    if (device == nullptr)
        return nullptr;

    return new KVJackAudioIODevice (std::move (device));
}

void KVJackAudioIODeviceType::replaceJuceJackType (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    for (int i = 0; i < types.size(); ++i)
    {
        if (types[i]->getTypeName() == "JACK" && dynamic_cast<KVJackAudioIODeviceType*> (types[i]) == nullptr)
        {
            std::unique_ptr<juce::AudioIODeviceType> juceType (types.removeAndReturn (i));
            types.insert (i, new KVJackAudioIODeviceType (std::move (juceType)));
            return;
        }
    }
}
