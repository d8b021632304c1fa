// The time and decibel texts of the streaming player's editor.

#include "internalplugins/streamingplayer/editor/StreamingPlayerText.h"

#include <gtest/gtest.h>

TEST (StreamingPlayerText, TimesAreShownAsMinutesSecondsAndHoursFromOneHourOn)
{
    struct Case { double seconds; bool millis; const char* text; };
    const Case cases[] = {
        { 75.5, true, "01:15.500" },
        { 75.5, false, "01:15" },
        { 3725.0, false, "01:02:05" },
        { 3600.0, false, "01:00:00" },
        { 59.9996, true, "01:00.000" },   // rounding to the millisecond carries into the seconds
        { 59.9996, false, "00:59" },      // without milliseconds the fraction is cut off
        { 0.0, true, "00:00.000" },
        { -3.0, true, "00:00.000" },
        { 0.0004, true, "00:00.000" },
        { 0.0005, true, "00:00.001" },
        { 359999.0, false, "99:59:59" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatTimeText (c.seconds, c.millis), juce::String (c.text)) << c.seconds << (c.millis ? " with ms" : "");
}

TEST (StreamingPlayerText, TimeTextsReadBackAsSecondsAndBadOnesAsZero)
{
    struct Case { const char* text; double seconds; };
    const Case cases[] = {
        { "1:05.5", 65.5 },
        { "1:75", 0.0 },           // seconds must be below 60
        { "01:02:05", 3725.0 },
        { "12", 12.0 },
        { "0:00.250", 0.25 },
        { "", 0.0 },
        { "abc", 0.0 },
        { "1:2:3:4", 0.0 },
        { "100:00:00", 0.0 },      // 100 hours is outside the texts' range
        { "1:05.5000", 0.0 },      // at most three digits of fraction
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (parseTimeTextToSeconds (c.text), c.seconds) << c.text;

    for (double t : { 0.0, 0.5, 65.5, 3725.125, 59.999 })
        EXPECT_NEAR (parseTimeTextToSeconds (formatTimeText (t, true)), t, 0.0005) << t;
}

TEST (StreamingPlayerText, GainsAreShownInDecibelsWithOneDecimal)
{
    EXPECT_EQ (gainToDecibelText (1.0), "0.0 dB");
    EXPECT_EQ (gainToDecibelText (0.5), "-6.0 dB");
    EXPECT_EQ (gainToDecibelText (2.0), "6.0 dB");
    EXPECT_EQ (gainToDecibelText (0.99999), "0.0 dB");     // "-0.0" is shown as 0.0
    EXPECT_EQ (gainToDecibelText (0.00025119), "-72.0 dB");
}

TEST (StreamingPlayerText, DecibelTextsAreLimitedToMinus72AndPlus10)
{
    struct Case { const char* text; double decibels; };
    const Case cases[] = {
        { "-100 dB", -72.0 },      // "dB" is not the lower-case marker: the leading number counts
        { "+20db", 10.0 },
        { "-6", -6.0 },
        { "-6db", -6.0 },
        { "3.5 dB", 3.5 },
        { "0", 0.0 },
        { "junk", 0.0 },
        { "", 0.0 },
        { "-72db", -72.0 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (decibelTextToGain (c.text), std::pow (10.0, c.decibels / 20.0), 1.0e-9) << c.text;

    EXPECT_EQ (gainToDecibelText (decibelTextToGain ("-6")), "-6.0 dB");
}
