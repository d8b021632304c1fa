#pragma once

#include <juce_core/juce_core.h>

/*
    The time and level texts of the streaming player's editor: every view shows times
    as [hh:]mm:ss[.mmm] and volumes as decibels with one decimal place.

    Threads: any (no state).
*/

/** "mm:ss" or, from one hour on, "hh:mm:ss"; with milliseconds ".mmm" is appended
    after the time has been rounded to the nearest millisecond. Negative times read as 0. */
juce::String formatTimeText (double seconds, bool withMilliseconds);

/** Seconds of a time text "s[.f]", "m:s[.f]" or "h:m:s[.f]"; 0 when the text is refused. */
double parseTimeTextToSeconds (const juce::String& text);

/** "-6.0 dB": 20 log10 (gain) with one decimal place; "-0.0" is shown as "0.0". */
juce::String gainToDecibelText (double gain);

/** The gain of a decibel text ("-6", "-6 dB", "+3db"), limited to -72..+10 dB. */
double decibelTextToGain (const juce::String& text);
