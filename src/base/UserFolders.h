#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The folders of the user's own content, as paths. Most functions create their
    folder when it is missing, so that a caller can open a file chooser on it or write
    into it at once; a folder that cannot be created is not reported (the path is
    returned all the same and the later file operation fails on its own terms).

    The roots (see PlatformFolders for where they lie on Linux):
    - the common data folder: "Korvane" in the common documents folder, with a
      trailing separator (extensions, gig templates);
    - the default user data folder: "Korvane" in the user's documents folder;
    - the documents folder: option "DefaultDocumentsFolder", else the default user
      data folder, with a trailing separator; the sub-folders below are built on it.

    Every composed path goes through makeLegalPath. Paths use the platform separator.

    Threads: message thread (the functions read the options store).
*/

/** Removes the characters not allowed in paths ("#@,;:<>*^|? and double quotes) and cuts the path to 1024 characters. */
juce::String makeLegalPath (const juce::String& path);

juce::String getCommonDataFolder();          ///< trailing separator; created
juce::String getExtensionsFolder();          ///< trailing separator; only its parent is created
juce::String getDefaultUserDataFolder();     ///< created
juce::String getDefaultChordFolder();        ///< created
juce::String getDefaultCachedAudioFolder();  ///< created
juce::String getDocumentsFolder();           ///< trailing separator

juce::String getDefaultRecordingsFolder();   ///< "Recordings"; created

/** Where recordings go for a stored option "recordFolder": that folder when it is an
    absolute path to an existing folder, else getDefaultRecordingsFolder(). The options
    store, the Recording page and the recorder all ask this one function. */
juce::String getRecordingsFolderFor (const juce::String& storedRecordFolder);

juce::String getCachedAudioFilesFolder();    ///< "CachedAudioFiles"; created
juce::String getFavoritesFolder();           ///< "Favorites"; created
juce::String getScriptsFolder();             ///< "Scripts"; created
juce::String getScalingCurvesFolder();       ///< "ScalingCurves"; created
juce::String getGlobalOptionsFolder();       ///< "GlobalOptions"; created
juce::String getAutoSamplesFolder();         ///< "AutoSamples"; created
juce::String getRigsFolder();                ///< "Rigs"; created
juce::String getAudioSettingsFolder();       ///< "AudioSettings"; created
juce::String getPresetsFolder();             ///< "Presets"; created
juce::String getPsdFolder();                 ///< "PSD"; created
juce::String getAutoLoadFolder();            ///< "AutoLoad"; created

/** The plug-in's name or manufacturer as one folder name: "." ";" ":" "/" "\\" become "_",
    other characters not allowed in file names are dropped. */
juce::String makePluginFolderName (const juce::String& name);

/** Presets folder / manufacturer / plug-in name; not created. */
juce::String getPluginPresetFolder (const juce::AudioPluginInstance& plugin);

/** The same, created; without a plug-in the Presets folder. With warn set, warns once
    (until silenced) when the old preset folder "KVPluginPresets" still exists. */
juce::String preparePluginPresetFolder (const juce::AudioPluginInstance* plugin, bool warn);

/** PSD folder / manufacturer / plug-in name, created; without a plug-in the PSD folder. */
juce::String getPluginPsdFolder (const juce::AudioPluginInstance* plugin);

/** Opens an existing folder in the desktop's file manager; false for anything else. */
bool openFolderInExplorer (const juce::String& folderPath);
