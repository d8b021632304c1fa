/*
 * Pins how patterns are matched and how their groups are reported. Group results come as an array
 * with the whole match at index 0, and most tests flatten it with joined() so that empty groups
 * stay visible. The last test shares one const instance between threads, so matching must keep its
 * working data per call.
 */
#include <gtest/gtest.h>

#include "base/RegularExpressionManager.h"

#include <thread>

namespace
{
    juce::String joined (const juce::StringArray& groups)
    {
        // The bars show empty groups: "c", "", "", "c" reads as [c|||c], while an empty array
        // reads as [].
        return "[" + groups.joinIntoString ("|") + "]";
    }
}

TEST (RegularExpressionManager, SharedIntegerAndDecimalPatternsMatchWholeText)
{
    const auto& integer = RegularExpressionManager::unsignedInteger();
    EXPECT_TRUE (integer.matches ("42"));
    EXPECT_FALSE (integer.matches ("4 2"));
    EXPECT_FALSE (integer.matches ("-4"));
    EXPECT_FALSE (integer.matches (""));
    // The whole UTF-8 text is the subject: a trailing non-ASCII letter spoils it.
    EXPECT_FALSE (integer.matches (juce::String::fromUTF8 ("12\xc3\xa9")));

    const auto& decimal = RegularExpressionManager::unsignedDecimal();
    EXPECT_TRUE (decimal.matches ("3.25"));
    EXPECT_FALSE (decimal.matches ("3."));
    EXPECT_FALSE (decimal.matches (".5"));
    EXPECT_FALSE (decimal.matches ("42"));
}

TEST (RegularExpressionManager, MatchGroupsStopAtLastParticipatingGroup)
{
    const RegularExpressionManager expression ("^(\\d+)(\\.(\\d+))?$");

    // The two optional groups took no part and nothing after them did, so the array ends after
    // group 1 instead of carrying two empty texts.
    EXPECT_EQ (joined (expression.getMatchGroups ("12")), "[12|12]");
    EXPECT_EQ (joined (expression.getMatchGroups ("12.5")), "[12.5|12|.5|5]");
    EXPECT_TRUE (expression.getMatchGroups ("12.").isEmpty());

    // A group that did not take part but lies before one that did reads as empty.
    const RegularExpressionManager gap ("(a)?(b)?(c)");
    EXPECT_EQ (joined (gap.getMatchGroups ("c")), "[c|||c]");
    EXPECT_EQ (joined (gap.getMatchGroups ("bc")), "[bc||b|c]");
}

TEST (RegularExpressionManager, GroupTextsAreUtf8)
{
    const RegularExpressionManager expression ("^(.+) : (.+)$");
    const auto name = juce::String::fromUTF8 ("Pi\xc3\xa1no");
    const auto groups = expression.getMatchGroups (name + " : Channel 1");

    ASSERT_EQ (groups.size(), 3);
    EXPECT_EQ (groups[1], name);
    EXPECT_EQ (groups[2], "Channel 1");
}

TEST (RegularExpressionManager, BrokenPatternNeverMatchesAndSaysNothing)
{
    const RegularExpressionManager broken ("([a-");
    EXPECT_FALSE (broken.isValid());
    EXPECT_TRUE (broken.getMatchGroups ("a").isEmpty());
    EXPECT_TRUE (broken.getMatchGroups ("").isEmpty());
    EXPECT_FALSE (matchesRegularExpression ("a", "([a-"));
}

TEST (RegularExpressionManager, MoreThanThirtyTwoGroupsGiveNoGroups)
{
    juce::String pattern, text;

    // Builds 33 groups; together with the whole match that would be 34 entries.
    for (int i = 0; i < 33; ++i)
    {
        pattern << "(x)";
        text << "x";
    }

    const RegularExpressionManager tooMany (pattern);
    EXPECT_TRUE (tooMany.getMatchGroups (text).isEmpty());
    // It still matches: only the groups cannot be reported.
    EXPECT_TRUE (matchesRegularExpression (text, pattern));

    // Dropping the first "(x)", three characters, leaves 32 groups, the largest number still
    // reported. With the whole match that gives 33 entries.
    const RegularExpressionManager justEnough (pattern.substring (3));
    EXPECT_EQ (justEnough.getMatchGroups (text.substring (1)).size(), 33);
}

TEST (RegularExpressionManager, TemporaryMatchIsCaseSensitiveAndUnanchoredUnlessAsked)
{
    EXPECT_TRUE (matchesRegularExpression ("Take 5", "\\d"));
    EXPECT_FALSE (matchesRegularExpression ("take", "TAKE"));
    EXPECT_FALSE (matchesRegularExpression ("take 5", "^\\d"));
}

TEST (RegularExpressionManager, OneInstanceServesSeveralThreadsAtOnce)
{
    const RegularExpressionManager expression ("^(\\d+)-(\\d+)$");
    std::atomic<int> failures { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&, t]
        {
            for (int i = 0; i < 2000; ++i)
            {
                // With i below 2000 and steps of 100000 per thread, no two threads ask for the
                // same number, so a result leaking from one thread into another shows up as a
                // mismatch.
                const auto a = juce::String (t * 100000 + i);
                const auto groups = expression.getMatchGroups (a + "-" + juce::String (i));

                if (groups.size() != 3 || groups[1] != a || groups[2] != juce::String (i))
                    ++failures;
            }
        });

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (failures.load(), 0);
}
