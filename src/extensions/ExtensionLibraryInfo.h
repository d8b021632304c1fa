#pragma once

#include <juce_core/juce_core.h>

/**
    What is known of one extension library file: where it is, what it calls itself and
    whether the performer wants it loaded. The name, not the file name, identifies the
    library in the stored lists, on the options page, in menus and as the prefix of its
    script functions.

    A library that has never been opened (a new one the performer declined, or one whose
    information was never read) carries its file name as its name until it is opened.
*/
struct ExtensionLibraryInfo
{
    juce::String path;
    juce::String name;
    juce::String version;
    juce::String buildDate;
    juce::String description { "(No description)" };
    bool enabled = false;

    /** True once the name came from the library itself (KVQueryLibrary). */
    bool infoRead = false;
};
