// The sanitizer runtime's options, built into the executable: stop at the first report,
// so that a report fails the test; and a check that the variant really is one.

#include <gtest/gtest.h>

#include <string>

#ifndef KV_SANITIZER_VARIANT
 #define KV_SANITIZER_VARIANT "none"
#endif

extern "C" const char* __tsan_default_options()  { return "halt_on_error=1:second_deadlock_stack=1:report_signal_unsafe=0"; }

// JUCE is linked uninstrumented, so the stop and join of its threads (the timer
// thread at shut-down) are invisible to the sanitizer, which then takes the deletion
// of the stopped thread's objects for a race.
// The same holds for any JUCE thread that has ended before the program does: JUCE
// waits for its end by polling, not by a join the sanitizer sees, so the thread-local
// holder freed at exit looks unsynchronised with the ended thread's own write to it.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:juce::DeletedAtShutdown::deleteAll\n"
           "race:juce::Thread::~Thread\n"
           "race:juce::CurrentThreadHolder::~CurrentThreadHolder\n";
}

TEST (MidiInSanitizerSelfTest, VariantIsInstrumented)
{
    const std::string variant (KV_SANITIZER_VARIANT);

   #if defined (__SANITIZE_THREAD__)
    EXPECT_EQ (variant, "tsan");
   #else
    FAIL() << "the " << variant << " variant is not instrumented";
   #endif
}
