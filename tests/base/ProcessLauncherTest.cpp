/*
 * Runs small system programs through the launcher and checks arguments, exit codes, time limits
 * and start failures.
 */
#include "base/ProcessLauncher.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

TEST (ProcessLauncher, ArgumentsAreNeverShellText)
{
    kvtest::TempFolder temp;
    const auto marker = temp / "marker";

    // Echo joins its arguments with single spaces, so the command substitution must come back as
    // literal text and the marker file must not appear.
    const auto result = ProcessLauncher::run ({ "/bin/echo", "a b", "$(touch " + marker.getFullPathName() + ")", ";ls" }, 5000);
    EXPECT_TRUE (result.started);
    EXPECT_EQ (result.exitCode, 0);
    EXPECT_EQ (result.output, "a b $(touch " + marker.getFullPathName() + ") ;ls\n");
    EXPECT_FALSE (marker.exists());
}

TEST (ProcessLauncher, TimeLimitsAndFailures)
{
    const auto start = juce::Time::getMillisecondCounter();
    const auto slow = ProcessLauncher::run ({ "/bin/sleep", "30" }, 200);
    EXPECT_TRUE (slow.started);
    EXPECT_TRUE (slow.timedOut);
    // Far below the 30 seconds of sleep, yet generous for a slow machine; unsigned subtraction
    // survives a counter wrap.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 5000u);

    EXPECT_FALSE (ProcessLauncher::run ({ "/no/such/program" }, 1000).started);
    EXPECT_EQ (ProcessLauncher::run ({ "/bin/sh", "-c", "exit 3" }, 5000).exitCode, 3);

    juce::String error;
    EXPECT_FALSE (ProcessLauncher::launchDetached ({ "/no/such/program" }, &error));
    EXPECT_TRUE (error.isNotEmpty());
    EXPECT_TRUE (ProcessLauncher::launchDetached ({ "/bin/true" }, &error));
}
