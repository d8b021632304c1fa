#include "script/vm/ScriptRunWatchdog.h"
#include "script/vm/RuntimeEngine.h"

namespace
{
    std::atomic<int> runLimitMs { ScriptRunWatchdog::defaultLimitMs };


    /** How often the watchdog looks: a twentieth of the limit, within 5 and 125 ms. A
        run's start is the first look that sees it (at most one look after it began),
        so a run is stopped at most a tenth late, and an idle watchdog wakes a few times
        a second only. */
    std::chrono::milliseconds lookInterval() noexcept
    {
        return std::chrono::milliseconds (juce::jlimit (5, 125, runLimitMs.load() / 20));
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
    // Before a watched run can end without a barrier.
    AsymmetricFence::prepare();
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

        // Nothing running: nothing to look at (and no barrier to make the other
        // threads pass).
        if (exiting || current.load (std::memory_order_relaxed) == nullptr)
            continue;

        // While this looks, a run that ends waits for the lock (it sees the flag), so
        // the engine looked at is still there; a run that ended before the flag was
        // set is not seen (its end cleared `current` first).
        inspecting.store (true);
        AsymmetricFence::heavy();
        auto* engine = current.load();
        const auto run = runNumber.load();

        // A run seen for the first time starts counting now: the runs themselves read
        // no clock.
        if (engine != nullptr && run != seenRun)
        {
            seenRun = run;
            seenAt = Clock::now();
        }
        else if (engine != nullptr && engine != stopped.load()
                  && Clock::now() - seenAt >= std::chrono::milliseconds (getLimitMs()))
        {
            // Marked before the stop request: the run that sees the request finds it.
            stopped.store (engine);
            engine->requestStop();
            ++numStopped;
        }

        inspecting.store (false);
    }
}

//==============================================================================
ScriptRunWatchdog::ThreadAttachment::ThreadAttachment (ScriptRunWatchdog& watchdog) noexcept
    : previous (attached)
{
    attached = &watchdog;
}

ScriptRunWatchdog::ThreadAttachment::~ThreadAttachment()
{
    attached = previous;
}

//==============================================================================
// A run that ends while a look is in progress waits for it: the look may hold its engine.
void ScriptRunWatchdog::waitForLook()
{
    const std::lock_guard<std::mutex> l (lock);
}
