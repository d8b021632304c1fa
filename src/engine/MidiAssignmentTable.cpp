/*
 * Keeps two views of the same callback lists: entries owns one list per identity text, and byEvent
 * points into those lists so that dispatch can reach them by input name and integer key. add and
 * remove keep the two in step. Look-ups by text read the first map, while look-ups by event go
 * through findEvent to the second.
 */
#include "engine/MidiAssignmentTable.h"

bool MidiAssignmentTable::CodePointOrder::operator() (const juce::String& a, const juce::String& b) const noexcept
{
    // Both texts are walked in step up to the first difference: for "ab" and "abc" the third round
    // compares 0 with 'c' and answers true.
    auto p = a.getCharPointer();
    auto q = b.getCharPointer();

    for (;;)
    {
        const auto c = p.getAndAdvance();
        const auto d = q.getAndAdvance();

        if (c != d)
            return (juce::uint32) c < (juce::uint32) d;   // the end (0) sorts before any character

        // Both texts ended together, so neither sorts first; returning here also keeps the
        // pointers from advancing beyond the terminator.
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

    // Must be asked before entries[key], which inserts an empty list for a missing key. A new list
    // cannot contain the callback, so the early return below never leaves an empty one behind.
    const bool isNew = entries.find (key) == entries.end();
    auto& list = entries[key];
    if (list.contains (callback))
        return false;

    list.add (callback);

    if (isNew)
    {
        juce::String inputName;
        const auto event = MidiEventKey::fromIdentity (key, inputName);

        // Other keys stay out of the index and are found by their text only.
        if (event.isValid() && inputName.isNotEmpty())
            byEvent[InputEvent { inputName, event.getValue() }] = &list;
    }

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
    {
        // The index entry is recognised by the list's address, so the key need not be parsed
        // again. It has to go before the list is erased, or it would point at freed memory.
        for (auto e = byEvent.begin(); e != byEvent.end(); ++e)
        {
            if (e->second == &it->second)
            {
                byEvent.erase (e);
                break;
            }
        }

        entries.erase (it);
    }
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
    // An index outside the list gives null too, as juce::Array's operator[] returns a default
    // value there.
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

const MidiAssignmentTable::List* MidiAssignmentTable::findEvent (const juce::String& inputName, MidiEventKey event) const noexcept
{
    auto it = byEvent.find (InputEventRef { inputName, event.getValue() });
    return it != byEvent.end() ? it->second : nullptr;
}

int MidiAssignmentTable::getNumCallbacks (const juce::String& inputName, MidiEventKey event) const noexcept
{
    auto* list = findEvent (inputName, event);
    return list != nullptr ? list->size() : 0;
}

MIDIControlListenerCallback* MidiAssignmentTable::getCallback (const juce::String& inputName, MidiEventKey event, int index) const noexcept
{
    auto* list = findEvent (inputName, event);
    return list != nullptr ? (*list)[index] : nullptr;
}
