#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/**
    The system's audio device manager: JUCE's device manager plus the MIDI handling
    settings that the MIDI input layer consults for every incoming message (song select
    turned into program changes, and which devices may send program changes).

    This is the minimal form that the MIDI device layer will complete; the fields are
    already guarded as they will be.

    Threads: the settings are written under getMidiCallbackLock() (the "Globals MIDI
    lock") because MIDI input threads read them under the same lock.
*/
class KVAudioDeviceManager : public juce::AudioDeviceManager
{
public:
    KVAudioDeviceManager() = default;

    /** Sets whether song select messages become program changes, and on which channel
        (1..16). Takes the MIDI lock. */
    void setSongSelectToProgramChange (bool enabled, int channel);

    bool songSelectToProgramChange = false;   ///< guarded by the MIDI lock
    int songSelectChannel = 1;                ///< guarded by the MIDI lock
    bool acceptAnyProgramChange = true;       ///< guarded by the MIDI lock
    juce::StringArray allowedProgramChangeDevices; ///< guarded by the MIDI lock

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVAudioDeviceManager)
};
