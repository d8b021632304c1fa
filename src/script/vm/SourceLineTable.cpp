#include "script/vm/SourceLineTable.h"

const char* const SourceLineTable::noInformationText = "No source information available - check KVScript options";

void SourceLineTable::add (int codeAddress, const juce::String& sourceName, int line)
{
    entries.push_back ({ codeAddress, line, sourceName });
}

juce::String SourceLineTable::getLocationText (int codeAddress) const
{
    const Entry* best = nullptr;

    for (auto& entry : entries)
        if (entry.codeAddress < codeAddress && (best == nullptr || entry.codeAddress >= best->codeAddress))
            best = &entry;

    if (best == nullptr && ! entries.empty())
        best = &entries.front();

    if (best == nullptr)
        return noInformationText;

    return "Error near line " + juce::String (best->line) + " in file: " + best->sourceName;
}
