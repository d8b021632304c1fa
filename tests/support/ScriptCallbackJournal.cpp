/*
 * Records the lines the callback scheduler reports, in bounded rings guarded by one lock. Held
 * lines wait apart until a release moves them behind the queued ones or a drop discards them.
 */
#include "ScriptCallbackJournal.h"
#include "script/vm/ScriptCallbackScheduler.h"

namespace kvtest
{

ScriptCallbackJournal::ScriptCallbackJournal()     { ScriptCallbackScheduler::setObserver (this); }

ScriptCallbackJournal::~ScriptCallbackJournal()
{
    // Another observer installed since then stays in place.
    if (ScriptCallbackScheduler::getObserver() == this)
        ScriptCallbackScheduler::setObserver (nullptr);
}

juce::StringArray ScriptCallbackJournal::getQueued() const      { const juce::ScopedLock sl (lock); return queued.toArray(); }
juce::StringArray ScriptCallbackJournal::getImmediate() const   { const juce::ScopedLock sl (lock); return immediate.toArray(); }

void ScriptCallbackJournal::clear()
{
    const juce::ScopedLock sl (lock);
    queued.clear();
    held.clear();
    immediate.clear();
}

void ScriptCallbackJournal::callbackQueued (const juce::String& line, bool isHeld)
{
    const juce::ScopedLock sl (lock);
    (isHeld ? held : queued).add (line);
}

void ScriptCallbackJournal::heldCallbacksReleased()
{
    const juce::ScopedLock sl (lock);

    for (auto& line : held.toArray())
        queued.add (line);

    // Without this a second release would add the same lines again.
    held.clear();
}

void ScriptCallbackJournal::heldCallbacksDropped()
{
    const juce::ScopedLock sl (lock);
    held.clear();
}

void ScriptCallbackJournal::callbackRunNow (const juce::String& line)
{
    const juce::ScopedLock sl (lock);
    immediate.add (line);
}

//==============================================================================
void ScriptCallbackJournal::Ring::add (const juce::String& line)
{
    if (lines.size() < (size_t) capacity)
    {
        lines.push_back (line);
        return;
    }

    lines[oldest] = line;
    oldest = (oldest + 1) % lines.size();
}

juce::StringArray ScriptCallbackJournal::Ring::toArray() const
{
    juce::StringArray result;
    result.ensureStorageAllocated ((int) lines.size());

    // With no lines the body is skipped, so the modulo never sees a zero size.
    for (size_t i = 0; i < lines.size(); ++i)
        result.add (lines[(oldest + i) % lines.size()]);

    return result;
}

} // namespace kvtest
