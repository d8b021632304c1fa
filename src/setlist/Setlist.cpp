/*
 * Keeps an ordered list of songs, the current position in it, and the program-change numbers that
 * select song parts. The numbers live in two maps that must mirror each other: pcMap leads from a
 * combined program and bank value to a song and part index, partMap from a song index to its parts
 * and values. As both use positions, code that reorders or removes songs has to rebuild them,
 * mostly by copying, clearing and feeding the entries back through setProgramChange. The "All
 * Songs" list owns the Song objects and the other setlists only point to them, so a song enters
 * that list first and leaves it last. Selection runs through selectSong, which tells extensions
 * and scripts, picks the part and sends the song's MIDI.
 */
#include "setlist/Setlist.h"

#include "base/DocumentNames.h"
#include "base/LifecycleTrace.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "engine/EngineContext.h"
#include "engine/ExtensionEvents.h"
#include "engine/GigManager.h"
#include "scripthost/GigScript.h"
#include "script/vm/RuntimeEngine.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"

#include <algorithm>

Setlist::Setlist (SetlistCollection* owner, const juce::String& n, bool allSongs)
    : collection (owner), name (n), isAllSongs (allSongs)
{
    LifecycleTrace::created ("Setlist");
}

Setlist::~Setlist()
{
    // Other setlists share these pointers, so deleting there would free a song twice.
    if (isAllSongs)
        for (auto it = songs.rbegin(); it != songs.rend(); ++it)
            delete *it;

    LifecycleTrace::deleted ("Setlist");
}

void Setlist::broadcast (const char* notification) const
{
    if (collection != nullptr)
        collection->broadcast (notification);
}

void Setlist::markGigChanged() const
{
    if (collection != nullptr)
        collection->markGigChanged();
}

// The filtered form of broadcast: nothing is sent for quiet calls or while the collection is
// loading, which spares listeners a notification for each restored entry.
void Setlist::changed (const char* notification, bool quiet) const
{
    if (! quiet && ! (collection != nullptr && collection->isLoading()))
        broadcast (notification);
}

Song* Setlist::getSong (int index) const noexcept
{
    // Accepts any index, including the -1 that stands for no current song, and answers null
    // outside the list. Callers rely on this instead of checking the range.
    return juce::isPositiveAndBelow (index, (int) songs.size()) ? songs[(size_t) index] : nullptr;
}

int Setlist::indexOfSong (const Song* song) const
{
    auto it = std::find (songs.begin(), songs.end(), song);
    return it != songs.end() ? (int) (it - songs.begin()) : -1;
}

// Ignores case and returns the first match in list order, whereas the uid search below needs an
// exact match.
Song* Setlist::findSongByName (const juce::String& songName) const
{
    for (auto* s : songs)
        if (s->getName().equalsIgnoreCase (songName))
            return s;

    return nullptr;
}

Song* Setlist::findSongByUid (const juce::String& uid) const
{
    for (auto* s : songs)
        if (s->getUid() == uid)
            return s;

    return nullptr;
}

int Setlist::getCurrentSongPartIndex() const
{
    auto* s = getCurrentSong();
    return s != nullptr ? s->getCurrentPartIndex() : -1;
}

//==============================================================================
void Setlist::addSong (Song* song, bool keepSelection)
{
    // Keeps null out of the list, so loops over songs can use each entry without a test.
    if (song == nullptr)
        return;

    auto* all = collection != nullptr ? collection->getAllSongsList() : nullptr;

    // Puts the song into the owning list before this one points to it. If it is already there,
    // that call returns early and changes nothing.
    if (! isAllSongs && all != nullptr)
        all->addSong (song, false);

    // A song appears at most once per setlist. indexOfSong depends on this, since it can report
    // only one position.
    if (indexOfSong (song) >= 0)
        return;

    songs.push_back (song);
    const int index = (int) songs.size() - 1;

    if (! isAllSongs && all != nullptr)
    {
        auto entries = all->partMap.find (all->indexOfSong (song));

        if (entries != all->partMap.end())
        {
            // A new entry starts with the numbers the song has in "All Songs". They are stored
            // under this list's index, and a number already used here moves to the new song.
            const auto copy = entries->second;
            for (auto& e : copy)
                setProgramChange (index, e.first, programOf (e.second), bankOf (e.second), false);
        }
    }

    // Leaves the current song alone and asks only for the list to scroll; otherwise the added song
    // becomes the current one.
    if (keepSelection)
    {
        broadcast (NotificationNames::scrollSetlistDown);
        return;
    }

    changed (NotificationNames::setlistChanged, false);
    selectSong (index, 0);
}

