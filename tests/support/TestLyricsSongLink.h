#pragma once

#include "chordpro/LyricsSongLink.h"

#include <functional>

namespace kvtest
{

/** The current song of a lyrics window under test: a song the test sets, the lyrics
    files stored on it, setlist mode as the test says, and a song list made by the
    test's function (none by default). */
struct TestLyricsSongLink : LyricsSongLink
{
    CurrentSong current;
    bool setlistMode = false;
    juce::StringArray storedLyricsFiles;
    std::function<std::unique_ptr<juce::Component>()> makeSongList;

    CurrentSong getCurrentSong() override                             { return current; }
    void setCurrentSongLyricsFile (const juce::String& name) override  { storedLyricsFiles.add (name); }
    bool isSetlistMode() override                                      { return setlistMode; }

    std::unique_ptr<juce::Component> createSongList() override
    {
        return makeSongList != nullptr ? makeSongList() : nullptr;
    }
};

} // namespace kvtest
