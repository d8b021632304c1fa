/*
 * Passes each report to the registered listeners, on the reporting thread and in the order they
 * were added. One process-wide list and its lock serve all the static methods. Error entries and
 * standard output text are written out first, then announced.
 */
#include "script/vm/ScriptRuntimeLog.h"
#include "base/FileHelpers.h"

#include <cstdio>

namespace
{
    struct Listeners
    {
        juce::CriticalSection lock;
        juce::Array<ScriptRuntimeLog::Listener*> list;
    };

    Listeners& getListeners()
    {
        // Never destroyed: reports may arrive while static objects are torn down.
        static Listeners* const listeners = new Listeners();
        return *listeners;
    }

    // The lock is held during the callbacks, so reports from other threads wait their turn. It is
    // re-entrant: a listener may itself report from its callback.
    template <typename Fn>
    void callListeners (Fn&& fn)
    {
        auto& l = getListeners();
        const juce::ScopedLock sl (l.lock);

        for (auto* listener : l.list)
            fn (*listener);
    }
}

void ScriptRuntimeLog::addListener (Listener* listener)
{
    auto& l = getListeners();
    const juce::ScopedLock sl (l.lock);
    l.list.addIfNotAlreadyThere (listener);
}

// Waits for a callback running on another thread, so the listener can be deleted once this
// returns.
void ScriptRuntimeLog::removeListener (Listener* listener)
{
    auto& l = getListeners();
    const juce::ScopedLock sl (l.lock);
    l.list.removeAllInstancesOf (listener);
}

void ScriptRuntimeLog::postScriptLogLine (const juce::String& text, bool showWindow)
{
    callListeners ([&] (Listener& l) { l.scriptLogLinePosted (text, showWindow); });
}

void ScriptRuntimeLog::writeToScriptLog (const juce::String& text)
{
    callListeners ([&] (Listener& l) { l.scriptLogLineWritten (text); });
}

void ScriptRuntimeLog::appendScriptErrorLog (const juce::String& text)
{
    ::appendScriptErrorLog (text);
    callListeners ([&] (Listener& l) { l.scriptErrorLogAppended (text); });
}

void ScriptRuntimeLog::writeToStandardOutput (const juce::String& text)
{
    std::fputs (text.toRawUTF8(), stdout);
    // Text without a line end could otherwise stay in the buffer.
    std::fflush (stdout);
    callListeners ([&] (Listener& l) { l.standardOutputWritten (text); });
}