Song* Setlist::adoptSong (std::unique_ptr<Song> song, bool keepSelection)
{
    // "All Songs" owns every song; addSong puts it there first.
    auto* s = song.release();
    addSong (s, keepSelection);
    return s;
}

Song* Setlist::addNewSong (const juce::String& songName)
{
    auto song = std::make_unique<Song> (collection, collection != nullptr ? collection->makeUniqueSongName (songName) : songName);
    return adoptSong (std::move (song), false);
}

// Removes the song from the list, and from "All Songs" also destroys it. The order matters:
// numbers first, then the other setlists, then the list entry, and the object last.
void Setlist::removeSongAt (int index)
{
    auto* song = getSong (index);
    // Must come before the erase, because it finds the song's index by searching the list.
    removeProgramChangesOfSong (song);

    // The other setlists must drop their pointers before the song is deleted. Counting starts at
    // 1, so index 0 is not visited.
    if (isAllSongs && song != nullptr && collection != nullptr)
        for (int i = 1; i < collection->getNumSetlists(); ++i)
            collection->getSetlist (i)->removeSong (song);

    if (song != nullptr)
        songs.erase (songs.begin() + index);

    if (isAllSongs)
        delete song;

    broadcast (NotificationNames::setlistChanged);

    // Removing the last entry while it is current moves the position back by one; an emptied list
    // ends at -1, and then only a notification is sent.
    if (currentSong >= (int) songs.size())
        currentSong = (int) songs.size() - 1;

    if (currentSong >= 0)
        selectSong (currentSong, 0);
    else
        broadcast (NotificationNames::songOrPartSwitched);
}

void Setlist::removeSong (Song* song)
{
    const int index = indexOfSong (song);
    if (index >= 0)
        removeSongAt (index);
}

// Feeds saved assignments back with translated song indexes. The entries must come from a copy, as
// setProgramChange alters pcMap while this loop runs. A skipSong of -1 matches no song, so nothing
// is left out.
void Setlist::reAdd (const std::map<int, std::pair<int, int>>& copy, const std::function<int (int)>& songIndexFor, int skipSong)
{
    for (auto& node : copy)
        if (node.second.first != skipSong)
            setProgramChange (songIndexFor (node.second.first), node.second.second, programOf (node.first), bankOf (node.first), true);
}

// Moves a song and carries the current position and all numbers along. A target outside the list
// means the end.
void Setlist::moveSong (int from, int to, bool quiet)
{
    if (from == to || ! juce::isPositiveAndBelow (from, (int) songs.size()))
        return;

    const int d = juce::isPositiveAndBelow (to, (int) songs.size()) ? to : (int) songs.size() - 1;
    if (d == from)
        return;

    // Remembered as a pointer because the index may mean a different song after the move.
    auto* current = getCurrentSong();
    auto* moved = songs[(size_t) from];
    songs.erase (songs.begin() + from);
    songs.insert (songs.begin() + d, moved);

    if (current != nullptr)
        currentSong = indexOfSong (current);

    std::vector<std::pair<int, int>> movedEntries;
    // The moved song's entries are set aside and added last under its new index; reAdd skips them.
    if (auto it = partMap.find (from); it != partMap.end())
        movedEntries = it->second;

    const auto copy = pcMap;
    pcMap.clear();
    partMap.clear();

    // Songs between the two positions shift by one towards the gap. Moving 1 to 3 in A B C D gives
    // A C D B, so index 2 becomes 1 and 3 becomes 2; moving 3 to 1 gives A D B C, so 1 becomes 2
    // and 2 becomes 3.
    reAdd (copy, [from, d] (int s)
           {
               if (d > from && s > from && s <= d)  return s - 1;
               if (d < from && s >= d && s < from)  return s + 1;
               return s;
           }, from);

    for (auto& e : movedEntries)
        setProgramChange (d, e.first, programOf (e.second), bankOf (e.second), true);

    if (! quiet && ! (collection != nullptr && collection->isLoading()))
    {
        markGigChanged();
        broadcast (NotificationNames::songChanged);
    }
}

