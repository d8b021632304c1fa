#pragma once

#include "engine/GigSetlists.h"
#include "setlist/Setlist.h"

/**
    The process-wide collection of setlists, created by Globals with the setlist
    "All Songs" as entry 0 and current.

    This is the minimal form that the setlists subsystem will replace.

    Threads: message thread.
*/
class SetlistCollection : public GigSetlists
{
public:
    SetlistCollection (const juce::String& songTypeName, const juce::String& setlistTypeName);
    ~SetlistCollection() override;

    int getNumSetlists() const noexcept              { return setlists.size(); }
    Setlist* getSetlist (int index) const noexcept   { return setlists[index]; }
    int getCurrentSetlistIndex() const noexcept      { return currentSetlist; }

    /** The SETLISTS element; none while the collection has nothing to store. Until the
        setlists can write themselves, the element read last is written back as it was. */
    std::unique_ptr<juce::XmlElement> createXml() const override;

    /** Restores the collection from a SETLISTS element. */
    void restoreFromXml (const juce::XmlElement& element) override;

    /** Deletes every setlist and starts again with an empty "All Songs". */
    void reset() override;

    /** Makes the setlist at the index current; false (nothing changes) for an index
        outside the list. */
    bool selectSetlist (int index);

    /** Selects the song part mapped to the program in the current setlist. */
    bool handleProgramChange (int program);

private:
    juce::String songTypeName, setlistTypeName;
    juce::OwnedArray<Setlist> setlists;
    int currentSetlist = 0;
    bool loading = false;
    std::unique_ptr<juce::XmlElement> storedElement;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetlistCollection)
};
