// One-shot delayed calls on the message thread.

#include "MessagePump.h"
#include "ScriptTestHarness.h"
#include "script/vm/KVTimers.h"

using namespace kvtest;

TEST (KVTimers, CallsRunOnceInTheOrderOfTheirTime)
{
    KVTimers timers;
    juce::StringArray ran;

    // The longer delay is scheduled first, so running in order of scheduling would fail the
    // comparison below.
    const int first = timers.callAfterDelay (100, [&] { ran.add ("100 ms"); });
    const int second = timers.callAfterDelay (50, [&] { ran.add ("50 ms"); });
    EXPECT_EQ (second, first + 1);
    EXPECT_EQ (timers.getNumPendingCalls(), 2);

    pumpUntil ([&] { return ran.size() == 2; });
    // Waits past both delays again, so that a call running a second time would show up as an extra
    // entry.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (150);

    EXPECT_EQ (ran, juce::StringArray ({ "50 ms", "100 ms" }));
    EXPECT_EQ (timers.getNumPendingCalls(), 0);
}

TEST (KVTimers, ACallMayScheduleAnother)
{
    KVTimers timers;
    juce::Array<int> ids;
    int outer = 0;
    // The id is assigned before any message is dispatched, so the call reads its own id when it
    // runs. If that is 1, the list becomes 1, 2, -1.
    outer = timers.callAfterDelay (10, [&]
    {
        ids.add (outer);
        const int inner = timers.callAfterDelay (10, [&ids] { ids.add (-1); });
        ids.add (inner);
    });

    pumpUntil ([&] { return ids.size() == 3; });
    EXPECT_EQ (ids, juce::Array<int> ({ outer, outer + 1, -1 }));
}

TEST (KVTimers, DestroyingTheServiceDropsPendingCalls)
{
    bool ran = false;

    {
        KVTimers timers;
        timers.callAfterDelay (20, [&] { ran = true; });
    }

    // Five times the delay, so a call that survived the service would have run by now.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_FALSE (ran);
}

TEST (KVTimers, AnEmptyCallIsIgnoredAndReported)
{
    RuntimeLogCapture log;
    KVTimers timers;
    // The refused call returns 0 and uses up no id.
    EXPECT_EQ (timers.callAfterDelay (10, {}), 0);
    EXPECT_EQ (timers.getNumPendingCalls(), 0);
    EXPECT_EQ (log.standardOutput, juce::StringArray ("KVTimers: a delayed call without a function was ignored\n"));

    // The next call still gets the next id.
    bool ran = false;
    EXPECT_EQ (timers.callAfterDelay (10, [&] { ran = true; }), 1);
    pumpUntil ([&] { return ran; });
    EXPECT_TRUE (ran);
}

TEST (KVTimers, CallLaterUsesTheInstalledServiceAndTheToolkitWithoutOne)
{
    juce::StringArray ran;
    KVTimers::callLater (10, [&] { ran.add ("toolkit"); });

    {
        KVTimers timers;
        KVTimers::setInstance (&timers);
        KVTimers::callLater (10, [&] { ran.add ("service"); });
        // Only the second call counts here: the first was made before the service was installed
        // and stays with the toolkit.
        EXPECT_EQ (timers.getNumPendingCalls(), 1);
        pumpUntil ([&] { return ran.size() == 2; });
        EXPECT_EQ (timers.getNumPendingCalls(), 0);
        // Uninstalled before the scope ends, since the installed pointer would otherwise outlive
        // the local service.
        KVTimers::setInstance (nullptr);
    }

    // Both delays are 10 ms but run through different timers, so their order is not fixed; sorting
    // makes the comparison independent of it.
    ran.sort (false);
    EXPECT_EQ (ran, juce::StringArray ({ "service", "toolkit" }));
}
