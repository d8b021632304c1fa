/*
 * Checks that events are recorded only while a Recorder is alive, and fixes their text form: +
 * created, = note, - deleted.
 */
#include "app/LifecycleTrace.h"

#include <gtest/gtest.h>

TEST (LifecycleTrace, RecordsOnlyWhileARecorderListens)
{
    // Were this kept for a later recorder, the exact comparison below would fail on +Before.
    LifecycleTrace::created ("Before");
    EXPECT_FALSE (LifecycleTrace::isRecording());

    {
        LifecycleTrace::Recorder recorder;
        EXPECT_TRUE (LifecycleTrace::isRecording());

        LifecycleTrace::created ("Service");
        LifecycleTrace::note ("step done");
        LifecycleTrace::deleted ("Service");

        EXPECT_EQ (recorder.getLines().joinIntoString (" "), "+Service =step done -Service");

        recorder.clear();
        EXPECT_TRUE (recorder.getEvents().empty());
    }

    // The recorder's destruction at the closing brace has ended the recording.
    EXPECT_FALSE (LifecycleTrace::isRecording());
    LifecycleTrace::deleted ("After"); // nobody listens: nothing happens
}
