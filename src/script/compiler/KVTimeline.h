#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/*
    The timeline of an On Timeline callback while it is compiled: events at time keys
    (bar * 99 + beat), each with the actions to perform then. The compiler uses it to
    find repeated positions and to list the positions in ascending order; it lives only
    while the callback's body is compiled.

    Each class describes itself as text for diagnostics. Used on the compiling thread.
*/

/** Something to do at a time: a comment and an optional function. */
class KVAction
{
public:
    KVAction() = default;
    virtual ~KVAction() = default;

    /** "Comment: " + the comment + a line end. */
    virtual juce::String describe() const;

    juce::String comment;
    std::function<void()> function;

private:
    JUCE_DECLARE_NON_COPYABLE (KVAction)
};

/** An action that runs script code from a code address. */
class KVScriptAction : public KVAction
{
public:
    /** The action's text followed by "   KVScript Address: " + the address + a line end. */
    juce::String describe() const override;

    int codeAddress = 0;
};

/** A list of actions, owned. */
class KVEvent
{
public:
    KVEvent() = default;
    virtual ~KVEvent() = default;

    /** The actions' texts, in order. */
    virtual juce::String describe() const;

    juce::OwnedArray<KVAction> actions;

private:
    JUCE_DECLARE_NON_COPYABLE (KVEvent)
};

/** Actions at a time key. */
class KVTimeEvent : public KVEvent
{
public:
    explicit KVTimeEvent (int timeKey = 0) : time (timeKey) {}

    /** "Underlying time: " + the key + a line end, then the actions' texts. */
    juce::String describe() const override;

    int time;
};

/** A time event at a bar and beat (its key is bar * 99 + beat). */
class KVBeat : public KVTimeEvent
{
public:
    KVBeat (int timeKey, int barNumber, int beatNumber) : KVTimeEvent (timeKey), bar (barNumber), beat (beatNumber) {}

    int bar, beat;
};

/** Time events in ascending order of their keys, at most one per key. */
class KVTimeline
{
public:
    KVTimeline() = default;
    ~KVTimeline() = default;

    /** The index of the event with the given event's key, adding an event with that key
        (and no actions) when there is none; the caller keeps the event it passed and
        adds actions to the timeline's event through the index. */
    int addEvent (const KVTimeEvent& event);

    /** The index of the event with the key, -1 when there is none. */
    int indexOf (int timeKey) const;

    juce::OwnedArray<KVTimeEvent> events;

private:
    JUCE_DECLARE_NON_COPYABLE (KVTimeline)
};
