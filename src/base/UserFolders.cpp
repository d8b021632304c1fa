/*
 * Composes folder paths as strings: a root gets a name appended, goes through makeLegalPath and,
 * in most functions, through createFolder, which hands the string back unchanged. Functions built
 * on getDefaultUserDataFolder() ignore the documents folder option, while those going through
 * documentsSubFolder follow it. No path is cached, so a changed option counts from the next call.
 * Plug-in folders add two levels, manufacturer and name, below the Presets or PSD folder.
 */
#include "base/UserFolders.h"

#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/PlatformFolders.h"
#include "base/ProcessLauncher.h"

namespace
{
// Built during static initialisation, so the functions here must not run from another file's
// static initialisers, where it may still be empty.
const juce::String sep = juce::File::getSeparatorString();

juce::String createFolder (const juce::String& path)
{
    // A relative path would be resolved against the working directory, so nothing is created for
    // it: with an empty documents folder, "Rigs" comes back as "Rigs" and no directory appears.
    if (juce::File::isAbsolutePath (path))
        juce::File (path).createDirectory();
    return path;
}

juce::String documentsSubFolder (const char* name)
{
    return createFolder (makeLegalPath (getDocumentsFolder() + name));
}

juce::String pluginSubFolder (const juce::String& root, const juce::AudioPluginInstance& plugin)
{
    const auto description = plugin.getPluginDescription();
    // Each name is cleaned before joining, because makeLegalPath keeps separators and a "/" in a
    // name would add a folder level. Maker "Acme/Audio" and plug-in "Verb 1.2" give
    // root/Acme_Audio/Verb 1_2.
    return makeLegalPath (root + sep + makePluginFolderName (description.manufacturerName)
                          + sep + makePluginFolderName (description.name));
}
} // namespace

juce::String makeLegalPath (const juce::String& path)
{
    return juce::File::createLegalPathName (path);
}

juce::String getCommonDataFolder()
{
    return createFolder (makeLegalPath (PlatformFolders::getCommonDocumentsFolder().getFullPathName() + sep + "Korvane" + sep));
}

juce::String getExtensionsFolder()
{
    return getCommonDataFolder() + "Extensions" + sep;
}

juce::String getDefaultUserDataFolder()
{
    return createFolder (makeLegalPath (PlatformFolders::getUserDocumentsFolder().getFullPathName() + sep + "Korvane"));
}

juce::String getDefaultChordFolder()
{
    return createFolder (makeLegalPath (getDefaultUserDataFolder() + sep + "Song Lyrics-Chords"));
}

juce::String getDefaultCachedAudioFolder()
{
    return createFolder (makeLegalPath (getDefaultUserDataFolder() + sep + "CachedAudioFiles"));
}

juce::String getDocumentsFolder()
{
    auto folder = getAppProperties().getDefaultDocumentsFolder();
    // An empty folder stays empty: with a separator added it would become "/", and the sub-folders
    // would land in the root of the file system.
    if (folder.isNotEmpty() && ! folder.endsWith (sep))
        folder << sep;
    return folder;
}

juce::String getDefaultRecordingsFolder()  { return documentsSubFolder ("Recordings"); }

juce::String getRecordingsFolderFor (const juce::String& storedRecordFolder)
{
    // The stored folder is tested but not created, so one on an unmounted drive falls back to the
    // default now and is used again once it is back.
    if (storedRecordFolder.isNotEmpty() && juce::File::isAbsolutePath (storedRecordFolder)
         && juce::File (storedRecordFolder).isDirectory())
        return storedRecordFolder;
    return getDefaultRecordingsFolder();
}
juce::String getCachedAudioFilesFolder()   { return documentsSubFolder ("CachedAudioFiles"); }
juce::String getFavoritesFolder()          { return documentsSubFolder ("Favorites"); }
juce::String getScriptsFolder()            { return documentsSubFolder ("Scripts"); }
juce::String getScalingCurvesFolder()      { return documentsSubFolder ("ScalingCurves"); }
juce::String getGlobalOptionsFolder()      { return documentsSubFolder ("GlobalOptions"); }
juce::String getAutoSamplesFolder()        { return documentsSubFolder ("AutoSamples"); }
juce::String getRigsFolder()               { return documentsSubFolder ("Rigs"); }
juce::String getAudioSettingsFolder()      { return documentsSubFolder ("AudioSettings"); }
juce::String getPresetsFolder()            { return documentsSubFolder ("Presets"); }
juce::String getPsdFolder()                { return documentsSubFolder ("PSD"); }
juce::String getAutoLoadFolder()           { return documentsSubFolder ("AutoLoad"); }

// Characters are replaced by position, so both strings must keep the same length. A changed
// mapping would also lead plug-ins to new folder names, away from files already saved.
juce::String makePluginFolderName (const juce::String& name)
{
    // A maker's or plug-in's name is one folder level: no separators, no "..".
    return juce::File::createLegalFileName (name.replaceCharacters (".;:/\\", "_____"));
}

juce::String getPluginPresetFolder (const juce::AudioPluginInstance& plugin)
{
    return pluginSubFolder (getPresetsFolder(), plugin);
}

juce::String preparePluginPresetFolder (const juce::AudioPluginInstance* plugin, bool warn)
{
    const auto presets = getPresetsFolder();

    // This comes before the null test, so the warning is given without a plug-in too.
    if (warn)
    {
        const auto oldFolder = PlatformFolders::getUserDocumentsFolder().getFullPathName() + sep + "KVPluginPresets";
        if (juce::File (oldFolder).exists())
            DialogService::warnUnlessSilenced ("OldPresetsFolder", "KV Warning",
                                   "Default location change.\nKorvane presets are now being stored under\n" + presets
                                       + "\n\nPlease move your existing presets from " + oldFolder + " to the new location.");
    }

    if (plugin == nullptr)
        return presets;

    return createFolder (pluginSubFolder (presets, *plugin));
}

juce::String getPluginPsdFolder (const juce::AudioPluginInstance* plugin)
{
    const auto psd = getPsdFolder();
    return plugin == nullptr ? psd : createFolder (pluginSubFolder (psd, *plugin));
}

bool openFolderInExplorer (const juce::String& folderPath)
{
    if (! juce::File::isAbsolutePath (folderPath) || ! juce::File (folderPath).isDirectory())
        return false;

    return ProcessLauncher::launchDetached ({ "xdg-open", folderPath });
}
