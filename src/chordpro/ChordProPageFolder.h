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

    /** Writes a page to a new file and returns it (File() when it could not be written). */
    juce::File writePage (const juce::String& page);

    /** True when the shared folder may be used: a real folder owned by this user. */
    static bool isUsableSharedFolder (const juce::File& candidate);

    static constexpr int keptPages = 4;
    static constexpr const char* sharedFolderName = "kvchordprotemp";

private:
    juce::File folder;
    bool ownsFolder = false;
    juce::Array<juce::File> written;

    juce::File newPageFile() const;

    JUCE_DECLARE_NON_COPYABLE (ChordProPageFolder)
};
