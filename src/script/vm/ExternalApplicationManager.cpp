#include "script/vm/ExternalApplicationManager.h"

ExternalApplicationManager::ExternalApplicationManager()
    : process (std::make_unique<juce::ChildProcess>())
{
}

juce::StringArray ExternalApplicationManager::getCommand() const
{
    juce::StringArray command;

    if (programName.isNotEmpty())
        command.add (programName);

    command.addArray (arguments);
    return command;
}

bool ExternalApplicationManager::start()
{
    const auto command = getCommand();

    if (command.isEmpty() || command[0].isEmpty())
        return false;

    // A fresh handle for each start: the previous program keeps running.
    if (started)
        process = std::make_unique<juce::ChildProcess>();

    started = process->start (command, 0);
    return started;
}

bool ExternalApplicationManager::stop()
{
    if (! started)
        return false;

    return process->kill();
}

juce::String ExternalApplicationManager::describe() const
{
    return "Program: " + programName + " " + arguments.joinIntoString (" ");
}
