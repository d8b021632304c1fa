/*
 * Writes the song select settings under the MIDI lock; channel 0 becomes 1.
 */
#include "midi/KVAudioDeviceManager.h"

void KVAudioDeviceManager::setSongSelectToProgramChange (bool enabled, int channel)
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    songSelectToProgramChange = enabled;
    songSelectChannel = juce::jlimit (1, 16, channel);
}
