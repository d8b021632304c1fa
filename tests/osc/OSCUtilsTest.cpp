/*
 * Checks three jobs of OSCUtils: turning a line of text into an OSC message, cutting strings to
 * 255 characters, and working out which list entries a request asks for. The first and last run
 * through tables of cases. The describe helper turns a message into text, which is the value
 * compared in the first and the trace label in the last.
 */
#include "osc/OSCUtils.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Marks each argument with its type, so the integer 64 and the string "64" differ, and brackets
// make an empty string visible. Whatever is neither int32 nor float32 is read as a string.
juce::String describe (const juce::OSCMessage& m)
{
    juce::String s = m.getAddressPattern().toString();
    for (auto& a : m)
    {
        if (a.isInt32())
            s << " i:" << a.getInt32();
        else if (a.isFloat32())
            s << " f:" << a.getFloat32();
        else
            s << " s:[" << a.getString() << "]";
    }
    return s;
}
} // namespace

TEST (OSCUtils, MessagesFromALineOfText)
{
    struct Case { const char* text; const char* expected; };
    // Only plain digits that fit an int32 become an integer: 2147483647 does, 2147483648 stays a
    // string, and so do "-1", ".5" and "1e3". Two spaces in a row give an empty argument between
    // them.
    const Case cases[] = {
        { "/Synth/Go 64 0.5 hello", "/Synth/Go i:64 f:0.5 s:[hello]" },
        { "/Say \"two words\"", "/Say s:[two words]" },
        { "/Say \"\"", "/Say s:[\"\"]" },
        { "/X -1 .5 1e3", "/X s:[-1] s:[.5] s:[1e3]" },
        { "/X  a", "/X s:[] s:[a]" },
        { "/X 2147483647 2147483648 99999999999999999999", "/X i:2147483647 s:[2147483648] s:[99999999999999999999]" },
        { "/X 007", "/X i:7" },
        { "NoSlash 1", "/InvalidMessage" },
        { "/bad*address", "/InvalidMessage" },
        { "", "/InvalidMessage" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (describe (OSCUtils::messageFromText (c.text)), c.expected) << c.text;
}

TEST (OSCUtils, NamesAreCutTo255Characters)
{
    const juce::String exact = juce::String::repeatedString ("a", 255);
    // This letter takes two bytes in UTF-8, so the 300 make 600 bytes; a result of 255 shows that
    // characters are counted.
    const juce::String longer = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa4"), 300);
    EXPECT_EQ (OSCUtils::truncateOSCString (exact), exact);
    EXPECT_EQ (OSCUtils::truncateOSCString (longer).length(), 255);
    EXPECT_EQ (OSCUtils::truncateOSCString (longer), longer.substring (0, 255));
    EXPECT_EQ (OSCUtils::makeStringMessage ("/SongName", longer)[0].getString().length(), 255);
}

TEST (OSCUtils, ListRangesFollowTheIntArgumentsAndAreCapped)
{
    auto request = [] (std::initializer_list<juce::OSCArgument> args)
    {
        juce::OSCMessage m ("/Korvane/GetSetLists");
        for (auto& a : args)
            m.addArgument (a);
        return m;
    };
    const int cap = OSCUtils::maxListEntries;

    struct Case { juce::OSCMessage message; int count, start, end; };
    // The end is exclusive, and a lone start runs to the count. The cap limits ranges whose bounds
    // the request gives: 0 to the largest int ends at cap. The cases at the int limits need
    // arithmetic that does not overflow, since the largest int plus cap no longer fits an int.
    const Case cases[] = {
        { request ({}), 3, 0, 3 },
        { request ({ juce::OSCArgument (2), juce::OSCArgument (5) }), 4, 2, 5 },      // past the list: empty names
        { request ({ juce::OSCArgument (1) }), 4, 1, 4 },
        { request ({ juce::OSCArgument (2.0f), juce::OSCArgument (5) }), 4, 0, 4 },   // a float start counts for nothing
        { request ({ juce::OSCArgument (1), juce::OSCArgument (1.0f) }), 4, 1, 4 },
        { request ({ juce::OSCArgument (0), juce::OSCArgument (std::numeric_limits<juce::int32>::max()) }), 3, 0, cap },
        { request ({ juce::OSCArgument (std::numeric_limits<juce::int32>::max()), juce::OSCArgument (std::numeric_limits<juce::int32>::max()) }),
          3, std::numeric_limits<juce::int32>::max(), std::numeric_limits<juce::int32>::max() },
        { request ({ juce::OSCArgument (-5), juce::OSCArgument (-1) }), 3, -5, -1 },   // negative indices: empty names
        { request ({ juce::OSCArgument (5), juce::OSCArgument (2) }), 3, 5, 5 },       // an end before the start: nothing
        { request ({ juce::OSCArgument (std::numeric_limits<juce::int32>::min()) }), 3, std::numeric_limits<juce::int32>::min(),
          std::numeric_limits<juce::int32>::min() + cap },
        { request ({}), cap + 10, 0, cap + 10 },                                      // a long list is sent whole
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (describe (c.message));
        const auto [start, end] = OSCUtils::requestedRange (c.message, c.count);
        EXPECT_EQ (start, c.start);
        EXPECT_EQ (end, c.end);
    }
}
