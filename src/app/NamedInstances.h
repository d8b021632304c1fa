#pragma once

#include <juce_core/juce_core.h>

/**
    Named instances: copies of the program that run side by side, each with its own
    options file ("Korvane.<name>" beside "Korvane.settings").

    Instance names are 1 to 25 characters from A-Z, a-z, 0-9, "_" and "-", and never
    "settings" in any case (the default instance's suffix). Every
    function checks a name before it reaches a path or a command line and refuses
    any other; the program is started with an argument array, never through a shell.

    Threads: message thread.
*/

/** True for a well-formed instance name. */
bool isValidInstanceName (const juce::String& name);

/** The names of the other named instances: the options files "Korvane.<name>" in the
    running instance's options folder, without the running instance and "settings". */
juce::StringArray listNamedInstances();

/** Starts the program again as that instance ("-in=<name>", and "-firstTime" when
    firstTime, which first seeds the new instance's options with a copy of the running
    one's unless it has options already); true when the process was started. */
bool launchNewInstance (const juce::String& instanceName, bool firstTime);

/** Deletes that instance's options file; true when it existed and was deleted. */
bool deleteNamedInstance (const juce::String& instanceName);

/** The command-line arguments launchNewInstance starts the program with (after the
    program's path). */
juce::StringArray getNewInstanceArguments (const juce::String& instanceName, bool firstTime);

/** Seeds a new instance's options file from the running one's (see launchNewInstance). */
bool seedNewInstanceOptions (const juce::File& runningOptionsFile, const juce::String& instanceName);
