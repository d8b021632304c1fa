#pragma once

#include "internalplugins/streamingplayer/actions/MarkerActionRegistry.h"

#include <juce_audio_basics/juce_audio_basics.h>

/**
    The fourteen kinds of marker action: what executing each one does, and the typed
    readers of an action's values (which the state gives back as text: "1" and "0" act
    as true and false, numeric texts as numbers).

    Execute functions run on "ActionScheduler"; they return at once when the action is
    disabled ("actionEnabled" false) and do nothing when their target is missing (no
    engine, no rackspace, an unknown name or handle); an unknown name or handle, or a
    MIDI target that took nothing, is logged with the action and shown on the main
    window's message line.
*/
class MarkerActionKinds
{
public:
    using Values = MarkerActionRegistry::Values;

    /** Registers the fourteen kinds' execute functions. */
    static void registerAll (MarkerActionRegistry& registry);

    static bool getBoolValue (const Values& values, const juce::String& key, bool defaultValue);
    static int getIntValue (const Values& values, const juce::String& key, int defaultValue);
    static double getDoubleValue (const Values& values, const juce::String& key, double defaultValue);
    static juce::String getStringValue (const Values& values, const juce::String& key, const juce::String& defaultValue);
    static bool isActionEnabled (const Values& values)   { return getBoolValue (values, "actionEnabled", true); }

    /** The MIDI message of a Send MIDI Message action: its SysEx text ("long", checked
        here, as the state may hold anything) or its packed bytes ("short"); false when
        there is no valid message. */
    static bool buildMidiMessage (const Values& values, juce::MidiMessage& message);
};
