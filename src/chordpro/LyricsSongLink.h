#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    What the lyrics window and its viewer need of the current song, which lives in the
    setlists above this folder: the song with its lyrics file and current part, storing
    a newly chosen lyrics file on it, whether setlist mode is on, and the song list shown
    beside the page. The application implements it and hands it to the window (and the
    viewer) by constructor.

    Threads: message thread.
*/
class LyricsSongLink
{
public:
    virtual ~LyricsSongLink() = default;

    /** The current song as the window follows it. */
    struct CurrentSong
    {
        bool exists = false;
        juce::String lyricsFile;   ///< the stored name ("\Sub\song.pro"), empty for none
        juce::String partKey;      ///< the current part's anchor key
        juce::String name;         ///< the song's name
    };

    virtual CurrentSong getCurrentSong() = 0;

    /** Stores the lyrics file (its stored name) on the current song, if there is one. */
    virtual void setCurrentSongLyricsFile (const juce::String& storedName) = 0;

    /** True in setlist mode. */
    virtual bool isSetlistMode() = 0;

    /** The song list beside the page; null: no list. */
    virtual std::unique_ptr<juce::Component> createSongList() = 0;
};
