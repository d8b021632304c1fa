#pragma once

#include <juce_core/juce_core.h>

/**
    Where the viewer writes its page files ("temp_" + hex + ".html").

    The shared folder "kvchordprotemp" in the system's temporary folder is used only
    when it is a real folder (not a link) owned by this user; it is then kept private
    (0700). Otherwise the pages go to a fresh private folder of their own (mkdtemp).
    Only the page files written here are ever deleted: the oldest beyond keptPages as
    new ones come, and all of them with this object (a fresh folder goes too).

    Threads: message thread.
*/
class ChordProPageFolder
{
public:
    /** Uses base/"kvchordprotemp" (base: the system's temporary folder when empty). */
    explicit ChordProPageFolder (const juce::File& base = {});
    ~ChordProPageFolder();

    /** The folder in use (File() when none could be made). */
    const juce::File& getFolder() const noexcept   { return folder; }

    /** Writes a page to a new file, each LF not after a CR as CR LF, and returns it
        (File() when it could not be written). A page file is scratch: it is written
        whole or not at all, but not flushed to the disk (no one needs it after a
        power cut, and the performer would wait for the flush). */
    juce::File writePage (const juce::String& page);

    /** The same for a page given as UTF-8 bytes. */
    juce::File writePage (const void* utf8, size_t numBytes);

    /** True when the shared folder may be used: a real folder owned by this user. */
    static bool isUsableSharedFolder (const juce::File& candidate);

    static constexpr int keptPages = 4;
    static constexpr const char* sharedFolderName = "kvchordprotemp";

private:
    juce::File folder;
    bool ownsFolder = false;
    juce::Array<juce::File> written;
    juce::MemoryBlock pageBytes;   ///< used again for every page (half a megabyte for a long song)

    juce::File newPageFile() const;

    JUCE_DECLARE_NON_COPYABLE (ChordProPageFolder)
};
