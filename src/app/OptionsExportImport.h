#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class AppProperties;
class EngineContext;
class KVApplicationProperties;
class OSCTargetManager;
class RigManager;

/*
    Copying the whole options file of the running instance to a file of the performer's
    choice (".kvsettings", by default in the GlobalOptions folder), and replacing the
    options file with such a copy, for example to move settings to another computer.
    Both work on the file as a whole; nothing is merged.

    Export saves pending changes first and reports a failed copy. Import takes only a
    properties document (root PROPERTIES), keeps the running instance's known plug-in
    list (which replaces the imported "pluginList"), applies the imported rigs and OSC
    targets at once, and keeps the previous options beside the file
    ("<options file>.backup"); when the new file cannot be put in place, the previous
    one is restored and reopened. Values read at start-up keep their old values until
    the next start.

    Threads: message thread.
*/

/** The extension and chooser pattern of options export files. */
constexpr const char* optionsExportPattern = "*.kvsettings";

/** What an import touches besides the files. */
struct OptionsImportTargets
{
    KVApplicationProperties& files;              ///< owner of the options file
    AppProperties& store;                        ///< its `properties` pointer is renewed
    juce::KnownPluginList* knownPlugins = nullptr;
    RigManager* rigs = nullptr;
    OSCTargetManager* oscTargets = nullptr;
    EngineContext* engine = nullptr;             ///< pointed at the reopened file; null before it is built
};

/** Saves the options file, then copies it byte for byte to the target. */
juce::Result exportOptionsFile (KVApplicationProperties& files, const juce::File& target);

/** Checks that a file can be imported: it exists, is not empty and is a properties
    document (root PROPERTIES). */
juce::Result checkOptionsImportFile (const juce::File& source);

/** Replaces the options file with the source (unless it is the options file itself),
    reopens it and reapplies the known plug-in list, "rig_setup" and
    "OSC_TARGET_DEFINITION_LIST". On failure the previous options are back in place. */
juce::Result importOptionsFile (const OptionsImportTargets& targets, const juce::File& source);

/** The Options menu's "Export All Options...": the save chooser, then "Saved" or a
    warning naming the failure. */
void exportOptions();

/** The Options menu's "Import All Options...": the open chooser, the confirmation, the
    import, then "Options imported!" or a warning naming the failure. */
void importOptions (AppProperties& store);
