#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/*
    Popup menus of preset and favourite files, and the plug-ins' own programs.

    A folder menu mirrors a folder: one item per matching file (its base name: the file
    name up to its last "."), then one sub-menu per sub-folder that holds a matching
    file somewhere below it. Files and sub-folders are each ordered by full path without
    regard to case; wildcard patterns match file names without regard to case. Choosing
    an item calls the menu's choose function with the file's full path (after the menu
    has closed). Menus are built each time they open; nothing is cached. The items of a
    block's menus act on its processor, which the menu's owner keeps alive while the
    menu shows.

    Threads: message thread.
*/

/** Fills the menu from the folder. excludedFolders lists folder names each with a space
    before and after it (" ThirdParty Templates "): a sub-folder whose lower-cased name
    with a space on each side occurs in its lower-cased form is skipped with everything
    below it. titlePrefix goes before the titles of top-level sub-menus. Returns the
    number of matching files in the folder and in the sub-folders that were not skipped. */
int addFolderTreeToMenu (juce::PopupMenu& menu, const juce::String& folderPath, const juce::String& excludedFolders,
                         const juce::StringArray& patterns, std::function<void (const juce::String&)> choose,
                         const juce::String& titlePrefix);

/** Adds a block's "KV User Presets" sub-menu (always, also when empty) and, for a plug-in
    that is not an internal block and has programs, its "Plugin Presets" sub-menu. */
void addPresetSubMenus (juce::AudioPluginInstance* processor, juce::PopupMenu& menu);

/** Adds one item per program of the processor, the current one ticked; choosing one
    makes it the current program. A program named with the path of an existing
    ".vstpreset" file shows that file's base name. */
void addProgramItems (juce::PopupMenu& menu, juce::AudioProcessor* processor);

/** Appends the full paths of the files in the folder and all its sub-folders whose
    names match the pattern (without regard to case). */
void findFilesRecursively (const juce::File& folder, const juce::String& pattern, juce::StringArray& results);

