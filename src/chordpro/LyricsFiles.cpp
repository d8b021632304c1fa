/*
 * Maps names stored in songs to files in the lyrics folder and back, and converts text to CR LF
 * line ends. resolve(), storedNameFor() and readInclude() all rely on isInside(), so the folder
 * rule lives in one place. Both text conversions go through the byte version of toCrLf().
 */
#include "chordpro/LyricsFiles.h"

#include "base/SafeFileWriter.h"
#include "base/XmlFileReader.h"

#include <climits>
#include <cstdlib>

namespace
{
/** The path with symbolic links and ".." resolved as far as the path exists; the part
    that does not exist yet is kept as it is. */
juce::File canonical (const juce::File& file)
{
    juce::File existing = file;
    juce::String missing;

    // Climbs to the nearest existing parent and collects the rest: if "/l" exists but "/l/new"
    // does not, "/l/new/a.pro" leaves "/new/a.pro" in missing. The root is its own parent, which
    // ends the loop.
    while (! existing.exists() && existing.getParentDirectory() != existing)
    {
        missing = "/" + existing.getFileName() + missing;
        existing = existing.getParentDirectory();
    }

    char resolved[PATH_MAX];
    if (::realpath (existing.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return file;

    return juce::File (juce::String (juce::CharPointer_UTF8 (resolved)) + missing);
}
} // namespace

juce::File LyricsFiles::resolve (const juce::File& folder, const juce::String& storedName)
{
    auto relative = storedName.replaceCharacter ('\\', '/').trim();
    // getChildFile() takes a leading "/" as an absolute path and would ignore the folder, so
    // "\Sub\song.pro" has to become "Sub/song.pro" first.
    while (relative.startsWithChar ('/'))
        relative = relative.substring (1);

    if (relative.isEmpty() || folder == juce::File())
        return {};

    // getChildFile folds ".." steps, so a name leaving the folder lands outside it.
    const auto file = folder.getChildFile (relative);
    return isInside (folder, file) ? file : juce::File();
}

bool LyricsFiles::isInside (const juce::File& folder, const juce::File& file)
{
    if (folder == juce::File() || file == juce::File())
        return false;

    // The first test compares the paths as written, the second after links are followed. The
    // folder is resolved too, since it may itself be reached through a link. The folder does not
    // count as inside itself.
    return file.isAChildOf (folder) && canonical (file).isAChildOf (canonical (folder));
}

juce::String LyricsFiles::storedNameFor (const juce::File& folder, const juce::File& file)
{
    if (! isInside (folder, file))
        return {};

    return "\\" + file.getRelativePathFrom (folder).replaceCharacter ('/', '\\');
}

juce::String LyricsFiles::readInclude (const juce::File& folder, const juce::String& path)
{
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : folder.getChildFile (path);

    juce::String text;
    // An absolute path is accepted too, but must pass the same folder test. The caller cannot tell
    // a refused file from an empty one.
    if (! isInside (folder, file) || ! readRegularTextFile (file, maxIncludeBytes, text))
        return {};

    return text;
}

size_t LyricsFiles::toCrLf (const char* bytes, size_t numBytes, juce::MemoryBlock& block)
{
    size_t added = 0;
    for (size_t i = 0; i < numBytes; ++i)
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            ++added;

    // The spare byte gives even empty text a real buffer; the returned size leaves it out.
    // "a\nb\r\n" has 5 bytes and becomes 6, as only the first LF lacks a CR. A reused block may be
    // longer, so only the returned size marks the end of the text.
    block.ensureSize (numBytes + added + 1);
    auto* out = static_cast<char*> (block.getData());

    for (size_t i = 0; i < numBytes; ++i)
    {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            *out++ = '\r';
        *out++ = bytes[i];
    }

    return numBytes + added;
}

juce::String LyricsFiles::toCrLf (const juce::String& text)
{
    juce::MemoryBlock block;
    const auto size = toCrLf (text.toRawUTF8(), text.getNumBytesAsUTF8(), block);
    const auto* data = static_cast<const char*> (block.getData());
    return juce::String (juce::CharPointer_UTF8 (data), juce::CharPointer_UTF8 (data + size));
}

juce::Result LyricsFiles::writeWithCrLf (const juce::File& target, const juce::String& text)
{
    juce::MemoryBlock block;
    const auto size = toCrLf (text.toRawUTF8(), text.getNumBytesAsUTF8(), block);
    return SafeFileWriter::write (target, block.getData(), size);
}
