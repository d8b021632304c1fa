#include "scriptsystem/SystemFunctionFamilies.h"
#include "script/vm/ExternalApplicationManager.h"
#include <unistd.h>

/*
    Starting and stopping other programs. The program and its arguments go to the
    operating system as an argument list, never through a shell, so no text of the
    script is read as a command line. A program that cannot be found or started is
    not the script's error: the script goes on, and the program's log names it.
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;
}

juce::String ExternalProgramLookup::findExecutable (const juce::String& program)
{
    auto isExecutable = [] (const juce::File& f)
    {
        return f.existsAsFile() && ::access (f.getFullPathName().toRawUTF8(), X_OK) == 0;
    };

    if (program.isEmpty())
        return {};

    // A name with a separator is a path, as the system's own program lookup takes it.
    if (program.containsChar ('/'))
    {
        const auto file = juce::File::isAbsolutePath (program) ? juce::File (program)
                                                               : juce::File::getCurrentWorkingDirectory().getChildFile (program);
        return isExecutable (file) ? file.getFullPathName() : juce::String();
    }

    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/local/bin:/usr/bin:/bin");

    for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
        if (folder.isNotEmpty())
            if (const auto file = juce::File (folder).getChildFile (program); isExecutable (file))
                return file.getFullPathName();

    return {};
}

void SystemFunctionFamilies::addExternalApplicationFunctions (Table& t)
{
    t[{ G::externalApplication, "EA_SetProgramName" }] = [] (RuntimeEngine& e)
    {
        const auto name = e.popString();
        e.popObject<ExternalApplicationManager>()->programName = name;
    };

    t[{ G::externalApplication, "EA_AddArgument" }] = [] (RuntimeEngine& e)
    {
        const auto argument = e.popString();
        e.popObject<ExternalApplicationManager>()->arguments.add (argument);
    };

    t[{ G::externalApplication, "EA_ClearAllArgs" }] = [] (RuntimeEngine& e)
    {
        e.popObject<ExternalApplicationManager>()->arguments.clear();
    };

    t[{ G::externalApplication, "EA_Start" }] = [] (RuntimeEngine& e)
    {
        auto* application = e.popObject<ExternalApplicationManager>();
        const auto command = application->getCommand();

        if (command.isEmpty())
            return;

        const auto program = command[0];

        // The script goes on either way: a helper program missing on this machine must not
        // stop the rackspace's MIDI handling in the middle of a show. Only the log says so.
        if (ExternalProgramLookup::findExecutable (program).isEmpty() || ! application->start())
            juce::Logger::writeToLog ("EA_Start: the program '" + program + "' cannot be started");
    };

    t[{ G::externalApplication, "EA_Stop" }] = [] (RuntimeEngine& e)
    {
        e.popObject<ExternalApplicationManager>()->stop();
    };
}
