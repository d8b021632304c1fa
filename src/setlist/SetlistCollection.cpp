/*
 * Keeps the setlists in an array whose entry 0 owns the songs while the other entries point to the
 * same songs, so work on all parts goes through entry 0. A program change passes from
 * handleProgramChange through the current setlist's lookup to selectSong. A part whose switch was
 * refused waits in the atomic pending pointer, which a timer polls until the gig is no longer
 * switching. Restoring raises the loading flag, fills entry 0 first, then adds the setlists that
 * refer to its songs, and makes the final selection only after the flag is down. ModelLock guards
 * the edits and can be nested on one thread.
 */
#include "setlist/SetlistCollection.h"

#include "base/DocumentNames.h"
#include "base/LifecycleTrace.h"
#include "base/NotificationNames.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "setlist/SetlistProgressWindow.h"

#include <algorithm>

//==============================================================================
struct SetlistCollection::RetryTimer : public juce::Timer
{
    explicit RetryTimer (SetlistCollection& c) : collection (c) {}
    // Runs on the message thread. The timer is idle until setPendingActivation starts it, and
    // retryPendingActivation stops it again once nothing is pending.
    void timerCallback() override   { collection.retryPendingActivation(); }
    SetlistCollection& collection;
};

// Both locks are re-entrant, so a method holding a ModelLock may call another that takes one:
// addSetlist calls selectSetlist this way. Entering the two locks in the opposite order anywhere
// could deadlock a MIDI thread against the message thread.
SetlistCollection::ModelLock::ModelLock (const SetlistCollection& collection) : setlistLock (collection.setlistLock)
{
    midiLock = &collection.context.getMidiCallbackLock();
    midiLock->enter();
    setlistLock.enter();
}

// Releases in the reverse order of the constructor, so the setlist lock is never held without the
// MIDI-callback lock around it.
SetlistCollection::ModelLock::~ModelLock()
{
    setlistLock.exit();

    if (midiLock != nullptr)
        midiLock->exit();
}

//==============================================================================
SetlistCollection::SetlistCollection (EngineContext& engineContext, const juce::String& songType, const juce::String& setlistType)
    : context (engineContext), songTypeName (songType), setlistTypeName (setlistType)
{
    LifecycleTrace::created ("SetlistCollection");
    retryTimer = std::make_unique<RetryTimer> (*this);

    // The weak reference's shared part is made here, on the message thread: a MIDI
    // thread that posts a retry takes a weak reference later and only reads it.
    juce::WeakReference<SetlistCollection> { this };
    // getAllSongsList returns entry 0 and several methods use it without a null check, so it has
    // to exist from construction on.
    setlists.add (new Setlist (this, "All Songs", true));
}

SetlistCollection::~SetlistCollection()
{
    // The timer stops first so that no retry can run on a half-destroyed collection. The pending
    // pointer is cleared next because it points into the songs that clearSetlists deletes.
    retryTimer->stopTimer();
    pending = nullptr;
    clearSetlists();
    LifecycleTrace::deleted ("SetlistCollection");
}

SetlistCollection* SetlistCollection::of (const EngineContext& engineContext)
{
    return dynamic_cast<SetlistCollection*> (engineContext.findSetlists());
}

// Leaves the array without entry 0. restoreSetlistsFromXml and reset therefore add a new "All
// Songs" before they let go of the lock, and the caller has to clear pending beforehand.
void SetlistCollection::clearSetlists()
{
    // Other setlists only refer to songs; "All Songs" (entry 0) deletes them, so it goes last.
    for (int i = setlists.size(); --i >= 1;)
        setlists.remove (i, true);

    setlists.clear (true);
}

void SetlistCollection::markGigChanged() const
{
    if (auto* g = context.findGig())
        g->markDocumentChanged();
}

void SetlistCollection::broadcast (const char* notification) const
{
    context.broadcast (notification);
}

void SetlistCollection::setPartSelectedSender (std::function<void (int)> sender)
{
    const ModelLock lock (*this);
    partSelectedSender = std::move (sender);
}

