#pragma once

#include "scriptsystem/SystemFunctionCatalogue.h"

namespace juce { class OSCArgument; }

/*
    The families of system-function implementations. Each adds its implementations
    to the catalogue's table under their group and name; the catalogue calls every
    one of them once when it is built. A family of a subsystem that is added later
    goes here too.
*/
/** The C library's pseudo-random generator as the random functions use it: values
    0 to 32767, reseeded with the time by every prelude build. */
struct SystemFunctionRandom
{
    static int next() noexcept;
    static void reseed();
};

/** The conversions of the string functions that other code and the tests share. */
struct StringFunctionHelpers
{
    /** The value as an unsigned 32-bit number in lower-case hexadecimal, with a "0"
        in front when the digit count is odd: 0 "00", 255 "ff", -1 "ffffffff". */
    static juce::String intToHexString (std::int32_t value);

    /** The same written into a buffer of at least maxHexStringLength bytes (no null);
        returns the number of bytes. */
    static int writeHexString (std::int32_t value, char* buffer) noexcept;
    static constexpr int maxHexStringLength = 8;

    /** DoubleToString's text: for places above 0 the value in fixed notation with that
        many decimals, as juce::String (value, places) writes it; otherwise the value
        rounded to the nearest integer (halves away from zero, NaN as 0) in decimal.
        Written into a buffer of at least maxDoubleStringLength bytes (no null); returns
        the number of bytes, or -1 for what only juce::String (value, places) writes (a
        value that is not finite, more than maxDoublePlaces places). */
    static int writeDoubleString (double value, int places, char* buffer) noexcept;
    static constexpr int maxDoubleStringLength = 48, maxDoublePlaces = 60;

    /** The value in 7-bit groups, two hexadecimal digits each, most significant first,
        padded to minByteLength groups; raises "Invalid minByteLength value" outside
        1..64. */
    static juce::String intTo7BitHexString (std::int32_t value, int minByteLength);

    /** The comma-separated fields of a line (at most 256), each unquoted and trimmed. */
    static juce::StringArray parseCSV (const juce::String& line);

    /** The same into fields[0] to fields[maxFields - 1]; returns the number of fields. */
    static int parseCSVFields (const juce::String& line, juce::String* fields, int maxFields);

    /** Seconds from "h:m:s:hundredths" and its shorter forms; -1 for any other count
        of fields. */
    static double timeStringToSeconds (const juce::String& text);

    /** The text with each line feed that does not follow a carriage return written
        as CR LF. */
    static juce::String withCarriageReturns (const juce::String& text);

    /** The C library's atoi reading limited to the 32-bit range. */
    static std::int32_t stringToInt (const juce::String& text) noexcept;
};

/** How the OSC functions read an argument of a message as another type: an int32, a
    float32 (rounded halves away from zero; as text with six significant digits), a
    string (read as a number from its start); any other type gives -1, -1.0 or "". */
struct OSCArgumentReading
{
    static std::int32_t asInteger (const juce::OSCArgument& argument);
    static double asDouble (const juce::OSCArgument& argument);
    static juce::String asString (const juce::OSCArgument& argument);
};

/** The arithmetic of the widget and colour functions. */
struct WidgetFunctionMath
{
    /** A colour (ARGB bits as a signed 32-bit number) from fractions 0..1, each clamped:
        red, green and blue rounded from x 255, alpha truncated from x 255.996. */
    static std::int32_t colourFromRgba (double red, double green, double blue, double alpha) noexcept;

    /** The value at four decimals reduced modulo 1, keeping the sign: 1.25 gives 0.25,
        -0.25 gives -0.25, 2.0 gives 0. */
    static double fractionModulo (double value) noexcept;
};

/** The conversions of the tempo and metronome functions. */
struct TransportFunctionMath
{
    /** The metronome level in whole percent: clamped to 0..1, x 100, truncated. */
    static int metronomePercent (double volume) noexcept;

    /** A click player's volume parameter as the script reads it: truncated to hundredths. */
    static double metronomeVolumeFromParameter (float value) noexcept;

    /** The tempo a script sets: clamped to 20..640 as a 32-bit float. */
    static float clampedTempo (double bpm) noexcept;
};

/** Where a program that a script starts is found. */
struct ExternalProgramLookup
{
    /** The executable file a program name stands for: a name with a "/" as a path (from
        the working folder when relative), any other name in the folders of PATH. Empty
        when there is no such executable. */
    static juce::String findExecutable (const juce::String& program);
};

/** The program-change key of the gig's and the setlists' maps. */
struct ProgramChangeKeys
{
    /** program + 256 x bank, with bank = lsb + 128 x msb. */
    static int keyOf (int program, int msb, int lsb) noexcept;
};

