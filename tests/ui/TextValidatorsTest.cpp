/*
 * Checks the functions that decide whether typed text is an OSC address, an IP address, a time, a
 * bar and beat, a number or a MIDI value, and what they extract from it. Most tests run a table of
 * texts through a function and print the text when a row fails. Outputs start from values that no
 * successful parse should leave behind, so the tables also fix what a refused text does to them.
 * That differs between the parsers: some write zeros, a marker or a default, and one leaves its
 * outputs alone.
 */
#include <gtest/gtest.h>

#include "ui/TextValidators.h"

TEST (TextValidators, OscAddresses)
{
    struct Case { const char* text; bool valid; };
    // Blanks around the address are tolerated, blanks inside are not. Each slash needs at least
    // one allowed character after it, which rules out "/", "/a//b" and "/a/".
    const Case cases[] = {
        { "/a/b", true }, { "/Synth-1/cut_off+", true }, { "  /a/b  ", true }, { "/x", true },
        { "/", false }, { "a/b", false }, { "/a//b", false }, { "/a b", false }, { "/a/", false },
        { "/caf\xc3\xa9", false }, { "", false }, { "/a/*", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (validateOscAddress (juce::String::fromUTF8 (c.text), false), c.valid) << c.text;
}

TEST (TextValidators, IpAddresses)
{
    struct Case { const char* text; bool valid; };
    // Leading zeros are accepted, and outer blanks are trimmed while inner ones are refused. The
    // value 4294967297 is 2 to the power of 32 plus 1, so arithmetic that wrapped at 32 bits would
    // see 1 and accept it.
    const Case cases[] = {
        { "192.168.0.1", true }, { "  192.168.0.1 ", true }, { "0.0.0.0", true }, { "255.255.255.255", true },
        { "010.001.0.1", true },
        { "192.168.0", false }, { "studio-mac.local", false }, { "1.2.3.4.5", false }, { "1.2.3.-4", false },
        { "", false }, { "1. 2.3.4", false },
        // Every number must be a byte.
        { "999.1.1.1", false }, { "1.1.1.256", false }, { "1.1.1.4294967297", false },
        { "1.1.1.99999999999999999999999", false },
    };

    for (const auto& c : cases)
    {
        // Both functions must give the same verdict on every row.
        EXPECT_EQ (isValidIpAddress (c.text), c.valid) << c.text;
        EXPECT_EQ (validateIpAddress (c.text, false), c.valid) << c.text;
    }
}

TEST (TextValidators, TimeText)
{
    struct Case { const char* text; bool valid; int h, m, s, ms; };
    // The digits after the point are a decimal fraction, not a count of milliseconds: "2.5" gives
    // 500 and "2.05" gives 50. A text of the right form but out of range still fills the outputs,
    // as "1:60" gives 1 and 60, while a text of the wrong form sets all four to 0. The number
    // 4294967355 is 2 to the power of 32 plus 59, which would wrap to a valid 59, and it stops at
    // 2147483647 instead.
    const Case cases[] = {
        { "59", true, 0, 0, 59, 0 },
        { "1:02:03.4", true, 1, 2, 3, 400 },
        { "2.05", true, 0, 0, 2, 50 },
        { "2.5", true, 0, 0, 2, 500 },
        { "2.005", true, 0, 0, 2, 5 },
        { "2.999", true, 0, 0, 2, 999 },
        { "1:15", true, 0, 1, 15, 0 },
        { "0:00", true, 0, 0, 0, 0 },
        { "99:59:59.999", true, 99, 59, 59, 999 },
        { "60", false, 0, 0, 60, 0 },                // a plain number of seconds stays below 60
        { "75", false, 0, 0, 75, 0 },
        { "1:60", false, 0, 1, 60, 0 },
        { "100:00:00", false, 100, 0, 0, 0 },
        { "2.0005", false, 0, 0, 2, 0 },             // more than thousandths is refused
        { "4294967355", false, 0, 0, 2147483647, 0 },// a huge number never wraps into range
        { "1.2.3", false, 0, 0, 0, 0 },
        { "1:2:3:4", false, 0, 0, 0, 0 },
        { " 59", false, 0, 0, 0, 0 },
        { "1: 30", false, 0, 0, 0, 0 },
        { "", false, 0, 0, 0, 0 },
        { "-5", false, 0, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        // None of the rows expects -1, so an output that was not written makes the row fail.
        int h = -1, m = -1, s = -1, ms = -1;
        EXPECT_EQ (parseTimeText (c.text, h, m, s, ms), c.valid) << c.text;
        EXPECT_EQ (isValidTimeText (c.text), c.valid) << c.text;
        EXPECT_EQ (h, c.h) << c.text;
        EXPECT_EQ (m, c.m) << c.text;
        EXPECT_EQ (s, c.s) << c.text;
        EXPECT_EQ (ms, c.ms) << c.text;
    }
}

TEST (TextValidators, MinutesSecondsValidator)
{
    // An hours part is allowed as long as it is zero: "0:01:30" passes and "1:00:00" does not.
    for (auto* text : { "59", "1:30.5", "0:01:30", "59:59" })
        EXPECT_TRUE (defaultMinutesSecondsValidator (text)) << text;

    for (auto* text : { "1:00:00", "75", "", "abc" })
        EXPECT_FALSE (defaultMinutesSecondsValidator (text)) << text;

    // Fields keep their own copies of it.
    const auto copy = defaultMinutesSecondsValidator;
    EXPECT_TRUE (copy ("0:10"));
}

TEST (TextValidators, BarBeatText)
{
    struct Case { const char* text; bool valid; bool parsed; int bar; int beat; };
    // A point and a colon both separate bar from beat, and a missing beat or a beat of 0 becomes
    // 1. Bars run from 1 to 99999 and beats up to 99. A text of the right form but out of range is
    // refused, yet its numbers are still written, as "12.100" leaves 12 and 100.
    const Case cases[] = {
        { "12", true, true, 12, 1 },
        { "12.0", true, true, 12, 1 },
        { "12:4", true, true, 12, 4 },
        { "12.4", true, true, 12, 4 },
        { "99999.99", true, true, 99999, 99 },
        { "0.1", false, false, 0, 1 },
        { "12.100", false, false, 12, 100 },
        { "100000", false, false, 100000, 1 },
        // No match leaves the outputs alone (they start at -7 here).
        { "12,4", false, false, -7, -7 },
        { "12.", false, false, -7, -7 },
        { " 12", false, false, -7, -7 },
        { "", false, false, -7, -7 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (isValidBarBeatText (c.text), c.valid) << c.text;
        int bar = -7, beat = -7;
        EXPECT_EQ (parseBarBeatText (c.text, bar, beat), c.parsed) << c.text;
        EXPECT_EQ (bar, c.bar) << c.text;
        EXPECT_EQ (beat, c.beat) << c.text;
    }
}

TEST (TextValidators, IntegersBlanksAndQuotes)
{
    // A minus sign must touch the digits and a plus sign is refused, whereas blanks around the
    // number are ignored.
    for (auto* text : { "5", "-5", "  12  ", "007", "-0" })
        EXPECT_TRUE (isSignedIntegerText (text)) << text;

    for (auto* text : { "", "- 5", "+5", "5.0", "1e3", "--5", "5 5" })
        EXPECT_FALSE (isSignedIntegerText (text)) << text;

    // The function changes its argument, so it needs a named string and not a literal.
    juce::String padded ("  42 ");
    EXPECT_TRUE (isUnsignedIntegerText (padded));
    EXPECT_EQ (padded, "42");                        // trimmed in place

    for (auto* text : { "", "   ", "-4", "4 2", "4.2", "\xd9\xa3" })
    {
        auto t = juce::String::fromUTF8 (text);
        EXPECT_FALSE (isUnsignedIntegerText (t)) << text;
    }

    EXPECT_TRUE (isBlank (""));
    EXPECT_TRUE (isBlank (" \t\n"));
    EXPECT_FALSE (isBlank (" x "));

    struct Case { const char* text; const char* expected; };
    // Trimming comes first, then one pair of quotes is removed if something stands between them. A
    // lone quote or a missing closing one leaves the trimmed text as it is.
    const Case quotes[] = {
        { "\"\"", "\"\"" },                          // just two quotes: unchanged
        { "  \"Lead Synth\"  ", "Lead Synth" },
        { "\"a\"", "a" },
        { "\"open", "\"open" },
        { "  plain ", "plain" },
        { "\"", "\"" },
    };

    for (const auto& c : quotes)
        EXPECT_EQ (stripQuotes (c.text), c.expected) << c.text;
}

TEST (TextValidators, MidiSuffixValues)
{
    struct Case { const char* text; bool found; int midiValue; };
    // The suffix is a lower-case m directly after the digits. A number above 127 still counts as
    // found and is limited to 127.
    const Case cases[] = {
        { "64m", true, 64 }, { " 0m ", true, 0 }, { "200m", true, 127 }, { "127m", true, 127 },
        { "64", false, -1 }, { "64.5", false, -1 }, { "-5m", false, -1 }, { "m", false, -1 },
        { "64 m", false, -1 }, { "64M", false, -1 }, { "", false, -1 },
    };

    for (const auto& c : cases)
    {
        // Starting from 99 shows that a failed parse writes -1.
        int value = 99;
        EXPECT_EQ (parseMidiSuffixValue (c.text, value), c.found) << c.text;
        EXPECT_EQ (value, c.midiValue) << c.text;
    }
}

TEST (TextValidators, ValueOrMidiValue)
{
    struct Case { const char* text; bool clamp; double min, max; bool ok; double result; };
    // A suffixed number is scaled from 0..127 onto min..max: "64m" on 0..100 gives 64 * 100 / 127,
    // about 50.39, and "0m" on -12..12 gives -12. The suffix itself is not limited here, so an
    // unclamped "200m" gives about 157.48 and is refused as out of range. Text that does not match
    // returns false with the default, which is 3 in this table.
    const Case cases[] = {
        { "64m", true, 0, 100, true, 64.0 * 100.0 / 127.0 },
        { "127m", true, -12, 12, true, 12 },
        { "0m", false, -12, 12, true, -12 },
        { "150", true, 0, 100, true, 100 },
        { "150", false, 0, 100, false, 150 },      // unclamped: the value is kept, out of range
        { " 12.5 ", false, 0, 100, true, 12.5 },
        { "200m", false, 0, 100, false, 200.0 * 100.0 / 127.0 },
        { "-5", true, -10, 10, false, 3 },         // negative numbers never match: default stays
        { "abc", true, 0, 100, false, 3 },
        { "", true, 0, 100, false, 3 },
    };

    for (const auto& c : cases)
    {
        double result = -1;
        const bool ok = parseValueOrMidiValue (c.text, result, c.clamp, 3.0, c.min, c.max);

        EXPECT_EQ (ok, c.ok) << c.text;
        EXPECT_DOUBLE_EQ (result, c.result) << c.text;
    }

    // The percent form behaves like the range 0 to 100 with clamping and a default of 0.
    EXPECT_NEAR (parsePercentOrMidiValue ("64m"), 50.3937, 1e-4);
    EXPECT_DOUBLE_EQ (parsePercentOrMidiValue ("150"), 100.0);
    EXPECT_DOUBLE_EQ (parsePercentOrMidiValue ("not a number"), 0.0);
    EXPECT_DOUBLE_EQ (parsePercentOrMidiValue ("42.5"), 42.5);
}
