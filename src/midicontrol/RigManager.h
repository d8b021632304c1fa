#pragma once

#include <juce_core/juce_core.h>

/**
    The rig manager: named rigs of MIDI device and control aliases (option "rig_setup").

    This is the minimal form that the MIDI control subsystem will replace: it keeps the
    RIG_SETUP element it was given and hands it back.

    Threads: message thread.
*/
class RigManager
{
public:
    RigManager();
    ~RigManager();

    /** Replaces the rigs from a RIG_SETUP element. */
    void restoreFromXml (const juce::XmlElement& rigSetup);

    /** The rigs as a RIG_SETUP element. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** Takes the rigs of another rig manager. */
    void copyFrom (const RigManager& other);

    /** The alias name that the current rig gives the MIDI device (its first device
        item for that device name, compared exactly); empty when there is none or no
        current rig. */
    juce::String getAliasForMidiDevice (const juce::String& midiDeviceName) const;

    /** The MIDI device that the current rig's first device item of that alias name
        (compared exactly) stands for; empty when there is none or no current rig. */
    juce::String getMidiDeviceForAlias (const juce::String& aliasName) const;

    /** The physical MIDI inputs whose MIDI clock the current rig follows (its device
        items with "respondsToMidiClock" set). */
    juce::StringArray getInputsRespondingToMidiClock() const;

    /** Gives every MIDI input of the current rig's items its alias identifier (the
        inputs take aliases once the MIDI device layer has them). */
    void applyCurrentRigToMidiInputs();

private:
    std::unique_ptr<juce::XmlElement> rigs;

    const juce::XmlElement* findCurrentRig() const;
    juce::String aliasNameOfUid (juce::int64 uid) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RigManager)
};

/** Deletes the Rig Manager window when it exists. */
void closeRigManagerWindow();
