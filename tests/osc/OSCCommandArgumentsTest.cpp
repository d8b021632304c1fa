/*
 * Checks how an OSC message's arguments are read as C++ values, and what happens when one has the
 * wrong kind, is missing or is out of range. Each message is built with a single argument and
 * wrapped in the reader, whose getters take an index and throw a ParseFailure when they can't
 * deliver. The last test also passes handlers to the static run function, which turns an exception
 * into one line on standard output.
 */
#include "osc/OSCCommandArguments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
juce::OSCMessage withArgument (const juce::OSCArgument& a)
{
    juce::OSCMessage m ("/X");
    m.addArgument (a);
    return m;
}
} // namespace

// A string is refused even when it spells a number, and so is a float with no int value: NaN,
// infinity, or 3.0e9, which is above the int32 maximum of 2147483647.
TEST (OSCCommandArguments, IntegersFromInt32OrRoundedFloat32HalvesAwayFromZero)
{
    // When fails is true, expected isn't looked at.
    struct Case { juce::OSCArgument argument; bool fails; int expected; };
    const Case cases[] = {
        { juce::OSCArgument (3), false, 3 },
        { juce::OSCArgument (-3), false, -3 },
        { juce::OSCArgument (1.5f), false, 2 },
        { juce::OSCArgument (2.5f), false, 3 },
        { juce::OSCArgument (-2.5f), false, -3 },
        { juce::OSCArgument (0.49f), false, 0 },
        { juce::OSCArgument (-0.4f), false, 0 },
        { juce::OSCArgument (juce::String ("2")), true, 0 },
        { juce::OSCArgument (std::numeric_limits<float>::quiet_NaN()), true, 0 },
        { juce::OSCArgument (std::numeric_limits<float>::infinity()), true, 0 },
        { juce::OSCArgument (3.0e9f), true, 0 },
    };

    for (const auto& c : cases)
    {
        const auto m = withArgument (c.argument);
        const OSCCommandArguments args (m);
        SCOPED_TRACE (c.argument.isString() ? c.argument.getString() : juce::String (c.argument.isInt32() ? (double) c.argument.getInt32() : (double) c.argument.getFloat32()));
        if (c.fails)
            EXPECT_THROW (args.getInteger (0), OSCCommandArguments::ParseFailure);
        else
            EXPECT_EQ (args.getInteger (0), c.expected);
    }
}

TEST (OSCCommandArguments, KindChecksAndTheParseFailureLine)
{
    const auto intMessage = withArgument (juce::OSCArgument (1));
    const auto floatMessage = withArgument (juce::OSCArgument (2.0f));
    const OSCCommandArguments ints (intMessage), floats (floatMessage);

    // getReal takes an int32 as well, whereas getFloat32 and getInt32 insist on the exact kind.
    EXPECT_FLOAT_EQ (ints.getReal (0), 1.0f);
    EXPECT_THROW (ints.getFloat32 (0), OSCCommandArguments::ParseFailure);   // "/SetMasterFader" 1
    EXPECT_THROW (floats.getInt32 (0), OSCCommandArguments::ParseFailure);   // "/SetGlobalTranspose" 2.0
    EXPECT_THROW (ints.getString (0), OSCCommandArguments::ParseFailure);
    EXPECT_THROW (ints.getInteger (1), OSCCommandArguments::ParseFailure) << "a missing argument";

    bool changed = false;
    testing::internal::CaptureStdout();
    // getInt32 throws on the float 2.0 before the assignment, so changed stays false. The second
    // run shows that an exception other than ParseFailure is caught too and prints the same line;
    // the third prints nothing.
    OSCCommandArguments::run (floatMessage, [&] (const OSCCommandArguments& args)
    {
        const int value = args.getInt32 (0);
        changed = value != 0;
    });
    OSCCommandArguments::run (intMessage, [&] (const OSCCommandArguments&) { throw std::runtime_error ("inside"); });
    OSCCommandArguments::run (intMessage, [&] (const OSCCommandArguments& args) { changed = args.getInt32 (0) == 1; });
    const auto output = testing::internal::GetCapturedStdout();

    EXPECT_EQ (output, "OSC parse exception caught\nOSC parse exception caught\n");
    EXPECT_TRUE (changed) << "a good command still runs";
}
