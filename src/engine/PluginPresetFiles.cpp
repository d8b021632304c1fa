/*
 * Converts plug-in state to preset and favourite documents and back, and wraps those conversions
 * in file choosers. Saving builds the whole document in memory before a file is written; loading
 * resolves a path or name to a file, then checks the file, the plug-in it came from and the state
 * before the plug-in is given anything. The working functions return a juce::Result with a
 * readable reason, which the chooser functions near the end show in a warning box. Nothing is
 * remembered between calls.
 */
#include "engine/PluginPresetFiles.h"

#include "base/DocumentNames.h"
#include "base/FileChooserService.h"
#include "base/SafeFileWriter.h"
#include "base/UserFolders.h"
#include "base/XmlFileReader.h"
#include "engine/StateCompression.h"
#include "engine/HostedStateCheck.h"
#include "engine/Vst2StateCheck.h"
#include "engine/InternalBlockMark.h"
#include "engine/ProcessorLayoutXml.h"
#include "plugins/KVPluginDescription.h"
#include "plugins/KnownPluginSettings.h"
#include "ui/MessageBoxes.h"

namespace
{
bool isMessageThread()
{
    // Asking must not create a message manager; when there is none the answer is false, and
    // loadPluginPreset refuses.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

/** True when the PLUGIN element describes another plug-in than the target: another
    format or unique id, or, for internal blocks (several kinds share an id), another
    name. */
bool describesAnotherPlugin (const juce::XmlElement& pluginElement, const juce::PluginDescription& target)
{
    KVPluginDescription stored;

    // A description that cannot be read is no proof of a mismatch, so the preset goes on to the
    // state checks.
    if (! stored.loadFromXml (pluginElement))
        return false;

    if (! stored.pluginFormatName.equalsIgnoreCase (target.pluginFormatName) || stored.uniqueId != target.uniqueId)
        return true;

    // For other formats a differing name is ignored, so a plug-in whose name has changed still
    // takes its older presets. The internal name comparison is case-sensitive.
    return target.pluginFormatName == InternalBlockMark::formatName && stored.name != target.name;
}
} // namespace

juce::String getPluginPresetExtension (const juce::AudioPluginInstance& plugin)
{
    return ".kvp_" + plugin.getPluginDescription().pluginFormatName.toLowerCase();
}

juce::Result createPluginPresetXml (juce::AudioPluginInstance& plugin, const juce::String* caption,
                                    std::unique_ptr<juce::XmlElement>& document)
{
    juce::MemoryBlock state;

    // Plug-in code may throw anything; the exception is turned into a failed result here instead
    // of reaching the menu command.
    try
    {
        plugin.getStateInformation (state);
    }
    catch (...)
    {
        return juce::Result::fail ("The plug-in failed while giving its state.");
    }

    // restorePluginPresetFile refuses an empty state, so a file written from one could never be
    // loaded.
    if (state.isEmpty())
        return juce::Result::fail ("The plug-in gave no state to save.");

    auto root = std::make_unique<juce::XmlElement> (presetRootTag);

    // The pointer, not the text, decides: an empty caption still writes the attribute, a null one
    // leaves it out.
    if (caption != nullptr)
        root->setAttribute ("caption", *caption);

    root->createNewChildElement (DocumentNames::blockState)->addTextElement (state.toBase64Encoding());
    addProcessorLayoutXml (plugin, *root);
    // addChildElement takes ownership of the raw pointer, hence the release.
    root->addChildElement (KnownPluginSettings::getInstance().describe (plugin.getPluginDescription()).createXml().release());

    // Assigned only on success; after a failure the caller's pointer is as it was.
    document = std::move (root);
    return juce::Result::ok();
}

juce::Result writePluginPresetFile (juce::AudioPluginInstance& plugin, const juce::File& file, const juce::String* caption)
{
    std::unique_ptr<juce::XmlElement> document;
    const auto made = createPluginPresetXml (plugin, caption, document);

    // Returning here leaves an existing file at that path untouched when the plug-in gives no
    // state.
    if (made.failed())
        return made;

    return SafeFileWriter::write (file, document->toString());
}

juce::Result restorePluginPresetFile (juce::AudioPluginInstance& plugin, const juce::File& file)
{
    const auto fileName = file.getFullPathName();

    if (! file.existsAsFile())
        return juce::Result::fail ("There is no preset file " + fileName);

    const auto root = parseXmlFile (file, maxPresetFileBytes);

    // The root's name also turns away a blocks favourite, while a one-plug-in favourite passes
    // because its extra caption is not looked at.
    if (root == nullptr || ! root->hasTagName (presetRootTag))
        return juce::Result::fail (fileName + " is not a plug-in preset file.");

    // The element is optional: a preset without it skips the comparison and is judged by its state
    // alone.
    if (auto* pluginElement = root->getChildByName (DocumentNames::plugin))
    {
        const auto target = plugin.getPluginDescription();

        if (describesAnotherPlugin (*pluginElement, target))
            return juce::Result::fail ("The preset " + fileName + " was saved from "
                                       + pluginElement->getStringAttribute ("name") + ", not from " + target.name + ".");
    }

    auto* stateElement = root->getChildByName (DocumentNames::blockState);
    juce::MemoryBlock state;
    juce::String problem;

    // The order matters: the element is tested for null before its text is read, and state is
    // looked at only after decoding succeeded.
    if (stateElement == nullptr || ! decodeStoredState (stateElement->getAllSubText(), false, state, problem) || state.isEmpty())
        return juce::Result::fail ("The preset " + fileName + " holds no plug-in state.");

    if (! isAcceptableHostedState (plugin, state.getData(), state.getSize(), problem))
        return juce::Result::fail ("The preset " + fileName + " holds a damaged plug-in state: " + problem + ".");

    // This is the first step that can change the plug-in, so every refusal that can be made
    // beforehand stands above it. If the call throws, the plug-in may already have taken part of
    // the state.
    try
    {
        plugin.setStateInformation (state.getData(), (int) state.getSize());
    }
    catch (...)
    {
        return juce::Result::fail (plugin.getName() + " failed while taking the preset " + fileName + ".");
    }

    return juce::Result::ok();
}

juce::Result findPluginPresetByName (const juce::AudioPluginInstance& plugin, const juce::String& name, juce::File& file)
{
    // The trim is only for the test; surrounding spaces stay part of the name searched for. Two
    // dots in a row are refused anywhere, so "Lead..2" is no preset name either.
    if (name.trim().isEmpty() || name.containsAnyOf ("/\\") || name.contains (".."))
        return juce::Result::fail ("\"" + name + "\" is not a preset name.");

    const juce::File folder (preparePluginPresetFolder (&plugin, false));
    // The format name keeps its case because the comparison below ignores it: "lead" for a VST3
    // plug-in becomes "lead.kvp_VST3" and finds "Lead.kvp_vst3".
    const auto wanted = name + ".kvp_" + plugin.getPluginDescription().pluginFormatName;

    // Listing the folder, rather than building a path, makes the case-blind match work on
    // case-sensitive file systems too. Subfolders are not searched, and the first match wins.
    for (const auto& candidate : folder.findChildFiles (juce::File::findFiles, false, "*"))
    {
        if (candidate.getFileName().equalsIgnoreCase (wanted))
        {
            file = candidate;
            return juce::Result::ok();
        }
    }

    return juce::Result::fail ("There is no preset named " + name + " in " + folder.getFullPathName());
}

juce::Result loadPluginPreset (juce::AudioPluginInstance* plugin, const juce::String& pathOrName)
{
    if (! isMessageThread())
        return juce::Result::fail ("Presets are loaded on the message thread only.");

    if (plugin == nullptr)
        return juce::Result::fail ("There is no plug-in to load the preset into.");

    juce::File file;

    // An absolute path is used as given, whatever its folder or extension; the name rules apply
    // only to the other branch.
    if (juce::File::isAbsolutePath (pathOrName))
    {
        file = juce::File (pathOrName);
    }
    else
    {
        const auto found = findPluginPresetByName (*plugin, pathOrName, file);

        if (found.failed())
            return found;
    }

    // Only an absolute path can lead here, since the name search returns files. Without this test
    // the message would claim that the preset does not exist.
    if (file.isDirectory())
        return juce::Result::fail (file.getFullPathName() + " is a folder, not a preset file.");

    return restorePluginPresetFile (*plugin, file);
}

bool loadPluginPresetFile (juce::AudioPluginInstance* plugin, const juce::String& pathOrName)
{
    return loadPluginPreset (plugin, pathOrName).wasOk();
}

juce::Result writeBlocksFavoriteFile (const juce::File& file, const juce::String& blocksXmlText)
{
    // Everything is brought to LF first, so that no break is doubled: "a\r\nb\nc" becomes
    // "a\nb\nc" and then "a\r\nb\r\nc". Without the first step the CR and the LF of one break
    // would each become a line end.
    const auto text = blocksXmlText.replace ("\r\n", "\n").replace ("\r", "\n").replace ("\n", "\r\n");
    return SafeFileWriter::write (file, text);
}

juce::Result importFxpData (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& data)
{
    // The comparison is exact, so a plug-in of format "VST3" is refused here.
    if (plugin.getPluginDescription().pluginFormatName != "VST")
        return juce::Result::fail ("Only VST plug-ins read FXP and FXB files.");

    if (data.isEmpty())
        return juce::Result::fail ("The file is empty.");

    juce::String problem;

    // The bytes are checked before the plug-in sees them, with its current program as part of the
    // check.
    if (! isAcceptableVst2State (data.getData(), data.getSize(), plugin.getCurrentProgram(), problem))
        return juce::Result::fail ("The program or bank file is damaged: " + problem + ".");

   #if JUCE_PLUGINHOST_VST
    if (juce::VSTPluginFormat::loadFromFXBFile (&plugin, data.getData(), data.getSize()))
        return juce::Result::ok();
   #endif

    // Reached when the plug-in declines the data, and for all data in a build without VST hosting.
    return juce::Result::fail (plugin.getName() + " did not accept the program or bank file.");
}

bool isStandardPresetLocation (const juce::String& savedFolder, const juce::String& presetFolder)
{
    const auto saved = savedFolder.toLowerCase();
    const auto standard = presetFolder.toLowerCase();

    // Past this test saved is at least as long as standard, so the index used below is valid once
    // equal lengths are ruled out. With "/p/lead" (7 characters), "/p/lead/a" has a separator at
    // index 7 and counts as inside; "/p/lead 2" has a space there and does not.
    if (! saved.startsWith (standard))
        return false;

    // Below the preset folder, not merely beginning with its name ("Lead" vs "Lead 2").
    return saved.length() == standard.length()
        || standard.endsWithChar (juce::File::getSeparatorChar())
        || saved[standard.length()] == juce::File::getSeparatorChar();
}

//==============================================================================
namespace
{
juce::File choose (FileChooserService::Mode mode, const juce::String& title, const juce::File& start,
                   const juce::String& patterns)
{
    return FileChooserService::choose ({ mode, title, start, patterns, true, mode == FileChooserService::Mode::openFile });
}

juce::String presetPattern (const juce::AudioPluginInstance& plugin)
{
    // The same extension is used for the proposed name and the filter, so a preset saved under the
    // proposal shows up when loading.
    return "*" + getPluginPresetExtension (plugin);
}

/** The bytes of a file chosen to be read, refusing anything far larger than a preset. */
juce::Result readChosenFile (const juce::File& file, juce::MemoryBlock& bytes)
{
    juce::String problem;

    if (! readRegularFile (file, maxPresetFileBytes, bytes, &problem))
        return juce::Result::fail (file.getFullPathName() + " could not be read: " + problem + ".");

    return juce::Result::ok();
}
} // namespace

void savePluginPreset (juce::AudioPluginInstance* plugin)
{
    if (plugin == nullptr)
        return;

    const auto presetFolder = preparePluginPresetFolder (plugin, true);
    const auto start = juce::File (presetFolder).getChildFile ("Preset" + getPluginPresetExtension (*plugin));
    const auto chosen = choose (FileChooserService::Mode::saveFile, "Save plugin preset", start, presetPattern (*plugin));

    // A default-constructed File stands for a chooser closed without a choice, here and in the
    // commands below.
    if (chosen == juce::File())
        return;

    const auto saved = writePluginPresetFile (*plugin, chosen);

    if (saved.failed())
    {
        showWarningBox ("Preset not saved", saved.getErrorMessage(), false);
        // Leaving here keeps the location warning for presets that were really written.
        return;
    }

    // The folder is taken from the chosen file, not the proposed one, because the user may have
    // moved elsewhere in the chooser.
    const auto savedFolder = chosen.getParentDirectory().getFullPathName();

    if (! isStandardPresetLocation (savedFolder, presetFolder))
        showWarningBox ("ERROR: Non Standard Location",
                        "Presets stored outside their default folder location will not appear in favorites or preset menus.\n\n"
                        "Saved location: " + savedFolder + "\nExpected location: " + presetFolder, false);
}

void loadPluginPresetWithDialog (juce::AudioPluginInstance* plugin)
{
    if (plugin == nullptr)
        return;

    const juce::File folder (preparePluginPresetFolder (plugin, true));
    const auto chosen = choose (FileChooserService::Mode::openFile, "Load plugin preset", folder, presetPattern (*plugin));

    if (chosen == juce::File())
        return;

    // The chooser gives a file, so the name lookup of loadPluginPreset is not needed.
    const auto loaded = restorePluginPresetFile (*plugin, chosen);

    if (loaded.failed())
        showWarningBox ("Preset not loaded", loaded.getErrorMessage(), false);
}

void importFxpWithChooser (juce::AudioPluginInstance* plugin)
{
    if (plugin == nullptr)
        return;

    const juce::File folder (preparePluginPresetFolder (plugin, true));
    const auto chosen = choose (FileChooserService::Mode::openFile, "Import FXP/FXB file", folder, "*.fxp;*.fxb");

    if (chosen == juce::File())
        return;

    juce::MemoryBlock bytes;
    auto result = readChosenFile (chosen, bytes);

    // Import runs only on bytes that were read, and result keeps the first failure, so one box
    // below serves both steps.
    if (result.wasOk())
        result = importFxpData (*plugin, bytes);

    if (result.failed())
        showWarningBox ("FXP/FXB file not imported", result.getErrorMessage(), false);
}

void savePluginAsFavorite (juce::AudioPluginInstance* plugin, const juce::String& caption)
{
    if (plugin == nullptr)
        return;

    const auto chosen = choose (FileChooserService::Mode::saveFile, "Save plugin as favorite",
                                juce::File (getFavoritesFolder()), "*.kvfav");

    if (chosen == juce::File())
        return;

    // Passing the caption's address is what makes the document a favourite; savePluginPreset
    // leaves that argument at null.
    const auto saved = writePluginPresetFile (*plugin, chosen, &caption);

    if (saved.failed())
        showWarningBox ("Favorite not saved", saved.getErrorMessage(), false);
}

bool saveBlocksAsFavorite (const juce::String& blocksXmlText)
{
    const auto chosen = choose (FileChooserService::Mode::saveFile, "Save blocks", juce::File (getFavoritesFolder()), "*.kvfav");

    // Cancelling and failing both return false, but only a failure shows a box.
    if (chosen == juce::File())
        return false;

    const auto saved = writeBlocksFavoriteFile (chosen, blocksXmlText);

    if (saved.failed())
        showWarningBox ("Favorite not saved", saved.getErrorMessage(), false);

    return saved.wasOk();
}

juce::String getPresetBaseName (const juce::String& path)
{
    // Without a separator the whole text is kept, so a bare file name works as well as a path.
    const auto name = path.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false);
    const int dot = name.lastIndexOfChar ('.');
    // Only the last extension goes: "Lead.v2.kvp_vst" gives "Lead.v2". A name whose only dot comes
    // first gives an empty text.
    return dot >= 0 ? name.substring (0, dot) : name;
}

juce::StringArray getPluginUserPresetNames (const juce::AudioPluginInstance& plugin)
{
    juce::StringArray names;
    const juce::File folder (getPluginPresetFolder (plugin));

    // Names are not made unique: "Lead.kvp_vst" and "Lead.kvp_vst3" in one folder list "Lead"
    // twice.
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
        if (f.getFileName().matchesWildcard ("*.kvp_*", true))
            names.add (getPresetBaseName (f.getFullPathName()));

    // The folder listing promises no order, so the names are sorted here.
    names.sort (true);
    return names;
}
