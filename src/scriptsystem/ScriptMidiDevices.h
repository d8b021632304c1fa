#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/*
    What the MIDI device functions of scripts reach of the application: the physical
    MIDI input and output names in use, and sending at once through an open output (and
    listing it in the MIDI monitor). The application implements it and hands it over
    once at start-up (install); until then a script that calls one of these functions
    gets a script log line saying the MIDI devices are not connected, and empty lists.

    Threads: installed on the message thread before any script runs; called on the
    script's thread.
*/
class ScriptMidiDevices
{
public:
    virtual ~ScriptMidiDevices() = default;

    /** The physical MIDI input names in use, in list order. */
    virtual juce::StringArray getInputNames() = 0;

    /** The physical MIDI output names in use, in list order. */
    virtual juce::StringArray getOutputNames() = 0;

    /** Sends the message at once through the named open output and lists it in the
        MIDI monitor; false when no output of that name is open. The output stays alive
        for the call even when its device goes away meanwhile. */
    virtual bool sendNow (const juce::String& outputName, const juce::MidiMessage& message) = 0;

    //==============================================================================
    /** Hands the application's devices over (null takes them back). */
    static void install (ScriptMidiDevices* devices) noexcept;

    /** The installed devices, or null (nothing reported). */
    static ScriptMidiDevices* getInstance() noexcept;

    /** The installed devices; null, with a script log line naming what is missing,
        when none are. */
    static ScriptMidiDevices* getOrReportMissing();

    /** The text of that script log line. */
    static juce::String getMissingMessage();
};
