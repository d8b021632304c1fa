#pragma once

#include "chordpro/ChordProViewer.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The lyrics-and-chords window "Song Lyrics/Chords Editor", created on first use and
    owned by Globals. While it shows it follows the current song: on
    "MSG_SONG_OR_PART_SWITCHED" it loads the song's lyrics file (inside the lyrics
    folder only), clears the viewer for a song without one, or scrolls to the current
    part's anchor when the file is already shown. Hiding or closing it writes pending
    edits back to the loaded file.

    What it needs of the current song comes through the LyricsSongLink the application
    hands over (the setlists are above this folder).

    Threads: message thread.
*/
class KVChordProWindow : public juce::DocumentWindow
{
public:
    explicit KVChordProWindow (LyricsSongLink& songLink);
    ~KVChordProWindow() override;

    using CurrentSong = LyricsSongLink::CurrentSong;

    ChordProViewer& getViewer() noexcept   { return *viewer; }

    void showCurrentSongLyrics();

    /** Scrolls to "Abs_" + n, n = the page's rows times the fraction (at least 1). */
    void scrollToPosition (double fraction);

    void closeButtonPressed() override;
    void activeWindowStatusChanged() override;
    void visibilityChanged() override;
    void moved() override;
    void resized() override;

private:
    LyricsSongLink& songLink;
    ChordProViewer* viewer = nullptr;   ///< owned as the content
    void storePosition();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVChordProWindow)
};