void Setlist::removeProgramChangesOfSong (Song* song)
{
    const int i = indexOfSong (song);
    if (i < 0)
        return;

    // The song's own entries go first, then the rest are rebuilt with every higher index lowered
    // by one: after removing song 2, song 3's numbers belong to index 2. The list itself is still
    // unchanged at this point.
    for (auto it = pcMap.begin(); it != pcMap.end();)
        it = it->second.first == i ? pcMap.erase (it) : std::next (it);

    partMap.erase (i);

    const auto copy = pcMap;
    pcMap.clear();
    partMap.clear();
    reAdd (copy, [i] (int s) { return s > i ? s - 1 : s; }, -1);
}

//==============================================================================
bool Setlist::selectSong (int songIndex, int partIndex)
{
    auto* song = getSong (songIndex);
    if (song == nullptr)
        return false;

    const int old = currentSong;
    currentSong = songIndex;

    // Only a real change of song is announced. currentSong has already been updated, so the old
    // index is passed along separately.
    if (songIndex != old)
    {
        auto* context = collection != nullptr ? &collection->getContext() : nullptr;

        if (auto* extensions = context != nullptr ? context->state().extensionEvents.load() : nullptr)
            extensions->songChanged (old, songIndex);

        // The indexes are captured by value, so the callback job can be built after this method
        // has returned.
        if (auto* gigScript = context != nullptr ? context->findGigScript() : nullptr)
            gigScript->queueCallback (gigScript->songCallback, { "$song", old, songIndex },
                                      [old, songIndex] (RuntimeEngine& engine, int address)
            {
                using Argument = RuntimeEngine::CallbackArgument;
                return engine.makeCallbackJob (address, { Argument::integer (old), Argument::integer (songIndex) });
            });

        song->fireActivate();
    }

    song->selectPart (partIndex);

    // While loading, only the selection is restored: no transpose, no MIDI output and no mark that
    // the gig has changed.
    if (collection != nullptr && collection->isLoading())
        return true;

    if (auto* g = collection != nullptr ? collection->getContext().findGig() : nullptr)
        g->setSongTranspose (song->transpose);

    song->sendSongMidiOut();
    markGigChanged();
    return true;
}

void Setlist::selectSongByName (const juce::String& songName, int partIndex)
{
    if (auto* s = findSongByName (songName))
        selectSong (indexOfSong (s), partIndex);
}

void Setlist::selectSongAndPartByName (const juce::String& songName, const juce::String& partName)
{
    if (auto* s = findSongByName (songName))
        selectSong (indexOfSong (s), s->getPartIndexByName (partName));
}

// Steps through the parts of the current song first and goes on to the next song's first part only
// after the last one. The option that limits switching to parts stops it there unless the caller
// overrides it. At the end of the list nothing happens.
void Setlist::nextSongPart (bool ignoreRestriction)
{
    auto* song = getCurrentSong();
    if (song == nullptr)
        return;

    if (song->getCurrentPartIndex() < song->getNumParts() - 1)
    {
        song->selectPart (song->getCurrentPartIndex() + 1);
        return;
    }

    if (! ignoreRestriction && collection != nullptr && collection->getContext().getBoolOption (OptionKeys::songPartSwitchingOnly))
        return;

    if (songs.size() >= 2 && currentSong < (int) songs.size() - 1)
        selectSong (currentSong + 1, 0);
}

juce::String Setlist::getNextSongName() const
{
    // The cast to int comes before the subtraction, so an empty list gives -1 rather than a huge
    // unsigned number, and the indexing is never reached.
    return currentSong < (int) songs.size() - 1 ? songs[(size_t) (currentSong + 1)]->getName() : juce::String();
}

juce::String Setlist::getPreviousSongName() const
{
    return currentSong > 0 && currentSong <= (int) songs.size() ? songs[(size_t) (currentSong - 1)]->getName() : juce::String();
}

