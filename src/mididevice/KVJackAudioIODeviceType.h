#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/**
    The "JACK" device type of the system: JUCE's JACK type, whose devices are wrapped
    in KVJackAudioIODevice (buffer sizes of powers of two, the server asked for the
    chosen size, a change of the server's size followed, connections the device missed
    looked at again). What JUCE's type tells its listeners (a device's channels changed
    with its connections) it passes on to this type's own, the device manager among them.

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

    std::unique_ptr<juce::AudioIODeviceType> inner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVJackAudioIODeviceType)
};
