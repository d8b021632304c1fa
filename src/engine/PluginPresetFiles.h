#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/*
    Plug-in user presets and favourites as files.

    A user preset is a UTF-8 XML document, root KVP_PRESET without attributes, with the
    children PROCESSORSTATE (the plug-in's complete state as JUCE base-64 memory-block
    text), PROCESSORLAYOUT (its bus layout; absent for an internal block whose layout is
    fixed) and PLUGIN (its description, so that a reader can find and create it). Its
    extension is ".kvp_" and the lower-cased format name (".kvp_vst", ".kvp_vst3",
    ".kvp_internal"); the menus list the files in the plug-in's preset folder
    (Presets / manufacturer / plug-in name).

    A one-plug-in favourite (".kvfav", in the Favorites folder) is the same document
    whose root carries "caption". A blocks favourite holds the wiring view's clipboard
    text of several blocks (root ROZIDAVEDAR), written as it is given with CR LF line
    ends. A reader tells the two kinds apart by the root element's name.

    Loading refuses, with a clear error and without touching the plug-in, a file that
    is not a preset document, a preset holding no state, a preset saved from another
    plug-in, and a preset name that reaches outside the preset folder. Every write is
    whole or not at all and its failure is reported.

    Threads: message thread (loading refuses every other thread).
*/

/** The root element of presets and one-plug-in favourites. */
constexpr const char* presetRootTag = "KVP_PRESET";

/** The largest preset or favourite file read (a plug-in state of several hundred
    megabytes is no preset). */
constexpr juce::int64 maxPresetFileBytes = (juce::int64) 256 << 20;

/** The extension of the plug-in's presets: ".kvp_" + the lower-cased format name. */
juce::String getPluginPresetExtension (const juce::AudioPluginInstance& plugin);

/** The preset document of the plug-in's current state, with "caption" on the root
    when caption is not null (a favourite). Fails when the plug-in gives no state or
    throws while giving it. */
juce::Result createPluginPresetXml (juce::AudioPluginInstance& plugin, const juce::String* caption,
                                    std::unique_ptr<juce::XmlElement>& document);

/** Writes the plug-in's preset (caption null) or favourite document to the file. */
juce::Result writePluginPresetFile (juce::AudioPluginInstance& plugin, const juce::File& file,
                                    const juce::String* caption = nullptr);

/** Restores the plug-in from a preset or one-plug-in favourite file. */
juce::Result restorePluginPresetFile (juce::AudioPluginInstance& plugin, const juce::File& file);

/** The file of a preset name in the plug-in's preset folder: name + ".kvp_" + format
    name, found without regard to case. Fails for a name that is empty, holds a path
    separator or "..", or names no file. */
juce::Result findPluginPresetByName (const juce::AudioPluginInstance& plugin, const juce::String& name, juce::File& file);

/** Loads a preset into the plug-in, given the file's full path or a preset name (a
    text that is not an absolute path); the preset folder is created for a name. Message
    thread only. */
juce::Result loadPluginPreset (juce::AudioPluginInstance* plugin, const juce::String& pathOrName);

/** loadPluginPreset as a yes or no: true when the plug-in took the preset's state. */
bool loadPluginPresetFile (juce::AudioPluginInstance* plugin, const juce::String& pathOrName);

/** Writes a blocks favourite: the text unchanged, UTF-8 without byte-order mark, every
    line break as CR LF. */
juce::Result writeBlocksFavoriteFile (const juce::File& file, const juce::String& blocksXmlText);

/** Hands a VST2 program (FXP) or bank (FXB) file's bytes to the plug-in. Fails for
    plug-ins of other formats and bytes the plug-in does not take. */
juce::Result importFxpData (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& data);

/** True when a folder counts as the plug-in's standard preset location: the folder
    is the preset folder or lies below it (compared without regard to case). */
bool isStandardPresetLocation (const juce::String& savedFolder, const juce::String& presetFolder);

/** The base names of the user presets (of every format) directly in the plug-in's
    preset folder, sorted without regard to case; empty when the folder is missing. */
juce::StringArray getPluginUserPresetNames (const juce::AudioPluginInstance& plugin);

/** A file name up to its last "." (the whole name when it has none). */
juce::String getPresetBaseName (const juce::String& path);

//==============================================================================
// The block menu's commands, each with its file chooser. A chooser closed without a
// choice changes nothing; a failure is shown in a warning box naming its reason. Given
// no plug-in they do nothing.

/** "Save plugin preset": proposes "Preset" + the extension in the plug-in's preset
    folder (created; the old preset folder is warned about once). A preset saved outside
    the preset folder is written, then "ERROR: Non Standard Location" says that the menus
    will not list it. */
void savePluginPreset (juce::AudioPluginInstance* plugin);

/** "Load plugin preset" from the preset folder. */
void loadPluginPresetWithDialog (juce::AudioPluginInstance* plugin);

/** "Import FXP/FXB file" from the preset folder, for VST2 plug-ins. */
void importFxpWithChooser (juce::AudioPluginInstance* plugin);

/** "Save plugin as favorite" in the Favorites folder, with the block's caption. */
void savePluginAsFavorite (juce::AudioPluginInstance* plugin, const juce::String& caption);

/** "Save blocks" in the Favorites folder; true when the file was written. */
bool saveBlocksAsFavorite (const juce::String& blocksXmlText);