void SetlistCollection::announcePartSelected (int partIndex) const
{
    if (partSelectedSender)
        partSelectedSender (partIndex);
}

// Null when the current index matches no setlist (the array returns null for an index out of
// range) or when the setlist has no current song.
Song* SetlistCollection::getCurrentSong() const noexcept
{
    auto* s = getCurrentSetlist();
    return s != nullptr ? s->getCurrentSong() : nullptr;
}

// Ignores case and returns the first match, so "live" finds "Live". makeUniqueSetlistName relies
// on this to treat such names as taken.
Setlist* SetlistCollection::findSetlistByName (const juce::String& name) const
{
    for (auto* s : setlists)
        if (s->getName().equalsIgnoreCase (name))
            return s;

    return nullptr;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> SetlistCollection::createXml() const
{
    const ModelLock lock (*this);
    auto e = std::make_unique<juce::XmlElement> (DocumentNames::setlists);
    e->setAttribute ("activeSetlist", currentSetlist);

    if (auto* all = getAllSongsList())
        for (int i = 0; i < all->getNumSongs(); ++i)
            if (auto songXml = all->getSong (i)->createXml())
                e->addChildElement (songXml.release());

    // "All Songs" gets no element of its own, as its songs were written directly above. The others
    // follow in array order, which restoring keeps, so an "activeSetlist" of 2 means the second
    // "SETLIST" element.
    for (int i = 1; i < setlists.size(); ++i)
        e->addChildElement (setlists[i]->createXml().release());

    return e;
}

void SetlistCollection::restoreFromXml (const juce::XmlElement& element)
{
    restoreSetlistsFromXml (element);
}

bool SetlistCollection::restoreSetlistsFromXml (const juce::XmlElement& element)
{
    {
        const ModelLock lock (*this);
        // The lock is released between songs below, so this flag is what makes handleProgramChange
        // turn away program changes that arrive while the list is only partly filled.
        loading = true;
        pending = nullptr;
        clearSetlists();
        setlists.add (new Setlist (this, "All Songs", true));
    }

    // The lock is taken per song: reading a song may build snapshots and run the
    // message loop of nothing else, but a program change must never wait for a whole gig.
    auto* all = getAllSongsList();

    for (auto* songXml : element.getChildIterator())
    {
        if (! songXml->getTagName().equalsIgnoreCase (DocumentNames::song))
            continue;

        // The song is built without the lock, since no setlist refers to it yet. Only adopting it
        // and adding its assignments need the lock.
        auto song = Song::restoreFromXml (this, *songXml, false, nullptr);
        if (song == nullptr)
            continue;

        const ModelLock lock (*this);
        auto* s = all->adoptSong (std::move (song), false);
        const int index = all->indexOfSong (s);
        int partCount = 0;

        for (auto* partXml : songXml->getChildIterator())
        {
            if (! partXml->getTagName().equalsIgnoreCase (DocumentNames::songPart))
                continue;

            // A missing attribute gives -1 and means no assignment, while 0 is a valid value:
            // program 0 in bank 0.
            const int value = partXml->getIntAttribute ("partPC", -1);

            // The stored value is program + 256 x bank, so 261 is split into program 5 and bank 1.
            if (value >= 0)
                all->setProgramChange (index, partCount, Setlist::programOf (value), Setlist::bankOf (value), false);

            // Counts parts without an assignment too, so the number stays the part's position in
            // the song. If only the third part has a "partPC", it is assigned with part index 2.
            ++partCount;
        }
    }

    {
        const ModelLock lock (*this);

        if (all->getNumSongs() > 0)
            all->selectSong (0, 0);

        // Has to come after the song loop, because a setlist finds its songs by uid in "All
        // Songs".
        for (auto* setlistXml : element.getChildIterator())
            if (setlistXml->getTagName().equalsIgnoreCase (DocumentNames::setlist))
                setlists.add (Setlist::restoreFromXml (this, *setlistXml).release());

        // Cleared before the selection below; otherwise selectSetlist would just store the index
        // and neither broadcast nor select a song.
        loading = false;
    }

    return selectSetlist (element.getIntAttribute ("activeSetlist", 0));
}

void SetlistCollection::reset()
{
    {
        const ModelLock lock (*this);
        pending = nullptr;
        clearSetlists();
        setlists.add (new Setlist (this, "All Songs", true));
        currentSetlist = 0;
    }

    auto* g = context.findGig();

    // No message goes out during shutdown or while a gig loads; the lists are replaced all the
    // same.
    if (! context.state().shuttingDown.load() && ! (g != nullptr && g->loadingGig.load()))
        broadcast (NotificationNames::setlistChanged);
}

//==============================================================================
template <typename Fn>
void SetlistCollection::forEachPart (Fn&& fn) const
{
    // The other setlists hold pointers to these same songs, so walking them as well would apply an
    // index change to a part twice. The callers hold the ModelLock during the walk.
    if (auto* all = getAllSongsList())
        for (int i = 0; i < all->getNumSongs(); ++i)
            for (int p = 0; p < all->getSong (i)->getNumParts(); ++p)
                fn (*all->getSong (i), *all->getSong (i)->getPart (p));
}

// Parts refer to rackspaces by index, so a deletion has to reach the parts of all songs, not just
// those in the current setlist.
void SetlistCollection::rackspaceDeleted (int deletedIndex, int newCurrentRackspace, int newCurrentVariation)
{
    const ModelLock lock (*this);
    forEachPart ([&] (Song&, SongPart& p) { p.rackspaceDeleted (deletedIndex, newCurrentRackspace, newCurrentVariation); });
}

void SetlistCollection::rackspaceMoved (int from, int to)
{
    const ModelLock lock (*this);
    forEachPart ([&] (Song&, SongPart& p) { p.rackspaceMoved (from, to); });
}

// Gives one entry per song, holding the rackspace index of each of its parts. A song without parts
// still adds an empty entry, so positions in the result equal song indices and currentPosition can
// be used on it directly. Without a current setlist the result is empty, the position is -1 and
// the return value is false.
bool SetlistCollection::getCurrentSetlistSongs (std::vector<std::vector<int>>& songs, int& currentPosition) const
{
    songs.clear();
    currentPosition = -1;
    auto* setlist = getCurrentSetlist();

    if (setlist == nullptr)
        return false;

    for (int i = 0; i < setlist->getNumSongs(); ++i)
    {
        std::vector<int> parts;

        if (auto* song = setlist->getSong (i))
            for (int p = 0; p < song->getNumParts(); ++p)
                if (auto* part = song->getPart (p))
                    parts.push_back (part->rackspaceIndex);

        songs.push_back (std::move (parts));
    }

    currentPosition = setlist->getCurrentSongIndex();
    return true;
}

void SetlistCollection::variationDeleted (int rackspaceIndex, int deletedVariation, int newCurrentVariation)
{
    const ModelLock lock (*this);
    forEachPart ([&] (Song&, SongPart& p) { p.variationDeleted (rackspaceIndex, deletedVariation, newCurrentVariation); });
}

//==============================================================================
bool SetlistCollection::selectSetlist (int index)
{
    const ModelLock lock (*this);

    // An index out of range changes nothing, so the earlier selection stays.
    if (! juce::isPositiveAndBelow (index, setlists.size()))
        return false;

    currentSetlist = index;

    if (loading)
        return true;

    broadcast (NotificationNames::setlistChanged);
    auto* s = setlists[index];
    // Each setlist remembers its own current song, so switching back returns to that song, though
    // at its first part.
    s->selectSong (s->getCurrentSongIndex(), 0);
    markGigChanged();
    return true;
}

// The new setlist becomes the current one, and its name may differ from the one asked for, since
// makeUniqueSetlistName can add a number.
Setlist* SetlistCollection::addSetlist (const juce::String& name)
{
    const ModelLock lock (*this);
    auto* s = setlists.add (new Setlist (this, makeUniqueSetlistName (name), false));
    selectSetlist (setlists.size() - 1);
    return s;
}

Setlist* SetlistCollection::duplicateSetlist (Setlist* source, const juce::String& name)
{
    const ModelLock lock (*this);

    if (source == nullptr || source->isAllSongsList())
        return nullptr;

    // The source's own name is already taken, so with an empty name a copy of "Live" becomes "Live
    // 1", or "Live 2" if that exists too. The copy is selected here while still empty, which is
    // why its first song is selected again after the loop.
    auto* copy = addSetlist (name.isEmpty() ? source->getName() : name);

    for (int i = 0; i < source->getNumSongs(); ++i)
        copy->addSong (source->getSong (i), false);

    if (copy->getNumSongs() > 0)
        copy->selectSong (0, 0);

    return copy;
}

bool SetlistCollection::removeSetlist (int index)
{
    const ModelLock lock (*this);

    // Index 0 is refused because deleting "All Songs" would delete the songs that the other
    // setlists point to.
    if (index <= 0 || index >= setlists.size())
        return false;

    setlists.remove (index, true);

    // Keeps the index inside the array: with three setlists and the last one (2) current, removing
    // it makes 1 current. Entry 0 always remains, so the result is never negative.
    if (currentSetlist >= setlists.size())
        currentSetlist = setlists.size() - 1;

    broadcast (NotificationNames::setlistChanged);
    markGigChanged();
    return true;
}

std::vector<std::pair<juce::String, int>> SetlistCollection::getChooserEntries (bool sortByName) const
{
    const ModelLock lock (*this);
    std::vector<std::pair<juce::String, int>> entries;

    for (int i = 1; i < setlists.size(); ++i)
    {
        std::pair<juce::String, int> e { setlists[i]->getName(), i + 1 };

        // upper_bound inserts after equal names, which keeps those in collection order. The id
        // still comes from the array index, not the sorted place: "B" at index 1 and "A" at index
        // 2 give A with id 3, then B with id 2.
        if (sortByName)
            entries.insert (std::upper_bound (entries.begin(), entries.end(), e,
                                              [] (const auto& a, const auto& b) { return a.first.compare (b.first) < 0; }),
                            e);
        else
            entries.push_back (e);
    }

    if (! setlists.isEmpty())
        entries.insert (entries.begin(), { setlists[0]->getName(), 1 });

    entries.erase (std::remove_if (entries.begin(), entries.end(), [] (const auto& e) { return e.first.isEmpty(); }), entries.end());
    return entries;
}

juce::String SetlistCollection::makeUniqueSongName (const juce::String& name) const
{
    auto base = name.trim();
    if (base.isEmpty())
        base = songTypeName;

    auto* all = getAllSongsList();
    auto taken = [all] (const juce::String& n) { return all != nullptr && all->findSongByName (n) != nullptr; };

    // The bare type name is never returned as it is. With the type name "Song", an empty name or
    // "song" leads to a numbered name, the first free one from 1 up.
    if (! base.equalsIgnoreCase (songTypeName) && ! taken (base))
        return base;

    for (int i = 1;; ++i)
        if (! taken (base + " " + juce::String (i)))
            return base + " " + juce::String (i);
}

juce::String SetlistCollection::makeUniqueSetlistName (const juce::String& name) const
{
    auto base = name.trim();
    if (base.isEmpty())
        base = setlistTypeName;

    if (base != setlistTypeName && findSetlistByName (base) == nullptr)
        return base;

    for (int i = 1;; ++i)
        if (findSetlistByName (base + " " + juce::String (i)) == nullptr)
            return base + " " + juce::String (i);
}

//==============================================================================
bool SetlistCollection::handleProgramChange (int program)
{
    // A part that sends a program change to "Local KV Port" brings it back here on the
    // same thread, inside its own selection: that one is not taken.
    static thread_local int depth = 0;

    // Tested before any lock is taken. The counter is per thread, so a program change on another
    // thread is not dropped; it waits for the lock instead.
    if (depth > 0)
        return false;

    auto* g = context.findGig();

    if (g != nullptr && g->loadingGig.load())
        return false;

    const ModelLock lock (*this);
    // Puts the old depth back on every return path below, so an early return cannot leave the
    // thread refusing program changes.
    const juce::ScopedValueSetter<int> inside (depth, depth + 1);

    if (loading)
        return false;

    auto* setlist = getCurrentSetlist();
    if (setlist == nullptr)
        return false;

    const int bank = g != nullptr ? g->getCurrentBank() : 0;
    int songIndex = -1, partIndex = -1;

    if (setlist->lookUpProgramChange (Setlist::combine (program, bank), songIndex, partIndex))
    {
        setlist->selectSong (songIndex, partIndex);
        return true;
    }

    // The fallback counts 128 songs per bank, unlike the lookup key with its 256. Program 5 in
    // bank 1 is looked up as 261 and, if no part has that value, means song index 133. A song with
    // assignments of its own is not reachable by position, so it answers only to its assigned
    // values.
    const int n = program + 128 * bank;

    if (! juce::isPositiveAndBelow (n, setlist->getNumSongs()) || setlist->songHasAssignments (n))
        return false;

    return setlist->selectSong (n, 0);
}

bool SetlistCollection::findSongPartForProgramChange (int program, int bank, int& songIndex, int& partIndex) const
{
    const ModelLock lock (*this);
    auto* setlist = getCurrentSetlist();

    if (setlist == nullptr)
        return false;

    // Reset before the lookup. Without a current setlist the method has already returned and the
    // caller's values are untouched.
    songIndex = partIndex = -1;
    return setlist->lookUpProgramChange (Setlist::combine (program, bank), songIndex, partIndex);
}

//==============================================================================
void SetlistCollection::setPendingActivation (SongPart* part, SongPart* onlyReplacing)
{
    if (onlyReplacing != nullptr)
    {
        // The exchange is atomic, so a newer selection stored by another thread in the meantime is
        // kept. On failure it writes the value it found into expected, hence the local copy.
        auto expected = onlyReplacing;
        pending.compare_exchange_strong (expected, part);
        return;
    }

    // Stored before the timer starts, since a tick that finds nothing pending stops the timer.
    // Storing null leaves a running timer to stop itself at its next tick.
    pending = part;

    if (part != nullptr)
    {
        auto* timer = retryTimer.get();

        if (juce::MessageManager::existsAndIsCurrentThread())
            timer->startTimer (2);
        else if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            juce::MessageManager::callAsync ([weak = juce::WeakReference<SetlistCollection> (this)]
            {
                // The collection may be gone by then (a gig closed, the program quitting).
                if (auto* c = weak.get())
                    if (c->pending.load() != nullptr)
                        c->retryTimer->startTimer (2);
            });
    }
}

void SetlistCollection::retryPendingActivation()
{
    if (pending.load() == nullptr)
    {
        retryTimer->stopTimer();
        return;
    }

    // While a switch runs, the part stays pending and the timer goes on, so the next tick tries
    // again.
    if (auto* g = context.findGig())
        if (g->isSwitching())
            return;

    const ModelLock lock (*this);

    // Taken out before activate() runs, so a part that is stored as pending during that call is
    // not wiped afterwards. The check at the end then sees it and keeps the timer running.
    if (auto* part = pending.exchange (nullptr))
    {
        // Only the latest selection counts: the part must still be the one playing.
        auto* song = getCurrentSong();

        if (song != nullptr && song->getCurrentSongPart() == part)
            part->activate();
    }

    if (pending.load() == nullptr)
        retryTimer->stopTimer();
}

//==============================================================================
bool SetlistCollection::findSongPartsUsing (int rackspaceIndex, int variationIndex, int& songCount, juce::String& firstSongName) const
{
    const ModelLock lock (*this);
    songCount = 0;
    firstSongName = {};

    if (auto* all = getAllSongsList())
    {
        for (int i = 0; i < all->getNumSongs(); ++i)
        {
            auto* song = all->getSong (i);

            for (int p = 0; p < song->getNumParts(); ++p)
            {
                auto* part = song->getPart (p);

                // A negative variationIndex matches any variation of the rackspace.
                if (part->rackspaceIndex == rackspaceIndex && (variationIndex < 0 || part->variationIndex == variationIndex))
                {
                    if (songCount++ == 0)
                        firstSongName = song->getName();
                    // Counts songs, not parts: a song with three matching parts adds 1.
                    break;
                }
            }
        }
    }

    return songCount > 0;
}

void SetlistCollection::resetSongPartsToVariation (int rackspaceIndex, int variationIndex)
{
    const ModelLock lock (*this);
    forEachPart ([&] (Song&, SongPart& p)
                 {
                     if (p.rackspaceIndex == rackspaceIndex && p.variationIndex == variationIndex)
                         p.clearSnapshot (false);
                 });
}

void SetlistCollection::replaceRackspaceInSongParts (int fromRackspace, int fromVariation, int toRackspace, int toVariation)
{
    const ModelLock lock (*this);

    if (auto* all = getAllSongsList())
    {
        for (int i = 0; i < all->getNumSongs(); ++i)
        {
            auto* song = all->getSong (i);

            for (int p = 0; p < song->getNumParts(); ++p)
            {
                auto* part = song->getPart (p);

                // Both indices must match exactly; a negative variation is no wildcard here,
                // unlike in findSongPartsUsing.
                if (part->rackspaceIndex == fromRackspace && part->variationIndex == fromVariation)
                {
                    part->clearSnapshot (true);
                    part->setRackspaceAndVariation (toRackspace, toVariation, true);
                }
            }

            broadcast (NotificationNames::songPartChanged);
            markGigChanged();
        }
    }
}

void SetlistCollection::removeAllProgramChanges (Setlist* setlist, bool allSetlists)
{
    const ModelLock lock (*this);

    // allSetlists takes precedence, so the setlist argument is ignored then and may be null.
    if (allSetlists)
    {
        for (auto* s : setlists)
            s->clearProgramChanges();
    }
    else if (setlist != nullptr)
    {
        setlist->clearProgramChanges();
    }

    markGigChanged();
    broadcast (NotificationNames::setlistChanged);
}

void SetlistCollection::syncProgramChangesWithAllSongs()
{
    // From 200 songs on a window shows the progress; the lock is taken per setlist, so
    // that the message loop the window runs between setlists never waits for it.
    std::unique_ptr<SetlistProgressWindow> progress;
    int numSetlists = 0;

    {
        const ModelLock lock (*this);
        numSetlists = setlists.size();

        if (getAllSongsList()->getNumSongs() >= 200 && numSetlists > 1)
            progress = std::make_unique<SetlistProgressWindow> ("Applying changes - please wait...");
    }

    for (int i = 1;; ++i)
    {
        {
            const ModelLock lock (*this);
            // The size is read again under the lock on each round, because setlists may be added
            // or removed while the progress window runs the message loop.
            if (i >= setlists.size())
                break;

            auto* all = getAllSongsList();
            auto* s = setlists[i];
            s->clearProgramChanges();

            for (int j = 0; j < all->getNumSongs(); ++j)
            {
                // The assignment map is keyed by song position, which differs between setlists. If
                // song 7 of "All Songs" is song 2 here and its part 1 has the value 261, this
                // setlist gets program 5, bank 1 for song 2, part 1.
                const int t = s->indexOfSong (all->getSong (j));
                if (t < 0)
                    continue;

                if (auto it = all->getPartAssignmentMap().find (j); it != all->getPartAssignmentMap().end())
                    for (auto& e : it->second)
                        s->setProgramChange (t, e.first, Setlist::programOf (e.second), Setlist::bankOf (e.second), true);
            }
        }

        // Each setlist but "All Songs" counts as an equal share, so five setlists advance by 1/4
        // each. The window exists only with more than one setlist, so the divisor is at least 1.
        if (progress != nullptr)
            progress->advance ({}, 1.0 / (numSetlists - 1), 10);
    }

    markGigChanged();
    broadcast (NotificationNames::setlistChanged);
}