//==============================================================================
void Setlist::setProgramChange (int songIndex, int partIndex, int program, int bank, bool quiet)
{
    if (auto it = partMap.find (songIndex); it != partMap.end())
    {
        auto& list = it->second;

        // Runs backwards so that erasing an entry does not shift those still to be visited.
        for (int k = (int) list.size() - 1; k >= 0; --k)
        {
            if (list[(size_t) k].first == partIndex)
            {
                pcMap.erase (list[(size_t) k].second);
                list.erase (list.begin() + k);
            }
        }

        // Empty lists are not kept, because songHasAssignments tests only whether the song has an
        // entry at all.
        if (list.empty())
            partMap.erase (it);
    }

    if (program >= 0)
    {
        const int v = combine (program, bank);

        // The newest assignment wins. If song 0, part 0 holds the value and it is now given to
        // song 2, part 1, it is taken from song 0 in both maps, and song 0's entry goes too if
        // that was its only number.
        if (auto holder = pcMap.find (v); holder != pcMap.end())
        {
            const int otherSong = holder->second.first;

            if (auto it = partMap.find (otherSong); it != partMap.end())
            {
                auto& list = it->second;
                list.erase (std::remove_if (list.begin(), list.end(), [v] (auto& e) { return e.second == v; }), list.end());

                if (list.empty())
                    partMap.erase (it);
            }

            pcMap.erase (v);
        }

        pcMap[v] = { songIndex, partIndex };
        partMap[songIndex].push_back ({ partIndex, v });
    }

    changed (NotificationNames::songPartChanged, quiet);
}

// Returns the combined value, not the bare program, so callers split it with programOf and bankOf.
// -1 means no assignment.
int Setlist::getProgramChangeForSongPart (int songIndex, int partIndex) const
{
    auto it = partMap.find (songIndex);
    if (it == partMap.end())
        return -1;

    for (auto e = it->second.rbegin(); e != it->second.rend(); ++e)
        if (e->first == partIndex)
            return e->second;

    return -1;
}

bool Setlist::lookUpProgramChange (int combinedValue, int& songIndex, int& partIndex) const
{
    auto it = pcMap.find (combinedValue);
    if (it == pcMap.end())
        return false;

    songIndex = it->second.first;
    partIndex = it->second.second;
    return true;
}

bool Setlist::songHasAssignments (int songIndex) const
{
    return partMap.find (songIndex) != partMap.end();
}

void Setlist::clearProgramChanges()
{
    pcMap.clear();
    partMap.clear();
}

void Setlist::songPartMoved (Song* song, int from, int to)
{
    const int i = indexOfSong (song);
    if (i < 0 || from == to)
        return;

    // The moved part's number is taken out first. Left in, it would keep the old index, which a
    // neighbouring part may be about to receive.
    const int v = getProgramChangeForSongPart (i, from);
    if (v >= 0)
        setProgramChange (i, from, -1, 0, false);

    // Moving part 3 to 1 turns 1 into 2 and 2 into 3; moving 1 to 3 turns 2 into 1 and 3 into 2.
    auto renumber = [from, to] (int p)
    {
        if (to < from && p >= to && p < from)  return p + 1;
        if (from < to && p > from && p <= to)  return p - 1;
        return p;
    };

    if (auto it = partMap.find (i); it != partMap.end())
    {
        for (auto& e : it->second)
        {
            e.first = renumber (e.first);
            // The values stay the same, so it is enough to correct the part index on the other
            // side in place.
            pcMap[e.second].second = e.first;
        }
    }

    if (v >= 0)
        setProgramChange (i, to, programOf (v), bankOf (v), false);

    broadcast (NotificationNames::rebuildSongPartPanels);
}

//==============================================================================
void Setlist::numberFirstParts (int program, int bank)
{
    clearProgramChanges();

    for (int j = 0; j < (int) songs.size() && bank <= 16383; ++j)
    {
        setProgramChange (j, 0, program, bank, true);

        if (++program == 128)
        {
            program = 0;
            ++bank;
        }
    }
}

void Setlist::numberEveryPart (int program, int bank)
{
    clearProgramChanges();

    for (int j = 0; j < (int) songs.size() && bank <= 16383; ++j)
    {
        // The bank limit is tested here as well, since the bank can advance in the middle of a
        // song.
        for (int p = 0; p < songs[(size_t) j]->getNumParts() && bank <= 16383; ++p)
        {
            setProgramChange (j, p, program, bank, true);

            if (++program == 128)
            {
                program = 0;
                ++bank;
            }
        }
    }
}

// Gives each song a bank and each part its own index as program: with first bank 1, the second
// part of the third song gets program 1 in bank 3. Parts beyond the 128th get no number.
void Setlist::numberWithBanks (int firstBank)
{
    clearProgramChanges();

    // Bank numbers end at 16383 (MSB and LSB 127): later songs get no assignment.
    for (int i = 0; i < (int) songs.size() && firstBank + i <= 16383; ++i)
        for (int j = 0; j < songs[(size_t) i]->getNumParts() && j < 128; ++j)
            setProgramChange (i, j, j, firstBank + i, true);
}

