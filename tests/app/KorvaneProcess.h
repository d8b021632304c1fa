#pragma once

#include "base/ProcessLauncher.h"
#include "TestPaths.h"

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include "Screenshot.h"
#include "WaitLimit.h"

#include <csignal>
#include <functional>
#include <fcntl.h>
#include <iostream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kvtest
{

/**
    The application (build/bin/korvane) running as a child process of a test, with an
    environment of the test's choice (VST_PATH empty unless the test sets it, so that the
    start-up scan finds no plug-in folders), its standard output and error captured to files.
    The child is killed when the test process ends, however it ends.
*/
class KorvaneProcess
{
public:
    /** An environment value that leaves the variable out of the program's environment
        (e.g. VST_PATH, so that the program scans its default plug-in folders). */
    static constexpr const char* unset = "\x01unset";

    KorvaneProcess (const juce::StringArray& args, const juce::StringPairArray& environment,
                    const juce::File& workingFolder = juce::File::getCurrentWorkingDirectory())
    {
        const auto program = juce::File (kvtest::toolsDir()).getChildFile ("korvane").getFullPathName().toStdString();
        stdoutFile = juce::File::createTempFile (".out");
        stderrFile = juce::File::createTempFile (".err");

        // Everything the child needs is prepared before forking.
        std::vector<std::string> argStrings { program };
        for (auto& a : args)
            argStrings.push_back (a.toStdString());

        juce::StringPairArray env;
        for (char** e = environ; *e != nullptr; ++e)
        {
            const juce::String entry (*e);
            env.set (entry.upToFirstOccurrenceOf ("=", false, false), entry.fromFirstOccurrenceOf ("=", false, false));
        }
        // No plug-in folders unless the test names some: a start-up scan of the
        // machine's plug-ins would take a minute.
        env.set ("VST_PATH", "");
        env.addArray (environment);

        const auto keys = env.getAllKeys();   // a copy: entries are removed below
        for (auto& key : keys)
            if (env[key] == unset)
                env.remove (juce::StringRef (key));

        std::vector<std::string> envStrings;
        for (auto& key : env.getAllKeys())
            envStrings.push_back ((key + "=" + env[key]).toStdString());

        // Where the program writes its log (for what a failing test saw).
        const auto stateHome = env["XDG_STATE_HOME"].isNotEmpty() ? env["XDG_STATE_HOME"] : env["HOME"] + "/.local/state";
        if (juce::File::isAbsolutePath (stateHome))
            logFile = juce::File (stateHome).getChildFile ("Korvane/Korvane.log");

        std::vector<char*> argv, envp;
        for (auto& s : argStrings) argv.push_back (s.data());
        for (auto& s : envStrings) envp.push_back (s.data());
        argv.push_back (nullptr);
        envp.push_back (nullptr);

        const auto cwd = workingFolder.getFullPathName().toStdString();
        const auto out = stdoutFile.getFullPathName().toStdString();
        const auto err = stderrFile.getFullPathName().toStdString();
        const pid_t parent = getpid();

        pid = fork();
        if (pid == 0)
        {
            prctl (PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit (126);
            if (chdir (cwd.c_str()) != 0)
                _exit (126);
            const int o = open (out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = open (err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2 (o, 1);
            dup2 (e, 2);
            execve (argv[0], argv.data(), envp.data());
            _exit (127);
        }
    }

    ~KorvaneProcess()
    {
        // A failing test says what it saw of the program: its windows, its standard error
        // and its log (a test that passed has no use for them).
        if (::testing::Test::HasFailure())
            std::cerr << describe() << std::endl;
        if (isRunning())
        {
            // A test that gave up waiting for the program: say where its threads were.
            // (gdb takes seconds to attach and walk every thread.)
            if (::testing::Test::HasFailure())
                printThreadStacks();
            kill (pid, SIGKILL);
            waitForExit (5000);
        }
        stdoutFile.deleteFile();
        stderrFile.deleteFile();
    }

    int getPid() const noexcept   { return (int) pid; }
    bool started() const noexcept { return pid > 0; }
    /** True until the process has ended (a process that ended is reaped here). */
    bool isRunning() const noexcept
    {
        if (pid > 0 && ! exited)
        {
            int s = 0;
            if (waitpid (pid, &s, WNOHANG) == pid)
            {
                exited = true;
                status = s;
            }
        }
        return pid > 0 && ! exited;
    }

    /** Waits for the process to end; false when it still runs after the time limit. */
    bool waitForExit (int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! exited && pid > 0)
        {
            int s = 0;
            if (waitpid (pid, &s, WNOHANG) == pid)
            {
                exited = true;
                status = s;
                break;
            }
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;
            juce::Thread::sleep (20);
        }
        return exited;
    }

    /** The exit code, or -1 when the process did not exit normally. */
    int getExitCode() const noexcept     { return exited && WIFEXITED (status) ? WEXITSTATUS (status) : -1; }

    /** The signal that ended the process, or 0. */
    int getTermSignal() const noexcept   { return exited && WIFSIGNALED (status) ? WTERMSIG (status) : 0; }

    juce::String getStdout() const   { return stdoutFile.loadFileAsString(); }
    juce::String getStderr() const   { return stderrFile.loadFileAsString(); }

    /** What this run of the program wrote to its log (the log may hold earlier runs, and
        each run begins with a line naming its process). */
    juce::String getLog() const
    {
        return logFile.loadFileAsString().fromFirstOccurrenceOf ("(process " + juce::String ((int) pid) + ")", false, false);
    }

    /** What a failing test saw of the program: whether it runs, its windows, the end of
        its standard error and of its log. */
    juce::String describe() const
    {
        auto tail = [] (const juce::String& text)
        {
            auto lines = juce::StringArray::fromLines (text);
            if (lines.size() > 150)
                lines.removeRange (0, lines.size() - 150);
            return lines.joinIntoString ("\n");
        };
        juce::String text;
        text << "--- The program (pid " << (int) pid << ") when the test failed: ";
        if (isRunning())
        {
            juce::StringArray args { juce::String (kvtest::toolsDir()) + "/kvxwin", "title", "*", juce::String ((int) pid) };
            text << "running; its windows:\n" << ProcessLauncher::run (args, 20000).output.trim();
        }
        else
        {
            text << (getTermSignal() != 0 ? "ended by signal " + juce::String (getTermSignal()) : "exited with " + juce::String (getExitCode()));
        }
        text << "\n--- its standard error (the end):\n" << tail (getStderr())
             << "\n--- its log (the end):\n" << tail (getLog()) << "\n---";
        return text;
    }

    /** Writes the stack of every thread of the running program to the test's error
        output (through gdb, when the machine has it). */
    void printThreadStacks() const
    {
        if (! isRunning() || ! juce::File ("/usr/bin/gdb").existsAsFile())
            return;
        const auto result = ProcessLauncher::run ({ "/usr/bin/gdb", "-batch", "-nx", "-p", juce::String ((int) pid),
                                                    "-ex", "thread apply all bt 30" }, 60000);
        std::cerr << "Threads of the program (pid " << pid << ") when the test gave up on it:\n"
                  << result.output.toStdString() << std::endl;
    }

private:
    pid_t pid = -1;
    mutable bool exited = false;
    mutable int status = 0;
    juce::File stdoutFile, stderrFile, logFile;

    JUCE_DECLARE_NON_COPYABLE (KorvaneProcess)
};

/** Runs a helper program of the build (kvxwin, kvjackprobe ...) and waits for it (a
    tool that waits on something itself is given the one limit, and this a little more). */
inline ProcessLauncher::Result runTool (const juce::String& name, const juce::StringArray& args, int timeoutMs = failureLimitMs + 20000)
{
    juce::StringArray all { juce::String (kvtest::toolsDir()) + "/" + name };
    all.addArray (args);
    return ProcessLauncher::run (all, timeoutMs);
}

/** tools/kvxwin: waits for, counts, closes, clicks and types into windows. */
inline ProcessLauncher::Result windowTool (const juce::StringArray& args)
{
    return runTool ("kvxwin", args);
}

/** Waits (up to the one limit) until the process shows a window the name pattern matches. */
inline bool waitForWindow (const KorvaneProcess& app, const juce::String& name)
{
    return windowTool ({ "wait", name, juce::String (failureLimitMs), juce::String (app.getPid()) }).exitCode == 0;
}

/** How often the text holds the line. */
inline int occurrences (const juce::String& text, const juce::String& line)
{
    int n = 0;
    for (int at = text.indexOf (line); at >= 0; at = text.indexOf (at + line.length(), line))
        ++n;
    return n;
}

/** Waits (up to the one limit) until the condition holds, looking every 50 ms; true
    when it did. A wait that runs out says where (the caller's file and line), in a
    test that goes on to fail as in one that (wrongly) does not. */
inline bool waitUntil (const std::function<bool()>& condition,
                       const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) failureLimitMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
        {
            std::cerr << "kvtest: the wait at " << file << ":" << line << " ran out its limit of "
                      << failureLimitMs / 1000 << " s" << std::endl;
            return false;
        }
        juce::Thread::sleep (50);
    }
    return true;
}

/** Whether the condition comes to hold within the given time, looking every 50 ms. Not a
    wait on something the test needs (that is waitUntil): a bounded look, for a test that
    asserts that something does not happen in that time, or for the interval after which
    a retry sends again what the program may not have taken (say why there). */
inline bool holdsWithin (const std::function<bool()>& condition, int milliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::Thread::sleep (50);
    }
    return true;
}

