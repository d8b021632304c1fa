/*
 * Picks the folder for page files once, in the constructor, then gives each page a new random name
 * in it. A page enters the written list after its write succeeds, and that list decides what is
 * deleted later.
 */
#include "chordpro/ChordProPageFolder.h"

#include "base/SafeFileWriter.h"
#include "chordpro/LyricsFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

ChordProPageFolder::ChordProPageFolder (const juce::File& base)
{
    const auto temp = base != juce::File() ? base : juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto shared = temp.getChildFile (sharedFolderName);

    // The result of mkdir is not needed: the check below looks at what is really there.
    if (! shared.exists())
        ::mkdir (shared.getFullPathName().toRawUTF8(), 0700);

    if (isUsableSharedFolder (shared))
    {
        ::chmod (shared.getFullPathName().toRawUTF8(), 0700);
        folder = shared;
        return;
    }

    // Someone else's folder, or not a folder: a private one of our own.
    auto pattern = temp.getChildFile ("kvchordpro-XXXXXX").getFullPathName().toStdString();
    // mkdtemp fills in the XXXXXX in place, so pattern then holds the real path. On failure folder
    // stays File() and writePage() returns File().
    if (::mkdtemp (pattern.data()) != nullptr)
    {
        folder = juce::File (juce::String (pattern));
        ownsFolder = true;
    }
}

ChordProPageFolder::~ChordProPageFolder()
{
    for (auto& file : written)
        file.deleteFile();

    if (ownsFolder)
        folder.deleteFile();   // only when empty: nothing else is ever removed
}

bool ChordProPageFolder::isUsableSharedFolder (const juce::File& candidate)
{
    struct stat info {};
    // lstat reports a link as a link, so one that points to a folder fails S_ISDIR.
    if (::lstat (candidate.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    return S_ISDIR (info.st_mode) && info.st_uid == ::getuid();
}

juce::File ChordProPageFolder::newPageFile() const
{
    for (;;)
    {
        // The cast to 32 bits comes first, so -1 gives ffffffff and not sixteen digits.
        const auto value = (juce::uint32) juce::Random::getSystemRandom().nextInt();
        const auto file = folder.getChildFile ("temp_" + juce::String::toHexString ((juce::int64) value) + ".html");
        if (! file.exists())
            return file;
    }
}

juce::File ChordProPageFolder::writePage (const juce::String& page)
{
    return writePage (page.toRawUTF8(), page.getNumBytesAsUTF8());
}

juce::File ChordProPageFolder::writePage (const void* utf8, size_t numBytes)
{
    if (folder == juce::File() || ! folder.isDirectory())
        return {};

    const auto file = newPageFile();
    const auto size = LyricsFiles::toCrLf (static_cast<const char*> (utf8), numBytes, pageBytes);
    if (SafeFileWriter::writeScratch (file, pageBytes.getData(), size).failed())
        return {};

    written.add (file);

    // The oldest page is at index 0: the fifth write deletes the first page.
    while (written.size() > keptPages)
    {
        written.getReference (0).deleteFile();
        written.remove (0);
    }

    return file;
}
