// Checks that a sanitized variant really is one: its sources are instrumented and its
// run pools pass blocks straight to the heap.

#include "script/vm/KVSRTString.h"

#include <gtest/gtest.h>

// Default options of the sanitizer runtimes: stop at the first report, so that a
// report fails the test.
extern "C" const char* __tsan_default_options()  { return "halt_on_error=1:second_deadlock_stack=1:report_signal_unsafe=0"; }
extern "C" const char* __asan_default_options()  { return "detect_leaks=0:abort_on_error=1"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

#ifndef KV_SANITIZER_VARIANT
 #define KV_SANITIZER_VARIANT "none"
#endif

TEST (SanitizerSelfTest, PoolsGoStraightToTheHeap)
{
    // With pass-through pools a freed block is really freed: the heap block count
    // grows with every creation, and nothing waits on the free list.
    auto& pool = KVSRTString::getPool();
    const int before = pool.getNumHeapBlocks();
    delete new KVSRTString ("a");
    delete new KVSRTString ("b");
    EXPECT_EQ (pool.getNumHeapBlocks(), before + 2);
    EXPECT_EQ (pool.getNumFree(), 0);
}

TEST (SanitizerSelfTest, VariantIsInstrumented)
{
    const std::string variant (KV_SANITIZER_VARIANT);
   #if defined (__SANITIZE_THREAD__)
    EXPECT_EQ (variant, "tsan");
   #elif defined (__SANITIZE_ADDRESS__)
    EXPECT_EQ (variant, "asan");
   #else
    // This file itself is compiled without the sanitizer flags only if the
    // variant's compile options did not reach the test sources.
    FAIL() << "the " << variant << " variant is not instrumented";
   #endif
}
