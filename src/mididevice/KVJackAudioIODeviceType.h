#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

struct _jack_client;

/**
    The "JACK" device type of the system: JUCE's JACK type, whose devices are wrapped
    in KVJackAudioIODevice (buffer sizes of powers of two, the server asked for the
    chosen size, a change of the server's size followed, connections the device missed
    looked at again). What JUCE's type tells its listeners (a device's channels changed
    with its connections) it passes on to this type's own, the device manager among them.

    To tell JUCE's client among the server's (the server may rename it to keep it
    unique), the type lists the clients before and after JUCE's device opens, with a
    client of its own that stays open while the type lives: opening and closing one
    around every device JUCE makes (the device manager makes several while it picks
    one) could leave the JACK library stuck in the close on a loaded machine.

    Threads: message thread.
*/
class KVJackAudioIODeviceType : public juce::AudioIODeviceType,
                                private juce::AudioIODeviceType::Listener
{
public:
    explicit KVJackAudioIODeviceType (std::unique_ptr<juce::AudioIODeviceType> juceType);
    ~KVJackAudioIODeviceType() override;

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

    /** Replaces JUCE's "JACK" type in the list by this one (in its place); a list
        without one is left as it is. For AudioDeviceManager::createAudioDeviceTypes. */
    static void replaceJuceJackType (juce::OwnedArray<juce::AudioIODeviceType>& types);

private:
    void audioDeviceListChanged() override;

    /** The client that lists the server's clients: opened when first needed, and again
        after the server it was on went away. */
    _jack_client* getLister();

    std::unique_ptr<juce::AudioIODeviceType> inner;
    _jack_client* lister = nullptr;
    std::atomic<bool> listerServerGone { false };

    static constexpr const char* listerClientName = "KV Client List";

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVJackAudioIODeviceType)
};
