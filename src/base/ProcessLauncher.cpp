#include "base/ProcessLauncher.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
struct ArgumentVector
{
    explicit ArgumentVector (const juce::StringArray& args)
    {
        for (auto& a : args)
            strings.push_back (a.toStdString());
        for (auto& s : strings)
            pointers.push_back (s.data());
        pointers.push_back (nullptr);
    }

    std::vector<std::string> strings;
    std::vector<char*> pointers;
};

int spawn (pid_t& pid, const juce::StringArray& args, posix_spawn_file_actions_t* actions, posix_spawnattr_t* attributes)
{
    ArgumentVector argv (args);
    const bool usePath = ! args[0].containsChar ('/');
    return usePath ? ::posix_spawnp (&pid, argv.pointers[0], actions, attributes, argv.pointers.data(), environ)
                   : ::posix_spawn (&pid, argv.pointers[0], actions, attributes, argv.pointers.data(), environ);
}
/** A session of its own (a signal to our process group does not reach the child), no
    signal blocked and every handler back to the default. */
struct OwnSession
{
    OwnSession()
    {
        ::posix_spawnattr_init (&attributes);
        ::posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        sigset_t none, all;
        sigemptyset (&none);
        sigfillset (&all);
        ::posix_spawnattr_setsigmask (&attributes, &none);
        ::posix_spawnattr_setsigdefault (&attributes, &all);
    }

    ~OwnSession()   { ::posix_spawnattr_destroy (&attributes); }

    posix_spawnattr_t attributes;
};
} // namespace

pid_t ProcessLauncher::spawnInOwnSession (const juce::StringArray& args, int standardStreams, juce::String* error)
{
    if (args.isEmpty() || args[0].isEmpty())
    {
        if (error != nullptr)
            *error = "No program to start";
        return -1;
    }

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init (&actions);
    if (standardStreams >= 0)
    {
        ::posix_spawn_file_actions_adddup2 (&actions, standardStreams, STDIN_FILENO);
        ::posix_spawn_file_actions_adddup2 (&actions, standardStreams, STDOUT_FILENO);
    }
    // Nothing else of ours (audio and MIDI connections, open files) goes to the child.
    ::posix_spawn_file_actions_addclosefrom_np (&actions, 3);

    OwnSession session;
    pid_t pid = -1;
    const int rc = spawn (pid, args, &actions, &session.attributes);
    ::posix_spawn_file_actions_destroy (&actions);

    if (rc != 0)
    {
        if (error != nullptr)
            *error = "Cannot start " + args[0] + ": " + juce::String (std::strerror (rc));
        return -1;
    }
    return pid;
}

bool ProcessLauncher::launchDetached (const juce::StringArray& args, juce::String* error)
{
    return launchDetached (args, error, nullptr);
}

bool ProcessLauncher::launchDetached (const juce::StringArray& args, juce::String* error,
                                      std::function<void (int exitCode)> onExit)
{
    if (args.isEmpty() || args[0].isEmpty())
    {
        if (error != nullptr)
            *error = "No program to start";
        return false;
    }

    OwnSession session;
    pid_t pid = -1;
    const int rc = spawn (pid, args, nullptr, &session.attributes);

    if (rc != 0)
    {
        if (error != nullptr)
            *error = "Cannot start " + args[0] + ": " + juce::String (std::strerror (rc));
        return false;
    }

    // Collect the child's exit status whenever it ends, so that it leaves no zombie.
    std::thread ([pid, onExit = std::move (onExit)]
    {
        int status = 0;
        pid_t waited = -1;
        while ((waited = ::waitpid (pid, &status, 0)) < 0 && errno == EINTR) {}

        if (onExit != nullptr)
            onExit (waited == pid && WIFEXITED (status) ? WEXITSTATUS (status) : -1);
    }).detach();
    return true;
}

ProcessLauncher::Result ProcessLauncher::run (const juce::StringArray& args, int timeoutMs, size_t maxOutputBytes)
{
    Result result;
    if (args.isEmpty() || args[0].isEmpty())
        return result;

    int pipeFds[2];
    if (::pipe2 (pipeFds, O_CLOEXEC) != 0)
        return result;

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init (&actions);
    ::posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2 (&actions, pipeFds[1], 1);
    ::posix_spawn_file_actions_adddup2 (&actions, pipeFds[1], 2);

    pid_t pid = -1;
    const int rc = spawn (pid, args, &actions, nullptr);
    ::posix_spawn_file_actions_destroy (&actions);
    ::close (pipeFds[1]);

    if (rc != 0)
    {
        ::close (pipeFds[0]);
        return result;
    }

    result.started = true;
    std::string output;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    for (;;)
    {
        const auto remaining = (int) (deadline - juce::Time::getMillisecondCounterHiRes());
        if (remaining <= 0)
        {
            result.timedOut = true;
            break;
        }

        pollfd p { pipeFds[0], POLLIN, 0 };
        const int r = ::poll (&p, 1, remaining);
        if (r < 0 && errno == EINTR)
            continue;
        if (r == 0)
            continue;

        char buffer[4096];
        const auto n = ::read (pipeFds[0], buffer, sizeof (buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (output.size() < maxOutputBytes)
            output.append (buffer, std::min ((size_t) n, maxOutputBytes - output.size()));
    }

    ::close (pipeFds[0]);

    if (result.timedOut)
        ::kill (pid, SIGKILL);

    // The program may close its output and still run: it gets what is left of its time.
    int status = 0;
    for (;;)
    {
        const auto r = ::waitpid (pid, &status, result.timedOut ? 0 : WNOHANG);
        if (r == pid)
            break;
        if (r < 0 && errno != EINTR)
            break;
        if (result.timedOut)
            continue;

        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
        {
            result.timedOut = true;
            ::kill (pid, SIGKILL);
        }
        else
        {
            juce::Thread::sleep (5);
        }
    }

    if (! result.timedOut && WIFEXITED (status))
        result.exitCode = WEXITSTATUS (status);

    result.output = juce::String::fromUTF8 (output.data(), (int) output.size());
    return result;
}