/** Does the action, and again after every intervalMs while the condition does not hold,
    until it holds or the one limit has passed; true when it held. For keys, clicks and
    datagrams the program may not take at the first try (the tests that use it say why). */
inline bool retryUntil (const std::function<bool()>& condition, const std::function<void()>& action, int intervalMs)
{
    return waitUntil ([&]
    {
        if (condition())
            return true;
        action();
        return holdsWithin (condition, intervalMs);
    });
}

/** Clicks "File" in the menu bar of the window titled title and goes up
    `entriesFromTheBottom` enabled entries with the arrow keys and Return (greyed
    entries and empty submenus are passed over); tried again while the process has not
    written the line (a chooser's or box's own line) to its standard error once more:
    the keys go to the window that has the focus, and a click that came before the
    window took the focus, or keys that came before the menu opened, open nothing. */
inline bool chooseFromTheFileMenu (KorvaneProcess& app, const juce::String& title, const juce::String& line, int entriesFromTheBottom)
{
    const int before = occurrences (app.getStderr(), line);
    auto asked = [&] { return occurrences (app.getStderr(), line) > before; };

    juce::StringArray keys { "xdotool", "key", "--delay", "150" };
    for (int i = 0; i < entriesFromTheBottom; ++i)
        keys.add ("Up");
    keys.add ("Return");

    return retryUntil (asked, [&]
    {
        windowTool ({ "click", title, "22", "11", juce::String (app.getPid()) });
        juce::Thread::sleep (800);   // pacing, as a performer's hand: the menu opens
        ProcessLauncher::run (keys, 10000);
    }, 4000);
}

