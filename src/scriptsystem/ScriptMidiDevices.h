#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <functional>

/*
    What the MIDI device functions of scripts reach of the application: the physical
    MIDI input and output names in use, sending at once through an open output (and
    listing it in the MIDI monitor), and whether the setlist view shows. The application
    sets the functions at start-up; unset, there are no devices, nothing is sent and
    the setlist view counts as hidden.

    Threads: set on the message thread before any script runs; called on the script's
    thread.
*/
struct ScriptMidiDevices
{
    /** The physical MIDI input names in use, in list order. */
    static std::function<juce::StringArray()> inputNames;

    /** The physical MIDI output names in use, in list order. */
    static std::function<juce::StringArray()> outputNames;

    /** Sends the message at once through the named open output and lists it in the
        MIDI monitor; false when no output of that name is open. The output stays alive
        for the call even when its device goes away meanwhile. */
    static std::function<bool (const juce::String& outputName, const juce::MidiMessage& message)> sendNow;

    /** True while the main window's setlist view shows. */
    static std::function<bool()> isSetlistViewShowing;
};
