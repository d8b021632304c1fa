#include "osc/OSCUtils.h"

#include <gtest/gtest.h>

namespace
{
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
    const juce::String longer = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa4"), 300);
    EXPECT_EQ (OSCUtils::truncateOSCString (exact), exact);
    EXPECT_EQ (OSCUtils::truncateOSCString (longer).length(), 255);
    EXPECT_EQ (OSCUtils::truncateOSCString (longer), longer.substring (0, 255));
    EXPECT_EQ (OSCUtils::makeStringMessage ("/SongName", longer)[0].getString().length(), 255);
}
