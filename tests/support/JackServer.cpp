#include "JackServer.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kvtest
{

JackServer::JackServer (int sampleRate, int blockSize)
{
    static std::atomic<int> counter { 0 };
    name = "kvtest" + juce::String (getpid()) + "_" + juce::String (counter++);

    if (const char* old = std::getenv ("JACK_DEFAULT_SERVER"))
    {
        hadPreviousDefaultServer = true;
        previousDefaultServer = old;
    }

    const std::string serverName = name.toStdString();
    const std::string rate = std::to_string (sampleRate);
    const std::string period = std::to_string (blockSize);
    std::vector<std::string> args { "jackd", "--no-realtime", "-n", serverName, "-d", "dummy",
                                    "-r", rate, "-p", period, "-C", "2", "-P", "2" };
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

    pid_t child = -1;
    const int rc = posix_spawnp (&child, "jackd", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);

    if (rc != 0)
    {
        error = "could not start jackd: " + juce::String (strerror (rc));
        return;
    }

    pid = (int) child;
    setenv ("JACK_DEFAULT_SERVER", serverName.c_str(), 1);

    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        int status = 0;
        if (waitpid (child, &status, WNOHANG) == child)
        {
            pid = -1;
            error = "jackd exited during start-up";
            return;
        }

        // jackd creates its server socket "jack_<name>_<uid>_0" once it accepts clients.
        const juce::String socketName = "jack_" + name + "_" + juce::String ((int) getuid()) + "_0";
        for (auto folder : { juce::File ("/dev/shm"), juce::File ("/tmp") })
            if (folder.getChildFile (socketName).exists())
                running = true;

        if (running)
            break;
        juce::Thread::sleep (50);
    }

    if (! running)
        error = "jackd did not become ready";
}

JackServer::~JackServer()
{
    if (pid > 0)
    {
        kill ((pid_t) pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 100; ++i)
        {
            if (waitpid ((pid_t) pid, &status, WNOHANG) == (pid_t) pid)
            {
                pid = -1;
                break;
            }
            juce::Thread::sleep (20);
        }
        if (pid > 0)
        {
            kill ((pid_t) pid, SIGKILL);
            waitpid ((pid_t) pid, &status, 0);
        }
    }

    if (hadPreviousDefaultServer)
        setenv ("JACK_DEFAULT_SERVER", previousDefaultServer.toRawUTF8(), 1);
    else
        unsetenv ("JACK_DEFAULT_SERVER");
}

} // namespace kvtest
