#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/*
    The validators that the dial-pad value labels install by default. Each label holds
    its own copy, so an owner may replace one label's rule without touching the others.
    The function objects are ready before any static object of a file that includes
    this header. Any thread.
*/

/** A signed integer ("-12", " 7 ") within minimum..maximum when checkRange is set. */
bool isValidIntegerEntry (juce::String text, bool checkRange, int minimum, int maximum);

/** An optional minus, digits, an optional "." and digits (blanks around allowed), within
    minimum..maximum when checkRange is set. */
bool isValidRealEntry (juce::String text, bool checkRange, double minimum, double maximum);

/** A percentage 0..100, or a MIDI value 0..127 with the suffix "m". */
bool isValidPercentEntry (juce::String text);

/** A note name giving 0..127, or an unsigned integer up to 127. */
bool isValidNoteEntry (juce::String text);

/** Four numbers of one to three digits, each below 256, joined by full stops. */
bool isValidIPv4Entry (juce::String text);

/** A time of seconds, minutes:seconds or hours:minutes:seconds with an optional fraction. */
bool isValidTimeEntry (juce::String text);

inline const std::function<bool (juce::String, bool, int, int)> defaultIntegerValidator = isValidIntegerEntry;
inline const std::function<bool (juce::String, bool, double, double)> defaultRealValidator = isValidRealEntry;
inline const std::function<bool (juce::String)> defaultPercentValidator = isValidPercentEntry;
inline const std::function<bool (juce::String)> defaultTimeValidator = isValidTimeEntry;
