/*
 * Decides which plug-in files need examining, has the scan client examine them, and enters the
 * results in the known list and the failed list. prepareQueue comes first for a format and gives
 * the order of files; examineFile then takes them one at a time and passes each description to
 * addDescription. The crash file links one run to the next: a path is noted there before the
 * examination and removed after it, so a path still present marks a file whose examination never
 * ended. Failure reasons and settings go to the shared KnownPluginSettings.
 */
#include "plugins/PluginListScanner.h"

#include "plugins/CrashedPluginsFile.h"
#include "plugins/KnownPluginSettings.h"

PluginListScanner::PluginListScanner (juce::KnownPluginList& l, VantorPluginScanner& c, const juce::File& f)
    : list (l), client (c), crashFile (f)
{
}

juce::String PluginListScanner::crashedReason()
{
    return "Korvane ended while this file was being examined (it crashed or was stopped); the file is not examined again until it is rescanned.";
}

bool PluginListScanner::isUpToDate (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier) const
{
    bool described = false;
    for (auto& type : list.getTypes())
    {
        if (type.fileOrIdentifier != fileOrIdentifier)
            continue;
        // One file can hold several plug-ins, so one outdated description is enough to examine it
        // again, even if the others are current.
        if (format.pluginNeedsRescanning (type))
            return false;
        described = true;
    }

    return described || list.getBlacklistedFiles().contains (fileOrIdentifier);
}

juce::StringArray PluginListScanner::prepareQueue (juce::AudioPluginFormat& format, const juce::FileSearchPath& folders)
{
    // Searches subfolders too, and leaves out plug-ins that need asynchronous instantiation.
    auto queue = format.searchPathsForPlugins (folders, true, false);

    const auto crashed = CrashedPluginsFile::read (crashFile);
    // Runs backwards because each path goes in at the front: with A, B in the crash file and a
    // queue of C, A, B, it becomes B, C, A and then A, B, C.
    for (int i = crashed.size(); --i >= 0;)
    {
        KnownPluginSettings::getInstance().setFailureReason (crashed[i], crashedReason());
        list.addToBlacklist (crashed[i]);
        // The crash file may name files that are not in this format's queue; they go on the failed
        // list but are not queued.
        if (queue.contains (crashed[i]))
        {
            queue.removeString (crashed[i]);
            queue.insert (0, crashed[i]);
        }
    }
    return queue;
}

PluginListScanner::FileResult PluginListScanner::examineFile (juce::AudioPluginFormat& format,
                                                             const juce::String& fileOrIdentifier, bool force)
{
    if (! force && isUpToDate (format, fileOrIdentifier))
        return FileResult::upToDate;

    if (list.getBlacklistedFiles().contains (fileOrIdentifier))
        list.removeFromBlacklist (fileOrIdentifier);

    juce::Logger::writeToLog ("Plug-in scan: examining " + fileOrIdentifier);
    // Must be written before the examination starts: if the application ends during it, the path
    // stays behind for prepareQueue or blacklistCrashedFiles.
    CrashedPluginsFile::add (crashFile, fileOrIdentifier);
    juce::Array<KVPluginDescription> found;
    juce::String reason;
    const auto outcome = client.examine (format.getName(), fileOrIdentifier, found, &reason);
    CrashedPluginsFile::remove (crashFile, fileOrIdentifier);

    switch (outcome)
    {
        case VantorPluginScanner::Outcome::cannotStart:
            return FileResult::programMissing;

        case VantorPluginScanner::Outcome::nothingFound:
            juce::Logger::writeToLog ("Plug-in scan: " + fileOrIdentifier + " failed: " + reason);
            // The reason goes first, so that a listener saving the list writes it.
            KnownPluginSettings::getInstance().setFailureReason (fileOrIdentifier, reason);
            list.addToBlacklist (fileOrIdentifier);
            return FileResult::failed;

        case VantorPluginScanner::Outcome::found:
            break;
    }

    // Only the found outcome gets this far; a reason from an earlier failure no longer applies.
    KnownPluginSettings::getInstance().setFailureReason (fileOrIdentifier, {});

    for (auto& description : found)
        addDescription (list, description);
    return FileResult::described;
}

void PluginListScanner::addDescription (juce::KnownPluginList& list, const KVPluginDescription& description)
{
    // The settings go first, so that a listener saving the list sees them.
    KnownPluginSettings::getInstance().setSettings (description);

    bool replaced = false;
    // getTypes returns a copy, so removing a type from the list does not disturb this loop.
    for (auto& type : list.getTypes())
    {
        if (type.fileOrIdentifier == description.fileOrIdentifier && type.uniqueId == description.uniqueId)
        {
            // Replaced in place by JUCE's list when its deprecated id matches too.
            if (type.deprecatedUid != description.deprecatedUid || type.name != description.name
                || type.isInstrument != description.isInstrument)
                list.removeType (type);
            replaced = true;
            break;
        }
    }

    // addType returns false when it overwrote an entry, and then sends no message itself, so
    // listeners are told here.
    if (! list.addType (description) || replaced)
        list.sendChangeMessage();
}

void PluginListScanner::blacklistCrashedFiles (juce::KnownPluginList& list, const juce::File& crashFile)
{
    for (auto& path : CrashedPluginsFile::read (crashFile))
    {
        KnownPluginSettings::getInstance().setFailureReason (path, crashedReason());
        list.addToBlacklist (path);
    }
    // Emptied last, so that no path is dropped before it is on the failed list.
    CrashedPluginsFile::write (crashFile, {});
}
