// The sanitizer runtimes stop at the first report, so that a report fails the test;
// and the variant checks that the functions really are instrumented.

#include <gtest/gtest.h>

extern "C" const char* __asan_default_options()  { return "detect_leaks=0:abort_on_error=1"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

TEST (ScriptTargetsSanitizerSelfTest, VariantIsInstrumented)
{
   #if ! defined (__SANITIZE_ADDRESS__)
    FAIL() << "the script functions' sanitized test is not instrumented";
   #endif
}
