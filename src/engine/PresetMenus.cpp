/*
 * Builds popup menus from preset files on disk and from a processor's program list. One recursive
 * function turns a folder into a menu, matching files first and then its sub-folders, and hands
 * the same choose function down so that an item at any depth reports its own path.
 * addPresetSubMenus puts that tree and the program list next to each other for one block. The item
 * actions hold a raw processor pointer, so the processor has to outlive the choice and not just
 * the building of the menu. findFilesRecursively stands apart: it gathers paths and makes no menu.
 */
#include "engine/PresetMenus.h"

#include "base/UserFolders.h"
#include "engine/InternalBlockMark.h"
#include "engine/PluginPresetFiles.h"

namespace
{
bool matchesAny (const juce::String& fileName, const juce::StringArray& patterns)
{
    for (auto& p : patterns)
        if (fileName.matchesWildcard (p, true))
            return true;

    return false;
}

void sortByPathIgnoringCase (juce::Array<juce::File>& files)
{
    // Paths that differ only in case compare as equal, and the stable sort leaves such files in
    // the order the folder scan gave them.
    std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
    });
}

bool hasItemOtherThanSeparator (const juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            return true;

    return false;
}

bool isExcluded (const juce::String& folderName, const juce::String& excludedFolders)
{
    // The added spaces make this a whole-name test. With " ThirdParty Templates " a folder
    // "templates" is looked up as " templates " and found, while "Template" is not.
    return excludedFolders.toLowerCase().contains (" " + folderName.toLowerCase() + " ");
}
} // namespace

int addFolderTreeToMenu (juce::PopupMenu& menu, const juce::String& folderPath, const juce::String& excludedFolders,
                         const juce::StringArray& patterns, std::function<void (const juce::String&)> choose,
                         const juce::String& titlePrefix)
{
    const juce::File folder (folderPath);

    if (! folder.isDirectory())
        return 0;

    juce::Array<juce::File> files;

    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
        if (matchesAny (f.getFileName(), patterns))
            files.add (f);

    sortByPathIgnoringCase (files);

    for (const auto& f : files)
    {
        juce::PopupMenu::Item item (getPresetBaseName (f.getFullPathName()));
        // The path is copied into the action because the file list is gone by the time an item is
        // chosen. With an empty choose function the item does nothing.
        item.setAction ([choose, path = f.getFullPathName()] { if (choose) choose (path); });
        menu.addItem (std::move (item));
    }

    int count = files.size();
    auto subFolders = folder.findChildFiles (juce::File::findDirectories, false, "*");
    sortByPathIgnoringCase (subFolders);

    for (const auto& sub : subFolders)
    {
        if (isExcluded (sub.getFileName(), excludedFolders))
            continue;

        juce::PopupMenu subMenu;
        // The empty prefix leaves titles below the first level as plain folder names. The
        // exclusion list goes down unchanged, so it applies at every depth.
        count += addFolderTreeToMenu (subMenu, sub.getFullPathName(), excludedFolders, patterns, choose, {});

        if (hasItemOtherThanSeparator (subMenu))
            menu.addSubMenu (titlePrefix + sub.getFileName(), subMenu, true);
    }

    return count;
}

void addProgramItems (juce::PopupMenu& menu, juce::AudioProcessor* processor)
{
    if (processor == nullptr)
        return;

    const int numPrograms = processor->getNumPrograms();
    const int current = processor->getCurrentProgram();

    for (int i = 0; i < numPrograms; ++i)
    {
        auto name = processor->getProgramName (i);

        // The suffix test comes first, so the disk is asked only about names that look like a
        // preset path. juce::File expects an absolute path, hence the test before one is made from
        // the name.
        if (name.endsWith (".vstpreset") && juce::File::isAbsolutePath (name) && juce::File (name).existsAsFile())
            name = getPresetBaseName (name);

        juce::PopupMenu::Item item (name);
        item.setTicked (i == current);
        item.setAction ([processor, i] { processor->setCurrentProgram (i); });
        menu.addItem (std::move (item));
    }
}

void addPresetSubMenus (juce::AudioPluginInstance* processor, juce::PopupMenu& menu)
{
    if (processor == nullptr)
        return;

    const auto description = processor->getPluginDescription();

    juce::PopupMenu userPresets;
    // The pattern ties the files to the plug-in format: for a format named "VST3" it is
    // "*.kvp_VST3".
    addFolderTreeToMenu (userPresets, getPluginPresetFolder (*processor), " ThirdParty Templates ",
                         { "*.kvp_" + description.pluginFormatName },
                         [processor] (const juce::String& path) { loadPluginPreset (processor, path); }, {});
    menu.addSubMenu ("KV User Presets", userPresets, true);

    if (InternalBlockMark::isInternalBlock (*processor))
        return;

    juce::PopupMenu programs;
    addProgramItems (programs, processor);

    if (hasItemOtherThanSeparator (programs))
        menu.addSubMenu ("Plugin Presets", programs, true);
}

void findFilesRecursively (const juce::File& folder, const juce::String& pattern, juce::StringArray& results)
{
    if (! folder.isDirectory())
        return;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        if (entry.getFile().getFileName().matchesWildcard (pattern, true))
            results.add (entry.getFile().getFullPathName());
}
