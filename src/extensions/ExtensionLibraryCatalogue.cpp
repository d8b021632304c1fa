/*
 * Reads the XML catalogue into a map by file name once, at construction, answers look-ups from
 * that map and writes it back whole. find() compares the stored size and time with the file on
 * disk to tell whether the entry still describes it. store() raises the changed flag when
 * something differs, and save() does nothing until that flag is up.
 */
#include "extensions/ExtensionLibraryCatalogue.h"

#include "base/UserFolders.h"
#include "base/SafeFileWriter.h"
#include "base/XmlFileReader.h"

namespace
{
constexpr const char* rootTag = "EXTENSION_LIBRARIES";
constexpr const char* entryTag = "LIBRARY";
}

juce::File ExtensionLibraryCatalogue::getDefaultFile()
{
    // What a library file says of itself is the same for every instance: one catalogue
    // in the user's Korvane folder.
    return juce::File (getDefaultUserDataFolder()).getChildFile ("ExtensionLibraries.xml");
}

ExtensionLibraryCatalogue::ExtensionLibraryCatalogue (const juce::File& f) : file (f)
{
    if (file == juce::File() || ! file.existsAsFile())
        return;

    auto xml = parseXmlFile (file);
    if (xml == nullptr || ! xml->hasTagName (rootTag))
        return;

    for (auto* e : xml->getChildWithTagNameIterator (entryTag))
    {
        Entry entry;
        entry.info.name = e->getStringAttribute ("name");
        entry.info.version = e->getStringAttribute ("version");
        entry.info.buildDate = e->getStringAttribute ("buildDate");
        entry.info.description = e->getStringAttribute ("description", "(No description)");
        entry.info.infoRead = true;
        entry.size = e->getStringAttribute ("size").getLargeIntValue();
        entry.modified = e->getStringAttribute ("modified").getLargeIntValue();

        const auto fileName = e->getStringAttribute ("file");
        // The file name is the key and the library name decides whether it is enabled, so an entry
        // lacking either is dropped.
        if (fileName.isNotEmpty() && entry.info.name.isNotEmpty())
            entries[fileName] = entry;
    }
}

bool ExtensionLibraryCatalogue::find (const juce::File& library, ExtensionLibraryInfo& info, bool& fresh) const
{
    auto it = entries.find (library.getFileName());
    if (it == entries.end())
        return false;

    // The path and the enabled flag stay as the caller set them, because the catalogue file holds
    // neither.
    info.name = it->second.info.name;
    info.version = it->second.info.version;
    info.buildDate = it->second.info.buildDate;
    info.description = it->second.info.description;
    info.infoRead = true;
    fresh = it->second.size == library.getSize() && it->second.modified == library.getLastModificationTime().toMilliseconds();
    return true;
}

void ExtensionLibraryCatalogue::store (const juce::File& library, const ExtensionLibraryInfo& info)
{
    Entry entry;
    entry.info = info;
    entry.size = library.getSize();
    entry.modified = library.getLastModificationTime().toMilliseconds();

    // A new file name gets a blank slot here, whose size and time of 0 differ from those of a real
    // file, so it counts as a change.
    auto& slot = entries[library.getFileName()];
    if (slot.info.name != entry.info.name || slot.info.version != entry.info.version
        || slot.info.buildDate != entry.info.buildDate || slot.info.description != entry.info.description
        || slot.size != entry.size || slot.modified != entry.modified)
    {
        slot = entry;
        changed = true;
    }
}

void ExtensionLibraryCatalogue::save()
{
    if (! changed || file == juce::File())
        return;

    juce::XmlElement root (rootTag);
    for (auto& [fileName, entry] : entries)
    {
        auto* e = root.createNewChildElement (entryTag);
        e->setAttribute ("file", fileName);
        e->setAttribute ("name", entry.info.name);
        e->setAttribute ("version", entry.info.version);
        e->setAttribute ("buildDate", entry.info.buildDate);
        e->setAttribute ("description", entry.info.description);
        // Written as text because an integer attribute is 32 bits wide and a time in milliseconds,
        // such as 1700000000000, does not fit.
        e->setAttribute ("size", juce::String (entry.size));
        e->setAttribute ("modified", juce::String (entry.modified));
    }

    // After a failed write the flag stays up, so a later save() tries again.
    if (SafeFileWriter::write (file, root.toString()).wasOk())
        changed = false;
}
