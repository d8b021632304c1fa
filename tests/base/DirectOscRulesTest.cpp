// A widget's handle and its direct OSC message: handle characters, target addresses
// and the argument sent for each value per type.

#include "base/DirectOscRules.h"

#include <gtest/gtest.h>

using namespace DirectOscRules;

TEST (DirectOscRules, HandlesKeepLettersDigitsAndUnderscores)
{
    struct Case { const char* stored; const char* normalised; };
    // Each character outside the set becomes one underscore, counted in characters and not in
    // bytes: the two middle letters of the fifth entry take four bytes in UTF-8 but give two
    // underscores. Its literal is split before the "e", which would otherwise be read as a further
    // hex digit of \x9f.
    const Case cases[] = {
        { "Knob_1", "Knob_1" }, { "", "" }, { "my knob", "my_knob" }, { "a-b.c/d", "a_b_c_d" },
        { "Gr\xc3\xbc\xc3\x9f" "e", "Gr__e" }, { "__", "__" },
    };

    for (auto& c : cases)
        EXPECT_EQ (normaliseHandle (juce::String::fromUTF8 (c.stored)), c.normalised) << c.stored;

    // 26 small letters, 26 capitals, 10 digits and the underscore make 63.
    EXPECT_EQ (juce::String (handleCharacters).length(), 63);
}

TEST (DirectOscRules, TargetAddressesHaveFourOctetsOfAtMost255)
{
    struct Case { const char* text; bool valid; };
    // Leading zeros are accepted while an octet has at most three digits, so 001 passes and 0001
    // fails although both mean 1. Nothing is trimmed, so a trailing blank makes the address
    // invalid.
    const Case cases[] = {
        { "127.0.0.1", true }, { "255.255.255.255", true }, { "0.0.0.0", true }, { "192.168.001.010", true },
        { "256.0.0.1", false }, { "1.2.3.999", false }, { "1.2.3", false }, { "1.2.3.4.5", false },
        { "1..2.3", false }, { "a.b.c.d", false }, { "", false }, { "1.2.3.4 ", false }, { "-1.2.3.4", false },
        { "0001.2.3.4", false },
    };

    for (auto& c : cases)
        EXPECT_EQ (isIPv4Address (c.text), c.valid) << "'" << c.text << "'";
}

TEST (DirectOscRules, ArgumentsPerType)
{
    // Shared by the calls below. Its fields are compared only after a call that returned true.
    Argument a;

    // A sender left at its defaults passes the value on unscaled.
    Sender plain;
    ASSERT_TRUE (plain.makeArgument (0.25, a));
    EXPECT_EQ (a.type, Type::defaultType);
    EXPECT_FLOAT_EQ (a.floatValue, 0.25f);

    Sender ranged;
    ranged.type = Type::floatType;
    ranged.minDouble = -10.0;
    ranged.maxDouble = 30.0;
    // The value is spread over the range: -10 + 0.5 x 40 = 10.
    ASSERT_TRUE (ranged.makeArgument (0.5, a));
    EXPECT_FLOAT_EQ (a.floatValue, 10.0f);
    ASSERT_TRUE (ranged.makeArgument (0.5, a)) << "floats are sent again";

    // Integer: halves away from zero, and an unchanged number is not sent again.
    struct IntCase { int min, max; double value; bool sent; int number; };
    // The order of the rows matters, because one sender remembers the last number it sent. The
    // second row repeats 0 and is held back; each later number differs from the one before it. The
    // last row is 0 + 0.25 x 10 = 2.5, which rounds to 3.
    const IntCase ints[] = {
        { 0, 127, 0.0, true, 0 },
        { 0, 127, 0.0, false, 0 },          // unchanged
        { 0, 127, 1.0, true, 127 },
        { 0, 1, 0.5, true, 1 },             // 0.5 -> 1
        { -1, 0, 0.5, true, -1 },           // -0.5 -> -1
        { -1, 0, 0.51, true, 0 },           // -0.49 -> 0
        { 0, 10, 0.25, true, 3 },           // 2.5 -> 3
    };
    Sender integer;
    integer.type = Type::integerType;

    for (auto& c : ints)
    {
        integer.minInt = c.min;
        integer.maxInt = c.max;
        EXPECT_EQ (integer.makeArgument (c.value, a), c.sent) << c.min << ".." << c.max << " at " << c.value;

        if (c.sent)
            EXPECT_EQ (a.intValue, c.number) << c.min << ".." << c.max << " at " << c.value;
    }

    // Strings: the entry at round((n - 1) x v), not again while the same.
    Sender strings;
    strings.type = Type::stringType;
    strings.strings = { "Low", "Mid", "High" };
    struct StringCase { double value; bool sent; const char* text; };
    // With three entries the index is round(2 x v): 0.2 gives 0.4 and stays at 0, 0.25 gives 0.5
    // and moves to 1, 0.74 gives 1.48 and stays at 1, 0.75 gives 1.5 and moves to 2.
    const StringCase texts[] = {
        { 0.0, true, "Low" }, { 0.2, false, "" }, { 0.25, true, "Mid" }, { 0.74, false, "" }, { 0.75, true, "High" }, { 1.0, false, "" },
    };

    for (auto& c : texts)
    {
        EXPECT_EQ (strings.makeArgument (c.value, a), c.sent) << c.value;

        if (c.sent)
            EXPECT_EQ (a.stringValue, c.text) << c.value;
    }

    strings.strings = { "Only" };
    // Clears the remembered index, so that the refusal comes from the short list and not from an
    // index that has stayed the same.
    strings.lastStringIndexSent = -1;
    EXPECT_FALSE (strings.makeArgument (1.0, a)) << "fewer than two strings send nothing";
}
