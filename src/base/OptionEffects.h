#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/**
    What setting some options does beyond storing them, done by the running services.
    The options store stores and saves, and tells these effects about the change; Globals
    implements them and hands them to the store while it exists. Without them an
    option is only stored.

    Threads: message thread; the implementation takes the locks the services need
    (the MIDI-callback lock for the MIDI handling settings).
*/
class OptionEffects
{
public:
    virtual ~OptionEffects() = default;

    /** The program-change bank (MSB x 128 + LSB) changed. */
    virtual void programBankChanged (int bank) = 0;

    /** Accepting program changes from any device was switched on or off. */
    virtual void acceptAnyProgramChangeChanged (bool accept) = 0;

    /** Song select as program change changed (channel 1..16). */
    virtual void songSelectToProgramChangeChanged (bool enabled, int channel) = 0;

    /** The device may no longer send program changes. */
    virtual void allowedProgramChangeDeviceRemoved (const juce::String& deviceName) = 0;

    /** The devices that may send program changes. */
    virtual juce::StringArray getAllowedProgramChangeDevices() = 0;

    /** The audio device's state as it is to be stored, null for none. */
    virtual std::unique_ptr<juce::XmlElement> createAudioDeviceState() = 0;
};
