#pragma once

#include "plugins/VantorPluginScanner.h"

/**
    The rules by which a scan keeps the known plug-in list in step with the files:

    - a file is up to date, and not examined, when the list describes it and its
      format says none of its descriptions needs rescanning (for VST and VST3: the
      file's time equals the stored one), or when the list does not describe it but
      it is on the failed list;
    - examining a file first takes it off the failed list; a file the scan program
      describes nothing in goes onto it, with the reason (KnownPluginSettings); a file whose program could not be started
      goes nowhere (the scan program is missing, not the plug-in faulty);
    - each description found replaces one with the same file and unique id whole
      (the performer's settings with it), any other goes in at the top of the list;
    - while a file is examined its path is the last line of the crash file
      ("RecentlyCrashedPluginsList"); files listed there when a format's scan is
      prepared are put on the failed list and come first in its queue (the ones the
      list does not describe are then up to date and skipped).

    Threads: examineFile on the scan thread (the list locks itself); prepareQueue on
    any thread; one scan at a time per crash file.
*/
class PluginListScanner
{
public:
    enum class FileResult
    {
        upToDate,          ///< not examined
        described,         ///< at least one description added or replaced
        failed,            ///< put on the failed list
        programMissing     ///< the scan program could not be started; nothing changed
    };

    PluginListScanner (juce::KnownPluginList& list, VantorPluginScanner& client, const juce::File& crashFile);

    bool isUpToDate (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier) const;

    /** The format's candidate files in the folders (searched recursively), in the
        order they are examined; applies the crash file as described above. */
    juce::StringArray prepareQueue (juce::AudioPluginFormat& format, const juce::FileSearchPath& folders);

    /** Examines one file unless it is up to date (or always, when forced, as for a
        file dropped by the performer). */
    FileResult examineFile (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier, bool force = false);

    /** Adds one description by the rules above and notifies the list's listeners. */
    static void addDescription (juce::KnownPluginList& list, const KVPluginDescription& description);

    /** The failure reason of a file found in the crash file. */
    static juce::String crashedReason();

    /** Puts the files listed in the crash file on the failed list and removes the file. */
    static void blacklistCrashedFiles (juce::KnownPluginList& list, const juce::File& crashFile);

private:
    juce::KnownPluginList& list;
    VantorPluginScanner& client;
    juce::File crashFile;
};