/** The time helpers of the system functions. */
struct SystemFunctionTime
{
    /** The pause Sleep makes: 1 to 2000 ms. */
    static int clampSleepMilliseconds (int requested) noexcept;

    /** A wall-clock time in milliseconds as local time with a strftime format; empty
        for an empty format or a year outside 0..9999. */
    static juce::String formatTime (double timeInMs, const juce::String& format);
};

class MIDIMessageReceiver;

/** The block handles scripts pass to system functions, and what scripts send into a
    MIDI In block. */
struct SystemFunctionBlocks
{
    /** Raises "Attempt to access plugin that is either missing or not enabled for
        KVScript" for the handle -1, which marks such a block. */
    static void checkHandle (const void* handle);

    /** The MIDI In block a handle names while it is one of the script's rackspace's
        blocks, else nullptr; the handle -1 raises as checkHandle does. */
    static MIDIMessageReceiver* findMidiInBlock (RuntimeEngine& engine, const void* handle);

    /** The message into the block's timed queue, due at the time (ms of the block's
        clock): emitted as it stands, or run through the block's input path. The queue
        is bounded: a full queue drops the message, and the first drop after a message
        got in writes one line to the script log. */
    static void queueIntoMidiInBlock (MIDIMessageReceiver& block, const juce::MidiMessage& message,
                                      double dueMs, bool runsInputPath);
};

namespace SystemFunctionFamilies
{
    /** Size, ClearArray, iMin, iMax, Sort, Reverse, RemoveLast, the Append functions,
        the smallest and largest values and IndexOf. */
    void addArrayFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** Rounding, elementary functions, random numbers, MIDI and parameter scaling,
        curve components and threshold detectors. */
    void addMathFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** Text handling, conversions, note names, hexadecimal, environment variables and
        text files. */
    void addStringFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** The note-message functions that transform and build note messages. */
    void addMidiMessageFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** The scriptlet block's functions: user variables, texts, parameters and MIDI
        out of the block. */
    void addScriptletFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** The note trackers, auto sustainers, note mapper and chord recognizer, and the
        trackers' release into a MIDI In block or out of a scriptlet block. */
    void addNoteTrackingFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** The generators' start, stop and settings, the ADSR envelopes and the owner's
        generator tick. */
    void addGeneratorFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** Sysex messages as text, from text, and their bytes. */
    void addSysexFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** A rackspace script's MIDI into its MIDI In blocks (timed queue, input path) and
        out of its MIDI Out blocks, and what it reads of a MIDI In block. */
    void addMidiBlockFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** Program changes from scripts, injected MIDI, the physical MIDI devices and
        sending straight out of them. */
    void addMidiDeviceFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** The MIDI sequences stepped by hand (into MIDI In blocks or out of a scriptlet)
        and the Link session switch. */
    void addMidiSequenceFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** Log and message output, shell commands, pauses, modifier keys, time and the tempo tap. */
    void addLogAndUtilityFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** OSC targets, sends and the script's OSC message values. */
    void addOSCFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** Widget values, captions, bounds, visibility, curves, mappings and colours. */
    void addWidgetFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** External widgets and their binding by name. */
    void addExternalWidgetFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** Rackspace tempos, names and counts, and rackspace and variation switches. */
    void addRackspaceFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** Tempo, time signature, play head, transpose, metronome and panic. */
    void addTransportFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** Plug-in blocks: parameters, programs, bypass, captions, user presets, editor
        windows and replacement. */
    void addPluginBlockFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** The channel strips of a rackspace's audio mixer blocks: count and names. */
    void addAudioMixerFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** A rackspace's streaming audio player blocks: tracks, markers, track selection
        and jumps to a marker. */
    void addStreamingPlayerFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** Starting and stopping other programs with an argument list. */
    void addExternalApplicationFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** Setlists, songs and song parts: reading, stepping and renaming. */
    void addSongFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** The main window: visibility, order, minimising, kiosk and full screen, state. */
    void addWindowFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** Closing the plug-in editor windows of the rackspaces. */
    void addEditorWindowFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** Moving rackspaces and songs, program-change lookups, next and previous. */
    void addMoveAndLookupFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** The main window's views, song-part snapshots, the tuner, the global rackspace's
        panels, scrolling the front panels and the rig manager window. */
    void addViewFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** The wiring view's block operations and inserting a favourite. */
    void addWiringOperationFunctions (SystemFunctionCatalogue::ImplementationTable&);

    /** The lyrics window: shown or hidden, and moved to a marker, part, line or place. */
    void addChordProFunctions (SystemFunctionCatalogue::ImplementationTable&);
}
