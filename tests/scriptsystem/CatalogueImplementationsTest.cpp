// The system functions that still stop a script with "System function '<name>' is not
// available yet", by group: the list changes only together with this test.
#include "scriptsystem/SystemFunctionCatalogue.h"

#include <gtest/gtest.h>
#include <map>

using G = SystemFunctionCatalogue::Group;

TEST (SystemFunctionCatalogue, FunctionsNotAvailableYet)
{
    const std::map<G, juce::String> expected;

    std::map<G, juce::StringArray> actual;

    for (auto& [group, name] : SystemFunctionCatalogue::getUnavailableFunctions())
        actual[group].add (name);

    for (auto& [group, names] : expected)
        EXPECT_EQ (actual[group].joinIntoString (" "), names) << SystemFunctionCatalogue::getGroupName (group);

    for (auto& [group, names] : actual)
        EXPECT_TRUE (expected.count (group) > 0) << SystemFunctionCatalogue::getGroupName (group) << ": " << names.joinIntoString (" ");
}
