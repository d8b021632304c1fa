#include "script/vm/SourceLineTable.h"

const char* const SourceLineTable::noInformationText = "No source information available - check KVScript options";

void SourceLineTable::add (int codeAddress, const juce::String& sourceName, int line)
{
    entries.push_back ({ codeAddress, line, sourceName });
}

juce::String SourceLineTable::getLocationText (int codeAddress) const
{
    if (entries.empty())
        return noInformationText;

    // The interpreter's instruction pointer has already moved past the failing opcode,
    // usually to the start of the next statement: the first record that does not start
    // below it (at worst the last one) names the statement after the failing one, whose
    // line is one past the failing line. With records at 10 (line 5) and 20 (line 6):
    // 14 and 25 give line 5, 8 gives line 4.
    const int last = entries.back().codeAddress;
    const Entry* chosen = &entries.back();

    for (auto& entry : entries)
    {
        if (entry.codeAddress >= codeAddress || entry.codeAddress >= last)
        {
            chosen = &entry;
            break;
        }
    }

    return "Error near line " + juce::String (chosen->line - 1) + " in file: " + chosen->sourceName;
}
