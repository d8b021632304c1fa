#include "app/SetlistLyricsSongLink.h"

#include "app/Globals.h"
#include "base/NotificationNames.h"
#include "engine/EngineServices.h"
#include "setlist/SetlistCollection.h"
#include "setlist/SongListPanel.h"
#include "setlist/SongPart.h"

namespace
{
    SetlistCollection* collection()
    {
        return Globals::getInstanceIfExists() != nullptr ? getSetlistCollection() : nullptr;
    }
}

LyricsSongLink::CurrentSong SetlistLyricsSongLink::getCurrentSong()
{
    CurrentSong current;

    if (auto* c = collection())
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
    auto* c = collection();

    if (auto* song = c != nullptr ? c->getCurrentSong() : nullptr)
    {
        song->setLyricsFile (storedName);
        SetlistCollection::broadcast (NotificationNames::songChanged);
    }
}

bool SetlistLyricsSongLink::isSetlistMode()
{
    return EngineServices::getInstance().setlistMode.load();
}

std::unique_ptr<juce::Component> SetlistLyricsSongLink::createSongList()
{
    return std::make_unique<SongListPanel>();
}
