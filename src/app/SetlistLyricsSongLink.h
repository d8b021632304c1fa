#pragma once

#include "chordpro/LyricsSongLink.h"

class EngineContext;

/**
    The lyrics window's current song is the setlists' current song: its lyrics file,
    its current part and its name; a lyrics file chosen in the window is stored on it,
    and the song list beside the page is the setlists' song list. Globals hands it to
    the lyrics window when it builds it.

    Threads: message thread; it reads and writes the song under the setlist lock.
*/
class SetlistLyricsSongLink : public LyricsSongLink
{
public:
    /** Follows the setlists attached to the context's gig. */
    explicit SetlistLyricsSongLink (EngineContext& context) : context (context) {}

    CurrentSong getCurrentSong() override;
    void setCurrentSongLyricsFile (const juce::String& storedName) override;
    bool isSetlistMode() override;
    std::unique_ptr<juce::Component> createSongList() override;

private:
    EngineContext& context;
};
