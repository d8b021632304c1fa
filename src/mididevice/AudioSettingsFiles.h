#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/*
    Audio set-ups kept in files, one per audio interface, so that a performer switches
    interfaces by loading a file instead of choosing device, sample rate, buffer size
    and channels by hand. The audio page of the options has a save and a load button.

    An audio settings file (".kvaudiosettings", by default in the AudioSettings folder)
    is a UTF-8 XML document whose root is the device manager's state element
    DEVICESETUP, the same element the option "audioDeviceState" holds, so a file and
    that option are interchangeable.

    Loading only prepares the device manager (the audio page's apply button then
    rebuilds the running gig's audio around it) and stores its state in
    "audioDeviceState".

    Threads: message thread.
*/

/** The extension and chooser pattern of audio settings files. */
constexpr const char* audioSettingsPattern = "*.kvaudiosettings";

/** Writes the device manager's current state element to the file. Fails, writing
    nothing, when no device set-up was ever chosen (there is no state to keep). */
juce::Result writeAudioSettingsFile (juce::AudioDeviceManager& deviceManager, const juce::File& file);

/** What reading an audio settings file did. */
enum class AudioSettingsRead
{
    loaded,             ///< the device manager was set up from the file
    nothingToRead,      ///< missing or empty file: nothing happened
    notAudioSettings    ///< not XML, or another root: the device manager is untouched
};

/** Sets the device manager up from the file: the device list is scanned again (for
    interfaces plugged in since start-up), the stored device is opened without falling
    back to the default device (a missing one leaves no device open), and the state is
    stored in "audioDeviceState". The root name DEVICESETUP is compared ignoring case. */
AudioSettingsRead readAudioSettingsFile (juce::AudioDeviceManager& deviceManager, const juce::File& file);

/** The audio page's save button: the save chooser "Save Audio Settings" in the
    AudioSettings folder, then, without waiting, "Audio Settings" naming the file, or a
    warning naming the failure. Nothing without a device manager. */
void saveAudioSettingsFile (juce::AudioDeviceManager* deviceManager);

/** The audio page's load button: the open chooser "Load Audio Settings", then the file
    is read; true when the device manager was set up from it (the page then refreshes
    and shows its apply button, and "Audio Settings Loaded" asks for apply or Escape). A
    file that is not audio settings shows "This file does not contain audio settings
    information." without waiting. */
bool loadAudioSettingsFile (juce::AudioDeviceManager* deviceManager);
