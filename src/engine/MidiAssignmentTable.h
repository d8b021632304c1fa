#pragma once

#include "base/MidiEventKey.h"

#include <juce_core/juce_core.h>

#include <map>

class MIDIControlListenerCallback;

/**
    The callbacks learned for each MIDI event: event identity text to the learned
    targets, in the order they were registered.

    Keys are ordered by their code points, one by one (a text that is a prefix of
    another sorts first). A key is present only while its list is not empty, and a
    callback is listed at most once under a key.

    The MIDI input threads find a list by the input's name and the event's integer key
    (MidiEventKey), never by text: a key whose text is the identity of a channel
    message on a named input is indexed under that input and event key as well when it
    is added.

    The MIDI control listener keeps one for the global actions; every rackspace owns
    one for its widgets.

    Threads: not locked itself. Every change is made under the MIDI-callback lock, under
    which MIDI input threads read it for dispatch.
*/
class MidiAssignmentTable
{
public:
    MidiAssignmentTable();
    ~MidiAssignmentTable();

    /** Appends the callback under the key; false (nothing changes) when it is listed
        there already or the key is empty. */
    bool add (const juce::String& key, MIDIControlListenerCallback* callback);

    /** Removes the callback's entry under the key, erasing the key when its list is
        left empty; false when it was not listed. */
    bool remove (const juce::String& key, MIDIControlListenerCallback* callback);

    /** True while the key has callbacks. */
    bool contains (const juce::String& key) const;

    /** True when the callback is listed under the key. */
    bool contains (const juce::String& key, MIDIControlListenerCallback* callback) const;

    /** The number of callbacks under the key (0 when absent). */
    int getNumCallbacks (const juce::String& key) const;

    /** The callback at that position of the key's list, or null. */
    MIDIControlListenerCallback* getCallback (const juce::String& key, int index) const;

    /** A copy of the key's list (empty when absent). */
    juce::Array<MIDIControlListenerCallback*> getCallbacks (const juce::String& key) const;

    /** The number of callbacks under the event of the named input (0 when absent).
        Makes no allocation: MIDI input threads dispatch with it. */
    int getNumCallbacks (const juce::String& inputName, MidiEventKey event) const noexcept;

    /** The callback at that position of the event's list, or null (no allocation). */
    MIDIControlListenerCallback* getCallback (const juce::String& inputName, MidiEventKey event, int index) const noexcept;

    /** The keys, in table order. */
    juce::StringArray getKeys() const;

    int getNumKeys() const noexcept   { return (int) entries.size(); }
    bool isEmpty() const noexcept     { return entries.empty(); }
    void clear()                      { entries.clear(); byEvent.clear(); }

    /** Compares two texts by code points, one by one. */
    struct CodePointOrder
    {
        bool operator() (const juce::String& a, const juce::String& b) const noexcept;
    };

    /** An input's name with an event key, ordered by key, then name; compares with an
        InputEventRef too, so a look-up copies no text. */
    struct InputEvent
    {
        juce::String inputName;
        int event = -1;
    };

    struct InputEventRef
    {
        const juce::String& inputName;
        int event;
    };

    struct InputEventOrder
    {
        using is_transparent = void;

        template <typename A, typename B>
        bool operator() (const A& a, const B& b) const noexcept
        {
            return a.event != b.event ? a.event < b.event : a.inputName.compare (b.inputName) < 0;
        }
    };

private:
    using List = juce::Array<MIDIControlListenerCallback*>;

    std::map<juce::String, List, CodePointOrder> entries;
    std::map<InputEvent, const List*, InputEventOrder> byEvent;   // into entries: its nodes stay put

    const List* findEvent (const juce::String& inputName, MidiEventKey event) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiAssignmentTable)
};
