// The names of the auto sampler's sample files: how they are built, read back, and
// which group names and prefixes are refused because they would be read wrongly.
#include "internalplugins/autosampler/AutoSampleFileName.h"

#include <gtest/gtest.h>

TEST (AutoSampleFileName, NamesCarryRootLayerZoneAndGroupAndParseBack)
{
    // The fields played and other are the two ends of the key zone in either order, and the name
    // lists the lower one first: 62 with 60 and 60 with 62 both give C3_D3.
    struct Case { const char* prefix; int root, played, other, layerLow, velocity; const char* name; };
    const Case cases[] = {
        { "",        62, 62, 60,  1,  32, "D3_1_32_C3_D3_Sample.wav" },
        { "Piano",   62, 62, 60,  1,  32, "Piano_D3_1_32_C3_D3_Sample.wav" },
        { "",        60, 60, 62,  1, 127, "C3_1_127_C3_D3_Sample.wav" },
        { "   ",     60, 60, 62,  1, 127, "C3_1_127_C3_D3_Sample.wav" },   // blank prefix: none
        { " Keys ",   0,  0,  0, 100, 100, "Keys_C-2_100_100_C-2_C-2_Sample.wav" },
        { "",       127, 127, 120, 95, 125, "G8_95_125_C8_G8_Sample.wav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto name = AutoSampleFileName::build ("Sample", c.prefix, c.root, c.played, c.other, c.layerLow, c.velocity);
        EXPECT_EQ (name, c.name);

        // Parsing yields texts, not numbers, so the layer and velocity are compared as strings.
        // The group keeps its extension, as it is the last part of the name.
        const auto fields = AutoSampleFileName::parse (name);
        ASSERT_TRUE (fields.has_value());
        EXPECT_EQ (fields->prefix, juce::String (c.prefix).trim());
        EXPECT_EQ (fields->layerLow, juce::String (c.layerLow));
        EXPECT_EQ (fields->velocity, juce::String (c.velocity));
        EXPECT_EQ (fields->groupWithExtension, "Sample.wav");
    }

    // Four parts are too few: even without a prefix a name has six, namely root, layer, velocity,
    // two zone ends and group.
    EXPECT_FALSE (AutoSampleFileName::parse ("D3_1_32_C3.wav").has_value());
    EXPECT_FALSE (AutoSampleFileName::parse ("").has_value());
}

TEST (AutoSampleFileName, AnUnderscoreInAGroupOrPrefixShiftsTheFieldsSoSuchNamesAreRefused)
{
    // What the refusal protects against: the group "My_Piano" reads as prefix "D3".
    const auto shifted = AutoSampleFileName::parse (AutoSampleFileName::build ("My_Piano", "", 62, 62, 60, 1, 32));
    // The name D3_1_32_C3_D3_My_Piano.wav has seven parts, as a prefixed name does, so parsing
    // succeeds and moves the fields by one instead of failing.
    ASSERT_TRUE (shifted.has_value());
    EXPECT_EQ (shifted->prefix, "D3");
    EXPECT_NE (shifted->root, "D3");

    // An empty text is valid only where emptyAllowed is set, as for a prefix; the flag excuses
    // nothing else, so "_" stays invalid with it.
    struct Case { const char* text; bool emptyAllowed; bool valid; };
    const Case cases[] = {
        { "Sample", false, true }, { "Grand Piano", false, true }, { "Strings2", false, true },
        { "", false, false }, { "", true, true },
        { "My_Piano", false, false }, { "_", true, false }, { "a/b", false, false }, { "a\\b", false, false },
        { "what?", false, false }, { "x:y", false, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (AutoSampleFileName::isValidNamePart (c.text, c.emptyAllowed), c.valid) << "'" << c.text << "'";
}
