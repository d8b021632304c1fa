#pragma once

#include "script/vm/ScriptCallbackObserver.h"
#include <juce_core/juce_core.h>
#include <vector>

namespace kvtest
{

/**
    The callbacks of the script owners, in the order the script callback thread runs
    them: installed as the scheduler's observer while it exists. The callbacks queued
    while a variation switch holds them join the journal when they are released, so the
    journal reads in run order; those run at once on a caller's thread have a journal
    of their own. Each keeps its most recent lines only (a gig runs for hours).

    Threads: any (its own lock, taken under the scheduler's).
*/
class ScriptCallbackJournal : public ScriptCallbackObserver
{
public:
    /** How many lines each journal keeps: the oldest are dropped first. */
    static constexpr int capacity = 2048;

    ScriptCallbackJournal();
    ~ScriptCallbackJournal() override;

    /** The callbacks queued so far (owner + ": " + description), in run order; the
        held ones are not in it yet. */
    juce::StringArray getQueued() const;

    /** The callbacks run at once on a caller's thread, in order. */
    juce::StringArray getImmediate() const;

    /** Empties both journals and the held lines. */
    void clear();

    void callbackQueued (const juce::String& line, bool held) override;
    void heldCallbacksReleased() override;
    void heldCallbacksDropped() override;
    void callbackRunNow (const juce::String& line) override;

private:
    class Ring
    {
    public:
        void add (const juce::String& line);
        juce::StringArray toArray() const;
        void clear()            { lines.clear(); oldest = 0; }

    private:
        std::vector<juce::String> lines;
        size_t oldest = 0;
    };

    juce::CriticalSection lock;
    Ring queued, held, immediate;
};

} // namespace kvtest
