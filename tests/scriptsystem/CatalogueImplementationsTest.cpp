// Every row of the system function table has its implementation: a row that no family
// implements would be left out of the functions scripts can call.
#include "scriptsystem/SystemFunctionCatalogue.h"

#include <gtest/gtest.h>

TEST (SystemFunctionCatalogue, EveryRowIsImplemented)
{
    juce::StringArray missing;

    for (auto& [group, name] : SystemFunctionCatalogue::getUnimplementedEntries())
        missing.add (SystemFunctionCatalogue::getGroupName (group) + ": " + name);

    EXPECT_TRUE (missing.isEmpty()) << missing.joinIntoString ("\n");

    int withImplementation = 0;
    SystemFunctionCatalogue::forEachEntry ([&] (SystemFunctionCatalogue::Group, const SystemFunctionInfo& info)
    {
        if (info.implementation)
            ++withImplementation;
    });
    EXPECT_EQ (withImplementation, SystemFunctionCatalogue::getNumEntries());
}
