#pragma once

#include "setlist/Setlist.h"

/**
    The process-wide collection of setlists, created by Globals with the setlist
    "All Songs" as entry 0 and current.

    This is the minimal form that the setlists subsystem will replace.

    Threads: message thread.
*/
class SetlistCollection
{
public:
    SetlistCollection (const juce::String& songTypeName, const juce::String& setlistTypeName);
    ~SetlistCollection();

    int getNumSetlists() const noexcept              { return setlists.size(); }
    Setlist* getSetlist (int index) const noexcept   { return setlists[index]; }
    int getCurrentSetlistIndex() const noexcept      { return currentSetlist; }

    /** Selects the song part mapped to the program in the current setlist. */
    bool handleProgramChange (int program);

private:
    juce::String songTypeName, setlistTypeName;
    juce::OwnedArray<Setlist> setlists;
    int currentSetlist = 0;
    bool loading = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetlistCollection)
};