/** What the process wrote to the log so far: the log may hold earlier runs, and each
    run begins with a line naming its process. */
inline juce::String logOfProcess (const juce::File& log, const KorvaneProcess& app)
{
    return log.loadFileAsString().fromFirstOccurrenceOf ("(process " + juce::String (app.getPid()) + ")", false, false);
}

/** Waits (up to the one limit) until the process has logged "Start-up complete",
    shows a window titled by the pattern and its splash screen has closed. Empty when
    it did; otherwise what went wrong, with the process's standard error and log.

    The splash screen (titled "Korvane") stays on top of every window, over the middle
    of the screen, until 3 s after it was made when start-up is quicker than that; a
    click there meanwhile reaches the splash screen and nothing else, so a test that
    starts clicking before it closed loses the clicks that land on it. */
inline juce::String waitForStartup (KorvaneProcess& app, const juce::File& log, const juce::String& title)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) failureLimitMs;

    while (app.isRunning() && juce::Time::getMillisecondCounter() < deadline)
    {
        if (logOfProcess (log, app).contains ("Start-up complete"))
        {
            if (! waitForWindow (app, title))
                return "no window titled " + title;

            const bool splashClosed = waitUntil ([&]
            {
                return windowTool ({ "count", "Korvane", juce::String (app.getPid()) }).output.trim() == "0";
            });
            return splashClosed ? juce::String() : "the splash screen stayed open";
        }
        juce::Thread::sleep (25);
    }

    const juce::String ended = app.isRunning() ? juce::String ("still running")
                             : app.getTermSignal() != 0 ? "ended by signal " + juce::String (app.getTermSignal())
                                                        : "exited with " + juce::String (app.getExitCode());
    // A crash leaves its report beside the options (the log lives in <home>/.local/state/Korvane).
    juce::String crashReports;
    const auto home = log.getParentDirectory().getParentDirectory().getParentDirectory().getParentDirectory();
    for (auto& report : home.getChildFile (".config").findChildFiles (juce::File::findFiles, true, "Korvane-crash-*.txt"))
        crashReports << "\n" << report.getFileName() << ":\n" << report.loadFileAsString();

    return "no start-up (" + ended + "); stderr:\n" + app.getStderr() + "\nlog:\n" + log.loadFileAsString() + crashReports;
}

