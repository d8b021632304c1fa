#pragma once

#include <juce_core/juce_core.h>
#include <vector>

/*
    Where the code of a compiled script came from: for each statement, the code
    address at which its code starts, the source (the main script or an include file)
    and the line there. The compiler records one entry per statement when it is asked
    to keep line information, the program carries the table to the engine, and the
    engine names the line of a failing instruction in its error reports.

    Built on the compiling thread, then read only; not locked.
*/
class SourceLineTable
{
public:
    /** Records that the statement whose code starts at the address comes from that
        line (1-based) of that source. */
    void add (int codeAddress, const juce::String& sourceName, int line);

    void clear() noexcept                   { entries.clear(); }
    bool isEmpty() const noexcept           { return entries.empty(); }
    int size() const noexcept               { return (int) entries.size(); }

    /** "Error near line " + line + " in file: " + source, where line is one before that
        of the first entry not starting below the address (at worst the last entry): the
        interpreter's instruction pointer has already moved past the failing opcode,
        usually to the next statement. The text that tells that no records were kept
        when the table is empty. */
    juce::String getLocationText (int codeAddress) const;

    /** The text for an error without line records. */
    static const char* const noInformationText;

private:
    struct Entry
    {
        int codeAddress;
        int line;
        juce::String sourceName;
    };

    std::vector<Entry> entries;
};
