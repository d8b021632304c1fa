#pragma once

#include "ui/KVTemplateItem.h"

/**
    One category of the gig template catalogue: its title, picture and templates.

    The catalogue file "kv.templates" lies in the "Templates" folder of the common data
    folder. It is UTF-8 XML whose root's children named CATEGORY (compared ignoring
    case) are the categories in file order; each holds ITEM children, the templates.
    The makers of template sets write it; the system only reads it, and installs its
    own small catalogue of internal blocks on a machine that has none.

    Threads: message thread.
*/
class KVTemplateCategory : public BaseKVTemplateItem
{
public:
    juce::Image picture;
    juce::OwnedArray<KVTemplateItem> items;

    /** Reads a CATEGORY element: "title" (default "unknown"), "image", and one template
        per ITEM child (compared ignoring case), replacing the items held before. */
    void readFrom (const juce::XmlElement& element);
};

/** Replaces the list with the categories of the catalogue file and returns true. False,
    with the list untouched, when the path is empty, names nothing or a folder, or the
    file is not a readable UTF-8 XML document of reasonable size (the reason is logged). */
bool loadTemplateCategories (juce::OwnedArray<KVTemplateCategory>& categories, const juce::String& path);

/** The catalogue file: the common data folder's "Templates" folder, "kv.templates". */
juce::String getTemplateCatalogueFile();

/** Writes the system's own catalogue (a few gigs of internal blocks) as the catalogue
    file at path when nothing is there yet, so that a new machine has templates to
    offer. A file already there, even a broken one, is left alone. True when written. */
bool installBuiltInTemplateCatalogue (const juce::String& path);

/** The largest catalogue file read. */
constexpr juce::int64 maxTemplateCatalogueBytes = (juce::int64) 256 << 20;
