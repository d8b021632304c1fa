#pragma once

#include "extensions/ExtensionLibraryInfo.h"

#include <juce_core/juce_core.h>
#include <map>

/**
    What the libraries said of themselves when they were last opened, by file name,
    with the file's size and modification time then. It lets start-up know a library's
    name (and so whether it is enabled) without opening it: a library is opened only
    when it is enabled or the performer agreed to install it.

    Kept in a file of its own in the user's Korvane folder, shared by every instance
    (written whole, read as possibly corrupt: a file that cannot be read is an empty
    catalogue).

    Threads: message thread.
*/
class ExtensionLibraryCatalogue
{
public:
    /** The catalogue file, "ExtensionLibraries.xml" in the user's Korvane folder. */
    static juce::File getDefaultFile();

    explicit ExtensionLibraryCatalogue (const juce::File& file);

    /** The stored information of the file, when it was stored; fresh is false when the
        file changed since (its size or time differ). */
    bool find (const juce::File& library, ExtensionLibraryInfo& info, bool& fresh) const;

    /** Stores what the library said of itself now. */
    void store (const juce::File& library, const ExtensionLibraryInfo& info);

    /** Writes the catalogue when it changed. */
    void save();

private:
    struct Entry
    {
        ExtensionLibraryInfo info;
        juce::int64 size = 0, modified = 0;
    };

    juce::File file;
    std::map<juce::String, Entry> entries;
    bool changed = false;
};
