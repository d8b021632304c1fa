#pragma once

#include <juce_core/juce_core.h>

#include <map>

/**
    The MIDI events that learned widgets take for themselves, so that MIDI In blocks do
    not pass them on as well: MIDI input name to a sorted set of message keys
    (getMidiMessageKey). Every key is entered twice, under the input's name and under
    "OMNI". Sets are made on first use and stay.

    Threads: not locked itself. Every change is made under the MIDI-callback lock, under
    which MIDI input threads read it.
*/
class ConsumedEventTable
{
public:
    ConsumedEventTable();
    ~ConsumedEventTable();

    /** The name under which every consumed key is entered as well. */
    static constexpr const char* omniName = "OMNI";

    /** Enters the key under the input's name and under "OMNI". */
    void add (const juce::String& inputName, int key);

    /** Removes the key from the input's set and from the "OMNI" set. */
    void remove (const juce::String& inputName, int key);

    /** True when the input's set holds the key. */
    bool contains (const juce::String& inputName, int key) const;

    /** The input names with a set, in table order. */
    juce::StringArray getInputNames() const;

    /** A copy of one input's set (empty when there is none). */
    juce::SortedSet<int> getKeys (const juce::String& inputName) const;

    void clear()   { sets.clear(); }

private:
    std::map<juce::String, juce::SortedSet<int>> sets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConsumedEventTable)
};
