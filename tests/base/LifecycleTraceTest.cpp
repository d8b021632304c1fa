/*
 * Checks a trace that collects reports of creation, deletion and single steps for as long as a
 * Recorder object exists. The reports go through static functions that name no recorder, so
 * constructing and destroying the Recorder is what switches collecting on and off. What was
 * collected can be read as short text lines or as events with a name and a kind.
 */
#include "base/LifecycleTrace.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST (LifecycleTrace, RecordsOnlyWhileARecorderListens)
{
    // Reported before the recorder exists, so it must be absent from the lines compared below.
    LifecycleTrace::created ("Before");
    EXPECT_FALSE (LifecycleTrace::isRecording());

    {
        LifecycleTrace::Recorder recorder;
        EXPECT_TRUE (LifecycleTrace::isRecording());

        LifecycleTrace::created ("Service");
        LifecycleTrace::note ("step done");
        LifecycleTrace::deleted ("Service");

        // A plus marks a creation, a minus a deletion and an equals sign a note, in the order of
        // the reports.
        EXPECT_EQ (recorder.getLines().joinIntoString (" "), "+Service =step done -Service");

        recorder.clear();
        EXPECT_TRUE (recorder.getEvents().empty());
    }

    EXPECT_FALSE (LifecycleTrace::isRecording());
    LifecycleTrace::deleted ("After"); // nobody listens: nothing happens
}

TEST (LifecycleTrace, ReportsFromSeveralThreadsAreAllKeptInEachThreadsOrder)
{
    // Services report from their own threads too (a script thread ending, a scanner
    // deleted off the message thread): nothing may be lost or reordered per thread.
    constexpr int numThreads = 4, perThread = 500;
    // Static, so the thread function can use the array without capturing it. It captures just t,
    // by value, because the loop goes on changing t while the threads run.
    static const char* const names[numThreads] = { "A", "B", "C", "D" };

    LifecycleTrace::Recorder recorder;
    std::vector<std::thread> threads;
    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([t]
        {
            for (int i = 0; i < perThread; ++i)
            {
                LifecycleTrace::created (names[t]);
                LifecycleTrace::deleted (names[t]);
            }
        });
    // Joining first makes sure that all 4 x 500 x 2 = 4000 reports have been made before they are
    // counted.
    for (auto& t : threads)
        t.join();

    const auto events = recorder.getEvents();
    ASSERT_EQ (events.size(), (size_t) (numThreads * perThread * 2));

    for (auto* name : names)
    {
        // The events of one name must alternate, beginning with a creation. Threads may interleave
        // in any way, so no order between different names is checked.
        auto expected = LifecycleTrace::Kind::created;
        int seen = 0;
        for (auto& e : events)
        {
            if (e.name != name)
                continue;
            ASSERT_EQ (e.kind, expected) << name << " event " << seen;
            expected = expected == LifecycleTrace::Kind::created ? LifecycleTrace::Kind::deleted : LifecycleTrace::Kind::created;
            ++seen;
        }
        EXPECT_EQ (seen, perThread * 2) << name;
    }
}
