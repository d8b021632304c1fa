/*
 * Finds, starts, seeds and deletes named instances, which exist on disk only as options files
 * beside the running instance's own. The folder is always taken from the running options file, so
 * all instances share it. Launching checks the name, seeds the options on a first start and then
 * runs the current executable with the instance name as an argument.
 */
#include "app/NamedInstances.h"

#include "base/AppProperties.h"
#include "base/ProcessLauncher.h"
#include "base/SafeFileWriter.h"

namespace
{
juce::File getRunningOptionsFile()
{
    return getAppProperties().getPropertiesFile()->getFile();
}
} // namespace

// Dots, slashes and spaces are outside the accepted set, so a valid name can neither leave the
// options folder nor add a second suffix: "Stage_2" passes, "../x" and "Stage.old" do not. The
// empty name needs its own test because containsOnly accepts an empty string.
bool isValidInstanceName (const juce::String& name)
{
    // "settings" is the default instance's own file: a named instance of that name
    // would run a second process on the default instance's options.
    return name.isNotEmpty() && name.length() <= 25
           && name.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-")
           && ! name.equalsIgnoreCase ("settings");
}

juce::StringArray listNamedInstances()
{
    juce::StringArray names;
    const auto running = getRunningOptionsFile();
    const auto folder = running.getParentDirectory();

    if (running == juce::File() || ! folder.isDirectory())
        return names;

    // For a running file "Korvane.Stage" this is "Stage", which keeps the running instance out of
    // its own list.
    const auto ownSuffix = running.getFileName().fromLastOccurrenceOf (".", false, false);

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "Korvane.*", juce::File::findFiles))
    {
        const auto name = entry.getFile().getFileName().fromFirstOccurrenceOf ("Korvane.", false, false);

        // Only "Korvane.<valid name>" is an instance; backups such as
        // "Korvane.Stage.corrupt" are not.
        if (! isValidInstanceName (name) || name == ownSuffix || name.equalsIgnoreCase ("settings"))
            continue;

        names.add (name);
    }

    return names;
}

juce::StringArray getNewInstanceArguments (const juce::String& instanceName, bool firstTime)
{
    juce::StringArray args { "-in=" + instanceName };
    if (firstTime)
        args.add ("-firstTime");
    return args;
}

bool seedNewInstanceOptions (const juce::File& runningOptionsFile, const juce::String& instanceName)
{
    if (! isValidInstanceName (instanceName))
        return false;

    // Only the last suffix is dropped, so the result is the same from any instance:
    // "Korvane.settings" and "Korvane.Stage" both lead to "Korvane.Live" for the name "Live".
    const auto baseName = runningOptionsFile.getFileNameWithoutExtension();
    const auto target = runningOptionsFile.getParentDirectory().getChildFile (baseName + "." + instanceName);

    // Existing options are never overwritten. The path comparison ignores case, so "stage" is also
    // refused while "Korvane.Stage" is the running file.
    if (target.exists() || ! runningOptionsFile.existsAsFile()
        || target.getFullPathName().equalsIgnoreCase (runningOptionsFile.getFullPathName()))
        return false;

    juce::MemoryBlock contents;
    if (! runningOptionsFile.loadFileAsData (contents))
        return false;

    return SafeFileWriter::write (target, contents).wasOk();
}

bool launchNewInstance (const juce::String& instanceName, bool firstTime)
{
    if (! isValidInstanceName (instanceName))
        return false;

    // The result is not needed: false also means that the instance already has options, and it
    // then starts with those.
    if (firstTime)
        seedNewInstanceOptions (getRunningOptionsFile(), instanceName);

    // The executable's path is the first element and the instance arguments follow, each as a
    // separate array entry.
    juce::StringArray args { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName() };
    args.addArray (getNewInstanceArguments (instanceName, firstTime));

    juce::String error;
    const bool started = ProcessLauncher::launchDetached (args, &error);
    if (! started)
        juce::Logger::writeToLog ("Could not start the instance " + instanceName + ": " + error);
    return started;
}

bool deleteNamedInstance (const juce::String& instanceName)
{
    if (! isValidInstanceName (instanceName))
        return false;

    const auto file = getRunningOptionsFile().getParentDirectory().getChildFile ("Korvane." + instanceName);
    // File::deleteFile also reports success for a file that does not exist, so this test is what
    // makes an unknown instance return false.
    if (! file.exists())
        return false;

    // A folder is removed only when it is empty.
    return file.deleteFile();
}
