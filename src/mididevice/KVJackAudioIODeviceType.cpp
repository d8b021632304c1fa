#include "mididevice/KVJackAudioIODeviceType.h"

#include "mididevice/KVJackAudioIODevice.h"

#include <jack/jack.h>

namespace
{
juce::StringArray clientNames (jack_client_t* client)
{
    juce::StringArray names;

    if (client != nullptr)
    {
        if (auto** ports = jack_get_ports (client, nullptr, nullptr, 0))
        {
            for (int i = 0; ports[i] != nullptr; ++i)
                names.addIfNotAlreadyThere (juce::String::fromUTF8 (ports[i]).upToFirstOccurrenceOf (":", false, false));

            jack_free (ports);
        }
    }

    return names;
}
} // namespace

KVJackAudioIODeviceType::KVJackAudioIODeviceType (std::unique_ptr<juce::AudioIODeviceType> juceType)
    : juce::AudioIODeviceType (juceType->getTypeName()), inner (std::move (juceType))
{
    inner->addListener (this);
}

KVJackAudioIODeviceType::~KVJackAudioIODeviceType()
{
    inner->removeListener (this);

    if (lister != nullptr)
        jack_client_close (lister);
}

jack_client_t* KVJackAudioIODeviceType::getLister()
{
    if (lister != nullptr && listerServerGone.load())
    {
        // A client whose server went away only frees what it holds here.
        jack_client_close (lister);
        lister = nullptr;
    }

    if (lister == nullptr)
    {
        jack_status_t status {};
        listerServerGone = false;
        lister = jack_client_open (listerClientName, JackNoStartServer, &status);

        if (lister != nullptr)
            jack_on_shutdown (lister, [] (void* gone) { static_cast<std::atomic<bool>*> (gone)->store (true); }, &listerServerGone);
    }

    return lister;
}

void KVJackAudioIODeviceType::audioDeviceListChanged()
{
    callDeviceChangeListeners();
}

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
    // JUCE's device opens a JACK client of its own, whose name the server may have
    // changed to keep it unique: the client that is new once the device exists is it.
    // (A client is known by its ports; JUCE's registers its own as it opens.)
    auto* client = getLister();
    const auto before = clientNames (client);
    std::unique_ptr<juce::AudioIODevice> device (inner->createDevice (outputDeviceName, inputDeviceName));

    juce::StringArray added;
    for (auto& name : clientNames (client))
        if (! before.contains (name))
            added.add (name);

    if (device == nullptr)
        return nullptr;

    return new KVJackAudioIODevice (std::move (device), added.size() == 1 ? added[0] : juce::String());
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
