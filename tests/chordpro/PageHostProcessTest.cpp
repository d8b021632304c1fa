// The page host's process on stand-in programs of the shell: reports read whole
// whatever way they arrive, commands reaching the program, and a program that
// ignores SIGTERM killed after the grace time.

#include "TempFolder.h"

#include "chordpro/PageHostProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
struct PageHost : public ::testing::Test
{
    kvtest::TempFolder temp;

    juce::File script (const juce::String& body)
    {
        auto file = temp / "host.sh";
        file.replaceWithText ("#!/bin/sh\n" + body + "\n", false, false, "\n");
        file.setExecutePermission (true);
        return file;
    }

    /** Reads until the program closes its end (or the time is up). */
    static juce::StringArray readAll (PageHostProcess& host, int timeoutMs = 10000)
    {
        juce::StringArray lines;
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (host.readLines (lines) && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (10);
        return lines;
    }
};
} // namespace

TEST_F (PageHost, ReportsAreReadWholeAndCommandsArrive)
{
    PageHostProcess host;
    juce::String error;
    // A report split across writes, one with CR LF, an argument, and a command echoed back.
    ASSERT_TRUE (host.start (script ("printf 'about to'; sleep 0.3; printf ' load %s\\r\\nloaded x\\n' \"$1\"\n"
                                     "read line; echo \"got $line\""),
                             { "a folder" }, error)) << error;
    EXPECT_TRUE (host.send ("load file:///p.html#A\nquit"));   // a line break inside is not a second command

    EXPECT_EQ (readAll (host).joinIntoString ("|"), "about to load a folder|loaded x|got load file:///p.html#Aquit");
    EXPECT_FALSE (host.isRunning());
    EXPECT_FALSE (host.send ("load y"));
    host.stop();
}

TEST_F (PageHost, TheProgramGetsOnlyItsStreamsOfOurDescriptors)
{
    // A descriptor of ours that is inherited by default (no close-on-exec).
    const int ours = ::open ("/dev/null", O_RDONLY);
    ASSERT_GE (ours, 3);

    PageHostProcess host;
    juce::String error;
    ASSERT_TRUE (host.start (script ("ls /proc/$$/fd | tr '\\n' ' '; echo"), {}, error)) << error;
    // (The shell keeps its script open on a descriptor of its own, 10.)
    const auto open = juce::StringArray::fromTokens (readAll (host).joinIntoString (" "), " ", {});
    EXPECT_TRUE (open.contains ("0") && open.contains ("1") && open.contains ("2")) << open.joinIntoString (" ");
    EXPECT_FALSE (open.contains (juce::String (ours))) << open.joinIntoString (" ");
    ::close (ours);
}

TEST_F (PageHost, AProgramThatIgnoresTheSignalIsKilledAfterTheGraceTime)
{
    PageHostProcess host;
    juce::String error;
    ASSERT_TRUE (host.start (script ("trap '' TERM\nexec 0<&- 1>&-\nwhile :; do sleep 1; done"), {}, error)) << error;
    const auto pid = host.getPid();
    juce::Thread::sleep (200);

    const auto before = juce::Time::getMillisecondCounter();
    host.stop();
    EXPECT_LT (juce::Time::getMillisecondCounter() - before, 2000u);
    EXPECT_TRUE (::kill (pid, 0) != 0 && errno == ESRCH);
    EXPECT_EQ (host.getPid(), -1);
}

TEST_F (PageHost, AMissingProgramIsAnErrorNotAChild)
{
    PageHostProcess host;
    juce::String error;
    EXPECT_FALSE (host.start (temp / "nothing", {}, error));
    EXPECT_TRUE (error.contains ("missing")) << error;
    EXPECT_FALSE (host.isRunning());
}
