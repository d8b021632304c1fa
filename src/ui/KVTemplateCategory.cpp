/*
 * Reads the gig template catalogue into a list of categories and writes the built-in catalogue to
 * disk. loadTemplateCategories checks and parses the file, then hands each CATEGORY element to
 * KVTemplateCategory::readFrom, which passes the ITEM children on to KVTemplateItem::readFrom. On
 * a new machine, installing has to come before loading for there to be anything to load.
 */
#include "ui/KVTemplateCategory.h"

#include "base/SafeFileWriter.h"
#include "base/UserFolders.h"
#include "base/XmlFileReader.h"

#include "KvResources.h"

void KVTemplateCategory::readFrom (const juce::XmlElement& element)
{
    items.clear();
    title = element.getStringAttribute ("title", "unknown");
    picture = decodeTemplatePicture (element.getStringAttribute ("image"));

    for (auto* child : element.getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase ("ITEM"))
            items.add (new KVTemplateItem())->readFrom (*child);
    }
}

juce::String getTemplateCatalogueFile()
{
    return makeLegalPath (getCommonDataFolder() + "Templates" + juce::File::getSeparatorString() + "kv.templates");
}

bool loadTemplateCategories (juce::OwnedArray<KVTemplateCategory>& categories, const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;

    const juce::File file (path);

    if (! file.existsAsFile())
        return false;

    // The limit is 256 * 1048576 = 268435456 bytes. Checking it before the parse keeps an
    // oversized file out of memory and gives it a log line of its own.
    if (file.getSize() > maxTemplateCatalogueBytes)
    {
        juce::Logger::writeToLog ("Gig templates not read: " + path + " is too large");
        return false;
    }

    const auto root = parseXmlFile (file, maxTemplateCatalogueBytes);

    if (root == nullptr)
    {
        juce::Logger::writeToLog ("Gig templates not read: " + path + " is not a readable XML document");
        return false;
    }

    juce::OwnedArray<KVTemplateCategory> read;

    for (auto* child : root->getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase ("CATEGORY"))
            read.add (new KVTemplateCategory())->readFrom (*child);
    }

    // The swap comes last, so a failed read never touches the caller's list. The old categories
    // move into the local array and are deleted on return, which leaves pointers to them or their
    // items dangling. A root without CATEGORY children gives an empty list and still true.
    categories.swapWith (read);
    return true;
}

bool installBuiltInTemplateCatalogue (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;

    const juce::File file (path);

    // exists is also true for a folder of that name, so nothing is written over one either.
    if (file.exists())
        return false;

    file.getParentDirectory().createDirectory();
    const auto result = SafeFileWriter::write (file, KvResources::templates_kv_templates,
                                               (size_t) KvResources::templates_kv_templatesSize);
    if (result.failed())
    {
        juce::Logger::writeToLog ("Gig templates not installed: " + result.getErrorMessage());
        return false;
    }

    return true;
}
