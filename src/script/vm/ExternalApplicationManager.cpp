#include "script/vm/ExternalApplicationManager.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

ExternalApplicationManager::~ExternalApplicationManager()
{
    // A program still running outlives the script object.
    reapIfEnded();
}

juce::StringArray ExternalApplicationManager::getCommand() const
{
    juce::StringArray command;

    if (programName.isNotEmpty())
        command.add (programName);

    command.addArray (arguments);
    return command;
}

void ExternalApplicationManager::reapIfEnded()
{
    if (processId > 0 && ::waitpid ((pid_t) processId, nullptr, WNOHANG) == processId)
        processId = -1;
}

bool ExternalApplicationManager::isRunning()
{
    reapIfEnded();
    return processId > 0;
}

bool ExternalApplicationManager::waitForEnd (int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

    while (isRunning())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        ::usleep (2000);
    }

    return true;
}

bool ExternalApplicationManager::start()
{
    const auto command = getCommand();

    if (command.isEmpty() || command[0].isEmpty())
        return false;

    // A fresh handle for each start: the previous program keeps running.
    reapIfEnded();
    processId = -1;

    std::vector<std::string> texts;
    for (auto& a : command)
        texts.push_back (a.toStdString());

    std::vector<char*> argv;
    for (auto& text : texts)
        argv.push_back (text.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    pid_t pid = -1;
    const auto failed = posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);

    if (failed != 0 || pid <= 0)
        return false;

    processId = (int) pid;
    return true;
}

bool ExternalApplicationManager::stop()
{
    if (processId <= 0)
        return false;

    const auto pid = (pid_t) processId;
    processId = -1;

    if (::kill (pid, SIGKILL) != 0)
    {
        ::waitpid (pid, nullptr, WNOHANG);
        return false;
    }

    // A killed program ends at once; its status is collected so it leaves no zombie.
    for (int i = 0; i < 50 && ::waitpid (pid, nullptr, WNOHANG) == 0; ++i)
        ::usleep (2000);

    return true;
}

juce::String ExternalApplicationManager::describe() const
{
    return "Program: " + programName + " " + arguments.joinIntoString (" ");
}
