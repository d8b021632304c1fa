// The sanitizer runtimes stop at the first report, so that a report fails the test;
// and the variant checks that it really is instrumented.

#include <gtest/gtest.h>

extern "C" const char* __asan_default_options()  { return "detect_leaks=0:abort_on_error=1"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

TEST (ExtensionsSanitizerSelfTest, VariantIsInstrumented)
{
   #if ! defined (__SANITIZE_ADDRESS__)
    FAIL() << "the extension manager's sanitized tests are not instrumented";
   #endif
}
