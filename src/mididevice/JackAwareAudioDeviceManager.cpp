/*
 * Lets JUCE fill the list of device types first, because the replacement that follows works on the
 * entries already in it.
 */
#include "mididevice/JackAwareAudioDeviceManager.h"

#include "mididevice/KVJackAudioIODeviceType.h"

JackAwareAudioDeviceManager::JackAwareAudioDeviceManager() = default;
JackAwareAudioDeviceManager::~JackAwareAudioDeviceManager() = default;

void JackAwareAudioDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    juce::AudioDeviceManager::createAudioDeviceTypes (types);
    KVJackAudioIODeviceType::replaceJuceJackType (types);
}
