/*
 * Keeps one lock-guarded table of the pseudo parameters and hands out copies, so callers never
 * hold a reference into it.
 */
#include "base/SpecialParameters.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace
{
std::mutex specialParameterLock;

// Built on the first call. The caller must hold specialParameterLock for as long as it uses the
// reference.
std::map<int, SpecialParameterEntry>& specialParameters()
{
    static std::map<int, SpecialParameterEntry> table {
        { bypassPluginParameter, { 0, "Bypass Plugin" } },
        { openClosePluginEditorParameter, { 1, "Open/Close Plugin Editor" } }
    };
    return table;
}
} // namespace

SpecialParameterEntry getSpecialParameterEntry (int parameterNumber)
{
    const std::lock_guard<std::mutex> lock (specialParameterLock);
    // operator[] inserts an unknown number, so even this lookup may write and needs the lock.
    return specialParameters()[parameterNumber];
}

std::vector<std::pair<int, SpecialParameterEntry>> getSpecialParameterEntries()
{
    std::vector<std::pair<int, SpecialParameterEntry>> entries;
    {
        const std::lock_guard<std::mutex> lock (specialParameterLock);
        // Nameless entries left behind by unknown lookups are skipped.
        for (auto& e : specialParameters())
            if (e.second.name.isNotEmpty())
                entries.emplace_back (e.first, e.second);
    }
    std::stable_sort (entries.begin(), entries.end(), [] (auto& a, auto& b) { return a.second.index < b.second.index; });
    return entries;
}
