#pragma once

#include <juce_core/juce_core.h>

/**
    Where lyrics files may come from and go to, and how they are written.

    A song stores the name of its lyrics file relative to the lyrics folder, beginning
    with a separator ("\Sub\song.pro"); "\" and "/" are both read as separators. A name
    is resolved inside the folder only: ".." steps, and symbolic links that lead out of
    the folder, give no file. The same rule holds for files chosen by the performer and
    for the "include" directive of a page, which also reads at most maxIncludeBytes.

    Threads: any (no state).
*/
struct LyricsFiles
{
    /** The file a stored name means inside the folder, or File() when it would lie
        outside it (or the name is empty). The file need not exist. */
    static juce::File resolve (const juce::File& folder, const juce::String& storedName);

    /** True when the file lies inside the folder (after following symbolic links). */
    static bool isInside (const juce::File& folder, const juce::File& file);

    /** The name stored in a song for a file inside the folder: a separator "\" before
        each folder level ("\Sub\song.pro"); empty for a file outside it. */
    static juce::String storedNameFor (const juce::File& folder, const juce::File& file);

    /** The text an "include" directive puts into the page: the file's text when it is
        an existing regular file inside the folder of at most maxIncludeBytes, else
        nothing (a pipe or device is never opened). */
    static juce::String readInclude (const juce::File& folder, const juce::String& path);

    /** Writes the text whole or not at all, each LF not after a CR as CR LF. */
    static juce::Result writeWithCrLf (const juce::File& target, const juce::String& text);

    /** Each LF that does not follow a CR becomes CR LF. */
    static juce::String toCrLf (const juce::String& text);

    /** The same for UTF-8 bytes, written into the block (grown when too small, never
        shrunk, so that it can be used again); returns the number of bytes written. */
    static size_t toCrLf (const char* utf8, size_t numBytes, juce::MemoryBlock& out);

    static constexpr juce::int64 maxIncludeBytes = 256 * 1024;
};
