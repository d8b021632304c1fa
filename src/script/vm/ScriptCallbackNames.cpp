/*
 * Turns numeric event codes into the text of script callback names. An event kind is first mapped
 * to a fixed word and then joined to a prefix, while a system event gets its word appended to a
 * fixed start.
 */
#include "script/vm/ScriptCallbackNames.h"

juce::String getCallbackKindName (int eventKind)
{
    switch (eventKind)
    {
        case 3:  return "NoteEvent";
        case 4:  return "NoteOnEvent";
        case 5:  return "NoteOffEvent";
        case 6:  return "PitchBendEvent";
        case 7:  return "ControlChangeEvent";
        case 8:  return "AfterTouchEvent";
        case 9:  return "PolyTouchEvent";
        case 10: return "ProgramChangeEvent";
        case 11: return "MidiMessageEvent";
        case 12: return "SysexEvent";
        case 13: return "pluginParameterChange";
        case 14: return "widgetChange";
        case 15: return "timePassing";
        case 16: return "timePassed";
        default: return {};
    }
}

juce::String makeCallbackFunctionName (const juce::String& prefix, int eventKind)
{
    // With the prefix "Keys" and kind 4 the result is "Keys_NoteOnEvent"; with an unknown kind it
    // is "Keys_".
    return prefix + "_" + getCallbackKindName (eventKind);
}

juce::String getSystemEventCallbackName (int systemEvent)
{
    juce::String name ("$sysEvent_");

    switch (systemEvent)
    {
        case 2:  return name + "Playhead";
        case 3:  return name + "Tap";
        case 4:  return name + "GigLoaded";
        case 5:  return name + "GlobalTranspose";
        default: return name;
    }
}