// Orders songs by their lowest number, as pcMap is walked in ascending order. Songs without a
// number end up behind the others.
void Setlist::sortSongsByProgramChange()
{
    for (bool moved = true; moved;)
    {
        moved = false;
        std::vector<int> seen;

        for (auto& node : pcMap)
        {
            const int s = node.second.first;
            if (std::find (seen.begin(), seen.end(), s) != seen.end())
                continue;

            // The count of different songs met so far is the position this one belongs at. If C
            // holds the lowest number in A B C, it is met first with k = 0 and moved from 2 to 0.
            const int k = (int) seen.size();
            seen.push_back (s);

            if (s != k)
            {
                moveSong (s, k, true);
                moved = true;
                // moveSong rebuilds pcMap, so the iteration cannot continue and the walk starts
                // again. Each move settles one more position at the front, so the outer loop ends.
                break;
            }
        }
    }
}

void Setlist::sortSongsByName()
{
    // Keyed by song pointer, because the indexes in partMap lose their meaning once the list is
    // sorted.
    std::map<Song*, std::vector<std::pair<int, int>>> saved;
    for (auto& node : partMap)
        saved[getSong (node.first)] = node.second;

    auto* current = getCurrentSong();

    // The comparison is case-sensitive, so "Zebra" comes before "apple"; songs with equal names
    // keep their order.
    std::stable_sort (songs.begin(), songs.end(), [] (const Song* a, const Song* b)
                      { return a->getName().compare (b->getName()) < 0; });

    clearProgramChanges();

    for (auto& entry : saved)
        for (auto& e : entry.second)
            setProgramChange (indexOfSong (entry.first), e.first, programOf (e.second), bankOf (e.second), true);

    if (current != nullptr)
        currentSong = indexOfSong (current);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> Setlist::createXml() const
{
    auto e = std::make_unique<juce::XmlElement> (DocumentNames::setlist);
    e->setAttribute ("name", name);
    e->setAttribute ("activeSong", currentSong);

    for (int i = 0; i < (int) songs.size(); ++i)
    {
        auto* s = e->createNewChildElement (DocumentNames::song);
        // Only the uid is written, as a reference into "All Songs". Parts without a number get no
        // element, and partPC holds program and bank combined.
        s->setAttribute ("uid", songs[(size_t) i]->getUid());

        for (int j = 0; j < songs[(size_t) i]->getNumParts(); ++j)
        {
            const int v = getProgramChangeForSongPart (i, j);

            if (v >= 0)
            {
                auto* p = s->createNewChildElement (DocumentNames::songPart);
                p->setAttribute ("partIndex", j);
                p->setAttribute ("partPC", v);
            }
        }
    }

    return e;
}

std::unique_ptr<Setlist> Setlist::restoreFromXml (SetlistCollection* collection, const juce::XmlElement& element)
{
    auto setlist = std::make_unique<Setlist> (collection, element.getStringAttribute ("name"), false);
    auto* all = collection != nullptr ? collection->getAllSongsList() : nullptr;

    for (auto* songXml : element.getChildIterator())
    {
        if (! songXml->getTagName().equalsIgnoreCase (DocumentNames::song))
            continue;

        // Songs are looked up, never created, so "All Songs" must be filled before a setlist is
        // restored. An unknown uid is skipped along with its numbers.
        auto* song = all != nullptr ? all->findSongByUid (songXml->getStringAttribute ("uid")) : nullptr;
        if (song == nullptr)
            continue;

        setlist->addSong (song, false);
        const int index = setlist->indexOfSong (song);

        for (auto* partXml : songXml->getChildIterator())
        {
            if (! partXml->getTagName().equalsIgnoreCase (DocumentNames::songPart))
                continue;

            const int part = partXml->getIntAttribute ("partIndex", -1);
            const int value = partXml->getIntAttribute ("partPC", -1);

            // Missing attributes read as -1 and are ignored. Numbers stored here override those
            // addSong copied from "All Songs" for the same part.
            if (part >= 0 && value >= 0)
                setlist->setProgramChange (index, part, programOf (value), bankOf (value), false);
        }
    }

    // Comes last because each addSong above selects the song it adds.
    setlist->selectSong (element.getIntAttribute ("activeSong", 0), 0);
    return setlist;
}
