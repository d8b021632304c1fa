#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** The pseudo parameters every plug-in block offers besides its own parameters. */
constexpr int bypassPluginParameter = 0x40000000;
constexpr int openClosePluginEditorParameter = 0x40000001;

/** One pseudo parameter: its position in the lists and its name. */
struct SpecialParameterEntry
{
    int index = 0;
    juce::String name;
};

/** The entry of a pseudo parameter ("Bypass Plugin", "Open/Close Plugin Editor"). A
    number not in the table gets, and keeps, an entry of index 0 and an empty name.
    Any thread. */
SpecialParameterEntry getSpecialParameterEntry (int parameterNumber);

/** The pseudo parameters in index order, as (parameter number, entry). Any thread. */
std::vector<std::pair<int, SpecialParameterEntry>> getSpecialParameterEntries();
