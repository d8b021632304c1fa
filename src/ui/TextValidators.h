#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/*
    The rules by which text fields all over the system accept OSC addresses, IP
    addresses, times, bar and beat positions, integers, and values typed either in the
    field's own unit or as a MIDI value with the suffix "m". Every dialog, label and
    inspector goes through these so that they all agree.

    The functions hold no state and may be called from any thread, except that a
    validator asked to show its error opens a box and so must run on the message thread.
*/

/** True when the trimmed text is one or more parts, each a "/" followed by letters,
    digits, "_", "+" or "-". With showError a failure shows a warning box. */
bool validateOscAddress (const juce::String& address, bool showError);

/** True when the trimmed text is a numeric IPv4 address: four decimal numbers 0..255
    joined by full stops. */
bool isValidIpAddress (const juce::String& text);

/** The isValidIpAddress test; with showError a failure shows a warning box. */
bool validateIpAddress (const juce::String& text, bool showError);

/** Reads "s[.f]", "m:s[.f]" or "h:m:s[.f]" (no spaces); the fraction's digits are
    tenths, hundredths and thousandths of a second. All outputs start at 0 and keep what
    was read even on failure. True when hours < 100, minutes < 60, seconds < 60 and the
    fraction has at most three digits. */
bool parseTimeText (const juce::String& text, int& hours, int& minutes, int& seconds, int& milliseconds);

/** Whether parseTimeText accepts the text. */
bool isValidTimeText (juce::String text);

/** A bar 1..99999, optionally followed by "." or ":" and a beat 0..99. */
bool isValidBarBeatText (juce::String text);

/** Reads "bar[.beat]" or "bar[:beat]"; a beat of 0 or no beat becomes 1. Without a match
    the outputs are left alone; otherwise they are set and the result is true when bar is
    1..99999 and beat 1..99. */
bool parseBarBeatText (juce::String text, int& bar, int& beat);

/** Optional spaces, an optional minus sign, digits, optional spaces. */
bool isSignedIntegerText (juce::String text);

/** Trims the caller's text in place; true when the result is not empty and all digits. */
bool isUnsignedIntegerText (juce::String& text);

/** True when the trimmed text is empty. */
bool isBlank (const juce::String& text);

/** The trimmed text, without its surrounding double quotes when it is longer than two
    characters and both starts and ends with one. */
juce::String stripQuotes (juce::String text);

/** Reads a MIDI value written with the suffix "m" ("64m"). midiValue is -1 unless the
    text is such a value, and is limited to -1..127. */
bool parseMidiSuffixValue (juce::String text, int& midiValue);

/** Reads a value typed in the field's unit ("12.5") or as a MIDI value ("64m", scaled
    from 0..127 onto minimum..maximum). result starts as defaultValue and stays so when
    the text is no such number (false). With clamp, result is limited to the range and
    the function returns true; without, it returns whether the value lies in the range. */
bool parseValueOrMidiValue (const juce::String& text, double& result, bool clamp,
                            double defaultValue, double minimum, double maximum);

/** A percentage 0..100 or a MIDI value with "m", clamped; 0 for text that is no number. */
double parsePercentOrMidiValue (juce::String text);

/** A time of seconds, minutes:seconds or hours:minutes:seconds with 0 hours. Ready before
    any other static object that includes this header, so fields may copy it at start-up. */
inline const std::function<bool (juce::String)> defaultMinutesSecondsValidator = [] (juce::String text)
{
    int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
    return parseTimeText (text, hours, minutes, seconds, milliseconds) && hours == 0;
};
