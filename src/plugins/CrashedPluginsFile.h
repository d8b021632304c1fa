#pragma once

#include <juce_core/juce_core.h>

/**
    The dead-man's-pedal file "RecentlyCrashedPluginsList" beside the options file:
    the path of the plug-in file being examined is its last line while the
    examination runs, so that after a crash of the whole application the next scan
    knows which file took it down. The extension manager's ExtensionLoadMark keeps its
    file in the same form.

    The file is UTF-16 (little-endian) with a byte-order mark, lines separated by
    CR LF, and is rewritten whole on every change; it is removed when no line is
    left. A file that cannot be read or decoded reads as holding its readable lines.

    Threads: any; callers serialise the changes of one file (one scan at a time).
*/
class CrashedPluginsFile
{
public:
    /** The paths listed, in order, trimmed, empty lines left out. */
    static juce::StringArray read (const juce::File& file);

    /** Writes the paths, or removes the file when there are none. */
    static juce::Result write (const juce::File& file, const juce::StringArray& paths);

    /** Appends the path as the last line. */
    static juce::Result add (const juce::File& file, const juce::String& path);

    /** Removes every line equal to the path. */
    static juce::Result remove (const juce::File& file, const juce::String& path);
};
