#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class RackSpace;

/**
    The choices of the inspector's block combo: "(no plugin)" first, then every block of
    the rackspace with a name and an id, sorted by name case-sensitively (by character
    code: "Zeta" before "alpha"); blocks of equal names keep their graph order.

    Threads: message thread.
*/
namespace BlockChoices
{
/** The id of "(no plugin)". */
constexpr int noPluginId = 0x7fffffff;
constexpr const char* noPluginText = "(no plugin)";

struct Choice
{
    juce::String name;
    int id = 0;
};

/** The choices for the rackspace (only "(no plugin)" without one). */
std::vector<Choice> make (const RackSpace* rackspace);
} // namespace BlockChoices
