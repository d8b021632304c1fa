/*
 * Converts times and gains to the editor's texts and back, without any state.
 */
#include "internalplugins/streamingplayer/editor/StreamingPlayerText.h"

#include "ui/TextValidators.h"

#include <cmath>

juce::String formatTimeText (double seconds, bool withMilliseconds)
{
    // Written as a negation so that NaN, which fails every comparison, becomes 0 as well.
    if (! (seconds > 0.0))
        seconds = 0.0;

    juce::int64 whole = (juce::int64) seconds;
    int millis = 0;

    if (withMilliseconds)
    {
        // Rounding the whole time once lets the carry reach the minutes: 59.9996 s becomes 60000
        // ms and reads "01:00.000". Without milliseconds the fraction is cut off, so 59.9 s reads
        // "00:59".
        const auto totalMillis = (juce::int64) std::llround (seconds * 1000.0);
        whole = totalMillis / 1000;
        millis = (int) (totalMillis % 1000);
    }

    const auto hours = whole / 3600;
    juce::String text;

    if (hours >= 1)
        text << juce::String (hours).paddedLeft ('0', 2) << ":";

    text << juce::String ((whole / 60) % 60).paddedLeft ('0', 2) << ":"
         << juce::String (whole % 60).paddedLeft ('0', 2);

    if (withMilliseconds)
        text << "." << juce::String (millis).paddedLeft ('0', 3);

    return text;
}

double parseTimeTextToSeconds (const juce::String& text)
{
    int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;

    if (! parseTimeText (text, hours, minutes, seconds, milliseconds))
        return 0.0;

    return hours * 3600.0 + minutes * 60.0 + seconds + milliseconds / 1000.0;
}

juce::String gainToDecibelText (double gain)
{
    auto text = juce::String (20.0 * std::log10 (gain), 1).substring (0, 10);

    if (text == "-0.0")
        text = "0.0";

    return text + " dB";
}

double decibelTextToGain (const juce::String& text)
{
    // The search is case-sensitive, but "-6 dB" works too, since getDoubleValue() stops after the
    // number. Text without a number reads as 0 dB, a gain of 1.
    const auto at = text.indexOf ("db");
    const auto number = at >= 0 ? text.substring (0, at) : text;
    const auto decibels = juce::jlimit (-72.0, 10.0, number.getDoubleValue());
    return std::pow (10.0, decibels / 20.0);
}
