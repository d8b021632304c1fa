#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/**
    A plain audio device manager whose "JACK" type is the system's own
    (KVJackAudioIODeviceType), for the audio options page's second manager, so that
    it lists the same buffer sizes the live device will accept.

    Threads: message thread.
*/
class JackAwareAudioDeviceManager : public juce::AudioDeviceManager
{
public:
    JackAwareAudioDeviceManager();
    ~JackAwareAudioDeviceManager() override;

    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackAwareAudioDeviceManager)
};
