/*
 * Answers the lyrics window from the setlists' current song, finding the collection through the
 * context on each call and keeping no song pointer between calls.
 */
#include "app/SetlistLyricsSongLink.h"

#include "base/NotificationNames.h"
#include "engine/EngineContext.h"
#include "setlist/SetlistCollection.h"
#include "setlist/SongListPanel.h"
#include "setlist/SongPart.h"

LyricsSongLink::CurrentSong SetlistLyricsSongLink::getCurrentSong()
{
    // Without a collection or a current song this goes back as it was constructed; a song without
    // a current part leaves only partKey untouched.
    CurrentSong current;

    if (auto* c = SetlistCollection::of (context))
    {
        const SetlistCollection::ModelLock lock (*c);

        if (auto* song = c->getCurrentSong())
        {
            current.exists = true;
            current.lyricsFile = song->lyricsFile;
            current.name = song->getName();

            if (auto* part = song->getCurrentSongPart())
                current.partKey = part->getNameKey();
        }
    }

    return current;
}

void SetlistLyricsSongLink::setCurrentSongLyricsFile (const juce::String& storedName)
{
    auto* c = SetlistCollection::of (context);

    if (auto* song = c != nullptr ? c->getCurrentSong() : nullptr)
    {
        song->setLyricsFile (storedName);
        // Sent after the file name is stored, so that listeners reading the song find the new one.
        c->broadcast (NotificationNames::songChanged);
    }
}

bool SetlistLyricsSongLink::isSetlistMode()
{
    return context.isSetlistMode();
}

std::unique_ptr<juce::Component> SetlistLyricsSongLink::createSongList()
{
    return std::make_unique<SongListPanel> (context);
}