/** Waits (up to the one limit) until the file exists and contains the text. */
inline bool waitForFileText (const juce::File& file, const juce::String& text)
{
    return waitUntil ([&] { return file.existsAsFile() && file.loadFileAsString().contains (text); });
}

/** How many windows of the process the name pattern matches. */
inline int countWindows (const KorvaneProcess& app, const juce::String& name)
{
    return windowTool ({ "count", name, juce::String (app.getPid()) }).output.trim().getIntValue();
}

/** The clipboard's text, read as another program would. */
inline juce::String readClipboard()
{
    return ProcessLauncher::run ({ "xclip", "-o", "-selection", "clipboard" }, 10000).output;
}

/** Where the process's window matching the name pattern is on the screen (x, y, width,
    height); empty when no such window is found. */
inline juce::Rectangle<int> windowGeometry (const juce::String& window, const KorvaneProcess& app)
{
    const auto words = juce::StringArray::fromTokens (windowTool ({ "geometry", window, juce::String (app.getPid()) }).output.trim(), " ", {});
    if (words.size() != 4)
        return {};
    return { words[0].getIntValue(), words[1].getIntValue(), words[2].getIntValue(), words[3].getIntValue() };
}

/** Presses Ctrl+S in the window titled title until the gig file changes (again every
    attemptMs, up to the one limit); true when it was written. The file's time is set
    back first, so that a save within the same second is seen. The key goes to the window
    that has the focus: right after a box or a chooser closed, or while the program is
    busy starting, the main window may not have it yet and the key is lost. */
inline bool saveGigWithKeys (const juce::File& gig, const juce::String& title, const KorvaneProcess& app,
                             int attemptMs = 4000)
{
    gig.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
    const auto before = gig.getLastModificationTime();
    return retryUntil ([&] { return gig.getLastModificationTime() != before; },
                       [&] { windowTool ({ "key", title, "ctrl+s", juce::String (app.getPid()) }); }, attemptMs);
}

/** A fingerprint of what the display shows in the area (screen coordinates), read off
    the X server: for a wait until the program has drawn what an input did there (taken
    before the input, compared after it). */
inline juce::String displayFingerprint (juce::Rectangle<int> area)
{
    const auto crop = juce::String (area.getWidth()) + "x" + juce::String (area.getHeight())
                    + "+" + juce::String (area.getX()) + "+" + juce::String (area.getY());
    return ProcessLauncher::run ({ "import", "-window", "root", "-crop", crop, "-format", "%#", "info:-" }, 20000).output.trim();
}

/** Waits (up to the one limit) until the area of the display shows something else than
    the fingerprint taken before; true when it did. */
inline bool waitForDisplayChange (juce::Rectangle<int> area, const juce::String& before,
                                  const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    return waitUntil ([&] { return displayFingerprint (area) != before; }, file, line);
}

/** A picture of the whole display as screenshots/<name>.png (the program's windows
    are in another process), taken whether or not the run asks for screenshots: for a
    test that reads the picture back. Returns the file. */
inline juce::File rootGrab (const juce::String& name)
{
    const auto file = getScreenshotFolder().getChildFile (name + ".png");
    ProcessLauncher::run ({ "import", "-window", "root", file.getFullPathName() }, 20000);
    return file;
}

/** The same, only when the run asks for screenshots. */
inline void rootScreenshot (const juce::String& name)
{
    if (screenshotsWanted())
        rootGrab (name);
}

} // namespace kvtest
