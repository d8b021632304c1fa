#pragma once

#include <juce_core/juce_core.h>

/*
    The names under which compiled scripts enter their event callbacks, shared by the
    compiler (which makes them) and the script owners (which look them up).

    Event kind codes: 3 NoteEvent, 4 NoteOnEvent, 5 NoteOffEvent, 6 PitchBendEvent,
    7 ControlChangeEvent, 8 AfterTouchEvent, 9 PolyTouchEvent, 10 ProgramChangeEvent,
    11 MidiMessageEvent, 12 SysexEvent, 13 pluginParameterChange, 14 widgetChange,
    15 timePassing, 16 timePassed. System event codes: 2 Playhead, 3 Tap, 4 GigLoaded,
    5 GlobalTranspose.

    Pure functions; any thread.
*/

/** The name of an event kind code; empty for any other code. */
juce::String getCallbackKindName (int eventKind);

/** prefix + "_" + the event kind's name. */
juce::String makeCallbackFunctionName (const juce::String& prefix, int eventKind);

/** "$sysEvent_" + the system event's name ("$sysEvent_" alone for an unknown code). */
juce::String getSystemEventCallbackName (int systemEvent);
