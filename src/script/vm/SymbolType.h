#pragma once

#include <cstdint>

/*
    The type vocabulary of KVScript, shared by the compiler and the virtual machine:
    the compiler types every symbol and expression with these numbers, and several
    instructions carry them as operands (array types, element types, MIDI message
    kinds, type tags of OSC arguments). The numbers are part of the compiled code
    and must never change.

    An array type is its element type plus 33 (ST_A_Boolean = ST_Boolean + 33 ...
    ST_A_ScriptBlock = ST_ScriptBlock + 33); the array types lie strictly between
    ST_ArrayTypeStart and ST_ArrayTypeEnd.
*/
enum SymbolType : std::uint32_t
{
    ST_Void = 0,
    ST_Boolean = 1,
    ST_String = 2,
    ST_Integer = 3,
    ST_Double = 4,
    ST_Note = 5,
    ST_PitchBend = 6,
    ST_ControlChange = 7,
    ST_AfterTouch = 8,
    ST_PolyTouch = 9,
    ST_ProgramChange = 10,
    ST_MidiMessage = 11,
    ST_SysexMessage = 12,
    ST_OSCAddress = 13,
    ST_MidiInBlock = 14,
    ST_MidiOutBlock = 15,
    ST_PluginBlock = 16,
    ST_Block = 17,
    ST_AudioMixerBlock = 18,
    ST_StreamingFilePlayerBlock = 19,
    ST_MidiInDevice = 20,
    ST_Widget = 21,
    ST_RampGenerator = 22,
    ST_SquareWaveGenerator = 23,
    ST_ADSR = 24,
    ST_LFO = 25,
    ST_Generator = 26,
    ST_PluginParameterContinuous = 27,
    ST_PluginParameterIntegerRange = 28,
    ST_PluginParameterDiscreteStrings = 29,
    ST_GenericPluginParameter = 30,
    ST_Dynamic = 31,
    ST_ScriptBlock = 32,
    ST_ArrayTypeStart = 33,
    ST_A_Boolean = 34,
    ST_A_String = 35,
    ST_A_Integer = 36,
    ST_A_Double = 37,
    ST_A_Note = 38,
    ST_A_PitchBend = 39,
    ST_A_ControlChange = 40,
    ST_A_AfterTouch = 41,
    ST_A_PolyTouch = 42,
    ST_A_ProgramChange = 43,
    ST_A_MidiMessage = 44,
    ST_A_SysexMessage = 45,
    ST_A_OSCAddress = 46,
    ST_A_MidiInBlock = 47,
    ST_A_MidiOutBlock = 48,
    ST_A_PluginBlock = 49,
    ST_A_Block = 50,
    ST_A_AudioMixerBlock = 51,
    ST_A_StreamingFilePlayerBlock = 52,
    ST_A_MidiInDevice = 53,
    ST_A_Widget = 54,
    ST_A_RampGenerator = 55,
    ST_A_SquareWaveGenerator = 56,
    ST_A_ADSR = 57,
    ST_A_LFO = 58,
    ST_A_Generator = 59,
    ST_A_PluginParameterContinuous = 60,
    ST_A_PluginParameterIntegerRange = 61,
    ST_A_PluginParameterDiscreteStrings = 62,
    ST_A_GenericPluginParameter = 63,
    ST_A_Dynamic = 64,
    ST_A_ScriptBlock = 65,
    ST_ArrayTypeEnd = 66,
    ST_AnyArray = 67,
    ST_EmptyArray = 68,
    ST_Undefined = 69
};
