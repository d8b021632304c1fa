#include "script/vm/ScriptRunWatchdog.h"
#include "script/vm/RuntimeEngine.h"

namespace
{
    std::atomic<int> runLimitMs { ScriptRunWatchdog::defaultLimitMs };

    // The watchdog the calling thread is attached to.
    thread_local ScriptRunWatchdog* attachedWatchdog = nullptr;

    /** How often the watchdog looks: a tenth of the limit, within 5 and 250 ms, so a
        run is stopped at most a tenth late and an idle watchdog wakes a few times a
        second only. */
    std::chrono::milliseconds lookInterval() noexcept
    {
        return std::chrono::milliseconds (juce::jlimit (5, 250, runLimitMs.load() / 10));
    }
}

int ScriptRunWatchdog::getLimitMs() noexcept                        { return runLimitMs.load(); }
void ScriptRunWatchdog::setLimitMs (int milliseconds) noexcept      { runLimitMs = juce::jmax (1, milliseconds); }

juce::String ScriptRunWatchdog::describeStop (const juce::String& what)
{
    return "Script stopped: " + what + " ran longer than " + juce::String (getLimitMs()) + " ms";
}

//==============================================================================
ScriptRunWatchdog::ScriptRunWatchdog()
{
    thread = std::thread ([this] { watch(); });
}

ScriptRunWatchdog::~ScriptRunWatchdog()
{
    {
        const std::lock_guard<std::mutex> l (lock);
        exiting = true;
    }

    wake.notify_all();
    thread.join();
}

void ScriptRunWatchdog::watch()
{
    juce::Thread::setCurrentThreadName ("KVScriptWatchdog");
    std::unique_lock<std::mutex> l (lock);

    while (! exiting)
    {
        wake.wait_for (l, lookInterval());

        if (exiting || depth == 0 || current == nullptr || current == stopped)
            continue;

        if (Clock::now() - started < std::chrono::milliseconds (getLimitMs()))
            continue;

        // The run cannot end meanwhile: its end waits for this lock, so the engine
        // is still there.
        current->requestStop();
        stopped = current;
        ++numStopped;
    }
}

//==============================================================================
ScriptRunWatchdog::ThreadAttachment::ThreadAttachment (ScriptRunWatchdog& watchdog) noexcept
    : previous (attachedWatchdog)
{
    attachedWatchdog = &watchdog;
}

ScriptRunWatchdog::ThreadAttachment::~ThreadAttachment()
{
    attachedWatchdog = previous;
}

//==============================================================================
ScriptRunWatchdog::ScopedRunWatch::ScopedRunWatch (RuntimeEngine& e)
    : watchdog (attachedWatchdog), engine (e)
{
    if (watchdog == nullptr)
        return;

    const std::lock_guard<std::mutex> l (watchdog->lock);

    if (watchdog->depth++ == 0)
    {
        watchdog->started = Clock::now();
        watchdog->stopped = nullptr;
    }

    outer = watchdog->current;
    watchdog->current = &engine;
}

ScriptRunWatchdog::ScopedRunWatch::~ScopedRunWatch()
{
    end();
}

bool ScriptRunWatchdog::ScopedRunWatch::end()
{
    if (watchdog == nullptr || ended)
        return false;

    ended = true;
    const std::lock_guard<std::mutex> l (watchdog->lock);
    const bool wasStopped = watchdog->stopped == &engine;
    watchdog->current = outer;

    if (--watchdog->depth == 0)
        watchdog->stopped = nullptr;

    return wasStopped;
}
