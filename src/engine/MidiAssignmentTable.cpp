#include "engine/MidiAssignmentTable.h"

bool MidiAssignmentTable::CodePointOrder::operator() (const juce::String& a, const juce::String& b) const noexcept
{
    auto p = a.getCharPointer();
    auto q = b.getCharPointer();

    for (;;)
    {
        const auto c = p.getAndAdvance();
        const auto d = q.getAndAdvance();

        if (c != d)
            return (juce::uint32) c < (juce::uint32) d;   // the end (0) sorts before any character

        if (c == 0)
            return false;
    }
}

MidiAssignmentTable::MidiAssignmentTable() = default;
MidiAssignmentTable::~MidiAssignmentTable() = default;

bool MidiAssignmentTable::add (const juce::String& key, MIDIControlListenerCallback* callback)
{
    if (key.isEmpty() || callback == nullptr)
        return false;

    auto& list = entries[key];
    if (list.contains (callback))
        return false;

    list.add (callback);
    return true;
}

bool MidiAssignmentTable::remove (const juce::String& key, MIDIControlListenerCallback* callback)
{
    auto it = entries.find (key);
    if (it == entries.end())
        return false;

    const int index = it->second.indexOf (callback);
    if (index < 0)
        return false;

    it->second.remove (index);
    if (it->second.isEmpty())
        entries.erase (it);
    return true;
}

bool MidiAssignmentTable::contains (const juce::String& key) const
{
    return entries.find (key) != entries.end();
}

bool MidiAssignmentTable::contains (const juce::String& key, MIDIControlListenerCallback* callback) const
{
    auto it = entries.find (key);
    return it != entries.end() && it->second.contains (callback);
}

int MidiAssignmentTable::getNumCallbacks (const juce::String& key) const
{
    auto it = entries.find (key);
    return it != entries.end() ? it->second.size() : 0;
}

MIDIControlListenerCallback* MidiAssignmentTable::getCallback (const juce::String& key, int index) const
{
    auto it = entries.find (key);
    return it != entries.end() ? it->second[index] : nullptr;
}

juce::Array<MIDIControlListenerCallback*> MidiAssignmentTable::getCallbacks (const juce::String& key) const
{
    auto it = entries.find (key);
    return it != entries.end() ? it->second : juce::Array<MIDIControlListenerCallback*>();
}

juce::StringArray MidiAssignmentTable::getKeys() const
{
    juce::StringArray keys;
    for (auto& e : entries)
        keys.add (e.first);
    return keys;
}
