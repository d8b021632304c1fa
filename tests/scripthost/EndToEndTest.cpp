// Scripts from source text to callbacks: compiled, loaded into the owner's engine,
// started, their callbacks queued on the script callback thread, and stopped.
#include "scripthost/DevelopmentScriptHost.h"
#include "script/vm/RuntimeEngine.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "script/vm/ScriptCallbackScheduler.h"

#include <gtest/gtest.h>

namespace
{
/** Script log lines with the name of the thread that wrote each. */
class ThreadedLog : public ScriptRuntimeLog::Listener
{
public:
    // Registered for the object's whole lifetime, so a test must create the log before it starts a
    // script to catch the first lines.
    ThreadedLog()            { ScriptRuntimeLog::addListener (this); }
    ~ThreadedLog() override  { ScriptRuntimeLog::removeListener (this); }

    void scriptLogLinePosted (const juce::String& text, bool) override
    {
        // getCurrentThread() gives null on a thread that JUCE did not start, such as the one
        // running the tests; lines posted there end in "@caller".
        auto* thread = juce::Thread::getCurrentThread();
        const juce::ScopedLock sl (lock);
        lines.add (text + " @" + (thread != nullptr ? thread->getThreadName() : juce::String ("caller")));
        changed.signal();
    }

    /** Waits until the log holds n lines; returns them joined with "|". */
    juce::String waitForLines (int n)
    {
        // At most 500 waits of 20 ms, about ten seconds. On time-out the lines so far are
        // returned, so a failed comparison shows what did arrive.
        for (int i = 0; i < 500; ++i)
        {
            {
                // The inner scope frees the lock before the wait; held across it, it would keep
                // the script thread from adding the awaited line.
                const juce::ScopedLock sl (lock);

                if (lines.size() >= n)
                    return lines.joinIntoString ("|");
            }

            changed.wait (20);
        }

        const juce::ScopedLock sl (lock);
        return lines.joinIntoString ("|");
    }

    // Guards lines, which the posting thread appends to while the test reads.
    juce::CriticalSection lock;
    juce::StringArray lines;
    juce::WaitableEvent changed;
};

juce::OSCMessage message (const char* address, int value)
{
    juce::OSCMessage m { juce::OSCAddressPattern (address) };
    m.addInt32 (value);
    return m;
}
}

TEST (EndToEnd, GigScriptStartsRunsItsCallbacksOnTheScriptThreadAndStops)
{
    // Locals are destroyed in reverse order: the host goes first, then the listener, and the
    // scheduler last.
    ScriptCallbackScheduler scheduler;
    ThreadedLog log;
    DevelopmentScriptHost host (ScriptOwnerKind::gigScript);

    const auto result = host.compile ("var count : Integer = 40\n"
                                      "Initialization\n  Print(\"init \" + count)\nEnd\n"
                                      "On OSCMessageReceived(index : Integer, m : OSCMessage) Matching \"/one\", \"/two\"\n"
                                      "  count = count + 1\n"
                                      "  Print(\"osc \" + index + \" \" + count)\n"
                                      "End\n"
                                      "On OSCMessageReceived(m : OSCMessage) Matching /three\n"
                                      "  Print(\"three\")\n"
                                      "End\n");
    ASSERT_EQ (result.status, CompileStatus::succeeded) << result.message;

    ASSERT_TRUE (host.start());
    EXPECT_EQ (log.waitForLines (1), "init 40 @KVScriptRT") << "initialization entries run as jobs, in order";
    // The expected order is alphabetical, not that of the script: "/three" comes before "/two".
    EXPECT_EQ (host.getOSCAddresses(), juce::StringArray ({ "/one", "/three", "/two" }));

    // The index is the position in the handler's Matching list: "/two" gives 1 and raises count
    // from 40 to 41, then "/one" gives 0 and 42.
    EXPECT_TRUE (host.handleOSCMessage (message ("/two", 5)));
    EXPECT_TRUE (host.handleOSCMessage (message ("/one", 6)));
    EXPECT_TRUE (host.handleOSCMessage (message ("/three", 7)));
    // No handler matches, so no line is added and the wait below is for four lines: one from the
    // initialization and three from handlers.
    EXPECT_FALSE (host.handleOSCMessage (message ("/four", 8)));
    EXPECT_EQ (log.waitForLines (4), "init 40 @KVScriptRT|osc 1 41 @KVScriptRT|osc 0 42 @KVScriptRT|three @KVScriptRT");

    host.stop();
    EXPECT_FALSE (host.handleOSCMessage (message ("/one", 9))) << "the handlers go with the script";
    EXPECT_FALSE (host.getRuntimeEngine().isRunnable());

    // A recompile starts afresh.
    ASSERT_EQ (host.compile ("Initialization Print(\"again\") End\n").status, CompileStatus::succeeded);
    ASSERT_TRUE (host.start());
    // The log still holds the four lines of the first run, so the new one is the fifth.
    EXPECT_TRUE (log.waitForLines (5).endsWith ("|again @KVScriptRT"));
    host.stop();
}

TEST (EndToEnd, RackspaceCallbacksQueuedInOrderAndARunTimeErrorStopsTheScript)
{
    ScriptCallbackScheduler scheduler;
    ThreadedLog log;
    DevelopmentScriptHost host (ScriptOwnerKind::rackspace);

    ASSERT_EQ (host.compile ("var a : Integer Array = [1, 2]\nvar k : Integer = 0\n"
                             "On Activate k = k + 1 Print(\"activate \" + k) End\n"
                             "On Deactivate Print(\"element \" + a[k + 5]) End\n").status, CompileStatus::succeeded);
    ASSERT_TRUE (host.start());

    int activate = -1, deactivate = -1, extra = 0;
    auto& engine = host.getRuntimeEngine();
    ASSERT_TRUE (engine.findCallbackFunction ("$activate", activate, extra));
    ASSERT_TRUE (engine.findCallbackFunction ("$deactivate", deactivate, extra));

    engine.executeAsync (activate);
    engine.executeAsync (activate);
    EXPECT_EQ (log.waitForLines (2), "activate 1 @KVScriptRT|activate 2 @KVScriptRT");

    // Two activations have left k at 2, so a[k + 5] reads index 7 of a two-element array.
    engine.executeAsync (deactivate);   // index out of range: the script stops
    engine.executeAsync (activate);
    log.waitForLines (3);

    // Let the thread finish whatever it still holds before looking (a job queued while
    // the stop clears the queues is dropped: queue another).
    auto drained = std::make_shared<juce::WaitableEvent>();
    bool ranOut = false;

    for (int i = 0; i < 20 && ! ranOut; ++i)
    {
        // The job shares ownership of the event, so one that runs after its 250 ms wait has
        // expired still signals a live object.
        scheduleScriptCallback ([drained] { drained->signal(); });
        ranOut = drained->wait (250);
    }

    ASSERT_TRUE (ranOut);

    // Checked before host.stop(), so it is the run-time error that has disabled scripting.
    EXPECT_FALSE (host.isScriptingEnabled());
    // The lines are read directly here, without waitForLines(), so the test takes the lock itself.
    const juce::ScopedLock sl (log.lock);
    EXPECT_FALSE (log.lines.joinIntoString ("|").contains ("activate 3")) << log.lines.joinIntoString ("|");
    host.stop();
}
