/*
 * Registers handlers through which a script asks about setlists, songs and parts and changes them.
 * A handler takes its arguments off the engine, calls requireSetlistMode if it needs that mode,
 * and then goes one of three ways. Questions run a small function inside read, which returns a
 * fallback when no collection exists. Moves act on the collection, setlist or song directly,
 * except SetSongPart, which posts the selection to the message thread. Edits check their input
 * first and then pass postToSong a change, which ends in changed so that the gig is marked and
 * others are told.
 */
#include "scriptsystem/SystemFunctionFamilies.h"
#include "script/vm/KVScriptSystemFunctionRuntimeException.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "engine/EngineContext.h"
#include "scriptsystem/ScriptTargets.h"
#include "setlist/SetlistCollection.h"
#include "setlist/SongPart.h"

/*
    Setlists, songs and song parts: reading them, stepping through them and renaming.
    Outside setlist mode (all but four of the functions) they stop the script.

    Reads take the setlist lock for their moment; selections run on the script's thread
    through the setlist's own operations, which take it themselves. Renames and attribute
    changes are posted to the message thread with the song's uid and the part's index,
    and find the song again there: a song deleted meanwhile is left alone.
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;

    /** The setlists of the calling script's engine context, or null. */
    SetlistCollection* collection (RuntimeEngine& e)
    {
        auto* context = ScriptTargets::contextOf (e);
        return context != nullptr ? SetlistCollection::of (*context) : nullptr;
    }

    bool inSetlistMode (RuntimeEngine& e)
    {
        auto* context = ScriptTargets::contextOf (e);
        return context != nullptr && context->isSetlistMode();
    }

    // Handlers call this after taking their arguments and before pushing a result. It throws
    // through its helper, so the rest of the handler can rely on the mode.
    void requireSetlistMode (RuntimeEngine& e)
    {
        if (! inSetlistMode (e))
            throwSystemFunctionRuntimeException ("You must be in setlist mode for song operations");
    }

    /** Runs the read under the setlist lock; the fallback without setlists. */
    template <typename Result, typename Read>
    Result read (RuntimeEngine& e, Result fallback, Read&& readFunction)
    {
        auto* c = collection (e);

        if (c == nullptr)
            return fallback;

        const SetlistCollection::ModelLock lock (*c);
        return readFunction (*c);
    }

    Setlist* currentSetlist (SetlistCollection& c)
    {
        return c.getCurrentSetlist();
    }

    // Index 0 up to the number of songs less one is accepted: with three songs, 0 to 2 give a song
    // and -1 or 3 give null. The callers run it inside read, so count and song come from the same
    // state.
    Song* songAt (SetlistCollection& c, int index)
    {
        auto* setlist = currentSetlist (c);
        return setlist != nullptr && juce::isPositiveAndBelow (index, setlist->getNumSongs()) ? setlist->getSong (index) : nullptr;
    }

    Song* currentSong (SetlistCollection& c)
    {
        auto* setlist = currentSetlist (c);
        return setlist != nullptr ? setlist->getCurrentSong() : nullptr;
    }

    /** Runs the change on the message thread with the song of that uid, if it still exists. */
    void postToSong (const Song& song, std::function<void (Song&)> change)
    {
        // Only the uid and a weak reference to the collection travel with the change, not the
        // song's address. The weak reference turns null if the collection is deleted before the
        // message thread gets here.
        juce::MessageManager::callAsync ([uid = song.getUid(), change = std::move (change),
                                          setlists = juce::WeakReference<SetlistCollection> (song.getCollection())]
        {
            auto* c = setlists.get();
            auto* all = c != nullptr ? c->getAllSongsList() : nullptr;

            // The search goes to the list from getAllSongsList, not to the current setlist, so a
            // switch of setlist in between does not matter. Without a match the change is not
            // called.
            if (auto* live = all != nullptr ? all->findSongByUid (uid) : nullptr)
                change (*live);
        });
    }

    // Answers true when there is no context or the option is not set, so leaving the song has to
    // be switched on. Both callers use the answer negated.
    bool partSwitchingOnly (RuntimeEngine& e)
    {
        auto* context = ScriptTargets::contextOf (e);
        return context == nullptr || context->getOptions().getBoolValue (OptionKeys::songPartSwitchingOnly, true);
    }

    /** Marks the gig changed and sends the notification, once a posted change was made. */
    void changed (const Song& song, const char* notification)
    {
        if (auto* c = song.getCollection())
        {
            c->markGigChanged();
            c->broadcast (notification);
        }
    }

    void moveDown (RuntimeEngine& e)
    {
        requireSetlistMode (e);

        // What happens at the last part is left to nextSongPart, which is told whether part-only
        // switching is off. moveUp makes that decision itself.
        if (auto* c = collection (e))
            if (auto* setlist = currentSetlist (*c))
                setlist->nextSongPart (! partSwitchingOnly (e));
    }

    void moveUp (RuntimeEngine& e)
    {
        requireSetlistMode (e);
        auto* c = collection (e);
        auto* setlist = c != nullptr ? currentSetlist (*c) : nullptr;
        auto* song = setlist != nullptr ? setlist->getCurrentSong() : nullptr;

        // A song can only come from a setlist, so this test also covers a null setlist for the
        // lines below.
        if (song == nullptr)
            return;

        // Within a song this steps back one part, such as from 2 to 1. At the first part it goes
        // to part 0 of the previous song, not its last part, and only if part-only switching is
        // off. At the first part of the first song nothing happens.
        if (song->getCurrentPartIndex() > 0)
            song->selectPart (song->getCurrentPartIndex() - 1);
        else if (! partSwitchingOnly (e) && setlist->getCurrentSongIndex() > 0)
            setlist->selectSong (setlist->getCurrentSongIndex() - 1, 0);
    }

    juce::String unknown()   { return "(Unknown)"; }
}

// The local songGetter and partTimeSignature build handlers that hold copies of what they were
// given, so the table's entries stay valid after this method returns.
void SystemFunctionFamilies::addSongFunctions (Table& t)
{
    //==============================================================================
    // Changes

    t[{ G::songs, "SetSongInformation" }] = [] (RuntimeEngine& e)
    {
        // The order of these calls is the reverse of the argument order: the song index went in
        // first and comes out last. All eight are taken before any check below can throw.
        const auto denominator = e.popInt();
        const auto numerator = e.popInt();
        const auto scale = e.popString().trim().toLowerCase();
        const auto key = e.popInt();
        const auto bpm = e.popDouble();
        const auto artist = e.popString().trim();
        const auto name = e.popString().trim();
        const auto songIndex = e.popInt();

        requireSetlistMode (e);

        if (name.isEmpty())
            throwSystemFunctionRuntimeException ("Song name cannot be empty");

        // Values that mean no change become -1 or 0 here and are skipped in the posted change. A
        // key is taken as a note number and reduced to its place in the octave: 61 gives 1, 200 is
        // first cut to 127 and gives 7, and a negative key gives -1.
        const int newKey = key >= 0 ? juce::jmin (key, 127) % 12 : -1;
        // A NaN fails the comparison and so counts as no change, like 0. Positive tempos are
        // pulled into range: 10 becomes 20 and 700 becomes 640.
        const float newBpm = bpm > 0.0 ? (float) juce::jlimit (20.0, 640.0, bpm) : 0.0f;
        const int minor = scale == "minor" ? 1 : scale == "major" ? 0 : -1;
        const int newNumerator = numerator > 0 ? juce::jmin (numerator, 32) : 0;
        const int newDenominator = denominator == 1 || denominator == 2 || denominator == 4 || denominator == 8 || denominator == 16 ? denominator : 0;

        if (auto* song = read<Song*> (e, nullptr, [songIndex] (SetlistCollection& c) { return songAt (c, songIndex); }))
            postToSong (*song, [=] (Song& s)
            {
                // The name is set in any case, as it was checked above; the other fields change
                // only for a usable value. One call of changed at the end covers them all, so it
                // is sent for the finished song.
                s.setName (name);

                if (artist.isNotEmpty())   s.artist = artist;
                if (newBpm > 0.0f)         s.bpm = newBpm;
                if (newKey >= 0)           s.rootNote = newKey;
                if (minor >= 0)            s.usesMinorKey = minor == 1;
                if (newNumerator > 0)      s.sigNum = newNumerator;
                if (newDenominator > 0)    s.sigDen = newDenominator;

                changed (s, NotificationNames::songChanged);
            });
    };

    t[{ G::songs, "SetSongName" }] = [] (RuntimeEngine& e)
    {
        const auto name = e.popString();
        const auto songIndex = e.popInt();
        requireSetlistMode (e);

        // The trimming serves the test alone: the name is passed on as given, with its outer
        // blanks, while SetSongInformation passes on the trimmed one.
        if (name.trim().isEmpty())
            throwSystemFunctionRuntimeException ("Song name cannot be empty");

        if (auto* song = read<Song*> (e, nullptr, [songIndex] (SetlistCollection& c) { return songAt (c, songIndex); }))
            postToSong (*song, [name] (Song& s)
            {
                s.setName (name);
                changed (s, NotificationNames::songChanged);
            });
    };

    // The rename is a change of the gig like any other: it is marked, so closing the
    // gig asks to save it.
    t[{ G::songs, "SetSongPartName" }] = [] (RuntimeEngine& e)
    {
        const auto name = e.popString();
        const auto partIndex = e.popInt();
        const auto songIndex = e.popInt();
        requireSetlistMode (e);

        if (name.trim().isEmpty())
            throwSystemFunctionRuntimeException ("Song part name cannot be empty");

        auto* song = read<Song*> (e, nullptr, [songIndex] (SetlistCollection& c) { return songAt (c, songIndex); });

        // The part index is checked here and looked up again on the message thread, since parts
        // may have been removed by then. It names a position, so the part renamed is the one at
        // that index at that time.
        if (song != nullptr && juce::isPositiveAndBelow (partIndex, song->getNumParts()))
            postToSong (*song, [name, partIndex] (Song& s)
            {
                if (auto* part = s.getPart (partIndex))
                {
                    part->setName (name);
                    changed (s, NotificationNames::songPartChanged);
                }
            });
    };

    t[{ G::songs, "SetArtistName" }] = [] (RuntimeEngine& e)
    {
        const auto name = e.popString();
        const auto songIndex = e.popInt();
        requireSetlistMode (e);

        // There is no test for an empty name, so one clears the artist, whereas SetSongInformation
        // leaves the artist alone then.
        if (auto* song = read<Song*> (e, nullptr, [songIndex] (SetlistCollection& c) { return songAt (c, songIndex); }))
            postToSong (*song, [name] (Song& s)
            {
                s.artist = name;
                changed (s, NotificationNames::songChanged);
            });
    };

    //==============================================================================
    // Moving through the setlist

    t[{ G::songs, "SongMoveDown" }] = [] (RuntimeEngine& e) { moveDown (e); };
    t[{ G::songs, "SongNextPart" }] = [] (RuntimeEngine& e) { moveDown (e); };
    t[{ G::songs, "SongMoveUp" }] = [] (RuntimeEngine& e) { moveUp (e); };
    t[{ G::songs, "SongPrevPart" }] = [] (RuntimeEngine& e) { moveUp (e); };

    t[{ G::songs, "NextSong" }] = [] (RuntimeEngine& e)
    {
        requireSetlistMode (e);

        // Goes to part 0 of the next song and does not ask partSwitchingOnly. At the last song
        // nothing is selected: with three songs, index 1 moves to 2 and index 2 stays.
        if (auto* c = collection (e))
            if (auto* setlist = currentSetlist (*c); setlist != nullptr && setlist->getNumSongs() >= 2
                                                      && setlist->getCurrentSongIndex() < setlist->getNumSongs() - 1)
                setlist->selectSong (setlist->getCurrentSongIndex() + 1, 0);
    };

    t[{ G::songs, "PrevSong" }] = [] (RuntimeEngine& e)
    {
        requireSetlistMode (e);

        if (auto* c = collection (e))
            if (auto* setlist = currentSetlist (*c); setlist != nullptr && setlist->getCurrentSongIndex() > 0)
                setlist->selectSong (setlist->getCurrentSongIndex() - 1, 0);
    };

    t[{ G::songs, "SetSongPart" }] = [] (RuntimeEngine& e)
    {
        const auto index = e.popInt();
        requireSetlistMode (e);

        auto* setlists = collection (e);

        // The index is checked inside the lambda, because it applies to the song that is current
        // when the message thread runs it. A script that asks for the current part straight
        // afterwards may still get the old one.
        if (setlists != nullptr && setlists->getCurrentSetlist() != nullptr)
            juce::MessageManager::callAsync ([index, weak = juce::WeakReference<SetlistCollection> (setlists)]
            {
                auto* c = weak.get();
                auto* song = c != nullptr ? currentSong (*c) : nullptr;

                if (song != nullptr && juce::isPositiveAndBelow (index, song->getNumParts()))
                    song->selectPart (index);
            });
    };

    t[{ G::songs, "SwitchToSongByIndex" }] = [] (RuntimeEngine& e)
    {
        const auto part = e.popInt();
        const auto songIndex = e.popInt();
        requireSetlistMode (e);

        auto* c = collection (e);
        auto* setlist = c != nullptr ? currentSetlist (*c) : nullptr;
        // Neither index is checked here; the answer of selectSong decides. The script gets 0 for a
        // refused selection as well as for a missing setlist.
        e.pushInt (setlist != nullptr && setlist->selectSong (songIndex, part) ? 1 : 0);
    };

    //==============================================================================
    // Setlists

    t[{ G::songs, "InSetlistMode" }] = [] (RuntimeEngine& e)
    {
        e.pushInt (inSetlistMode (e) ? 1 : 0);
    };

    t[{ G::songs, "SwitchToSetlistByIndex" }] = [] (RuntimeEngine& e)
    {
        const auto index = e.popInt();
        requireSetlistMode (e);

        if (auto* c = collection (e))
            c->selectSetlist (index);
    };

    t[{ G::songs, "SwitchToSetlistByName" }] = [] (RuntimeEngine& e)
    {
        const auto name = e.popString();
        requireSetlistMode (e);

        // The search gives back an index rather than a setlist, so the selection can wait until
        // read has released its lock. Case is ignored and the first of several equal names wins.
        const auto index = read<int> (e, -1, [&name] (SetlistCollection& c)
        {
            for (int i = 0; i < c.getNumSetlists(); ++i)
                if (c.getSetlist (i) != nullptr && c.getSetlist (i)->getName().equalsIgnoreCase (name))
                    return i;

            return -1;
        });

        // An index of 0 or more can only come from a collection, as read returns -1 without one.
        if (index >= 0)
            collection (e)->selectSetlist (index);
    };

    t[{ G::songs, "GetCurrentSetlistIndex" }] = [] (RuntimeEngine& e)
    {
        // Outside setlist mode this answers -1 instead of stopping the script, the same answer as
        // without a collection.
        e.pushInt (inSetlistMode (e) ? read<int> (e, -1, [] (SetlistCollection& c) { return c.getCurrentSetlistIndex(); }) : -1);
    };

    t[{ G::songs, "GetSetlistCount" }] = [] (RuntimeEngine& e)
    {
        e.pushInt (read<int> (e, 0, [] (SetlistCollection& c) { return c.getNumSetlists(); }));
    };

    t[{ G::songs, "GetSetlistName" }] = [] (RuntimeEngine& e)
    {
        const auto index = e.popInt();
        e.pushString (read<juce::String> (e, {}, [index] (SetlistCollection& c)
        {
            auto* setlist = juce::isPositiveAndBelow (index, c.getNumSetlists()) ? c.getSetlist (index) : nullptr;
            return setlist != nullptr ? setlist->getName() : juce::String();
        }));
    };

    t[{ G::songs, "GetCurrentSetlistName" }] = [] (RuntimeEngine& e)
    {
        requireSetlistMode (e);
        e.pushString (read<juce::String> (e, unknown(), [] (SetlistCollection& c)
        {
            auto* setlist = currentSetlist (c);
            return setlist != nullptr ? setlist->getName() : unknown();
        }));
    };

    //==============================================================================
    // Songs of the current setlist

    auto songGetter = [] (auto fallback, auto readSong)
    {
        // The type of the fallback picks the type of the result, so it must fit what readSong
        // returns. The fallback is used for a bad index or a missing setlist, not for a field that
        // is empty.
        return [fallback, readSong] (RuntimeEngine& e)
        {
            const auto index = e.popInt();
            requireSetlistMode (e);
            const auto value = read<decltype (fallback)> (e, fallback, [&] (SetlistCollection& c)
            {
                auto* song = songAt (c, index);
                return song != nullptr ? readSong (*song) : fallback;
            });

            // Only the branch for the fallback's type is compiled. A float fallback matches
            // neither test and would end up in pushInt, so the tempo getter needs its 0.0, a
            // double.
            if constexpr (std::is_same_v<decltype (fallback), juce::String>)
                e.pushString (value);
            else if constexpr (std::is_same_v<decltype (fallback), double>)
                e.pushDouble (value);
            else
                e.pushInt (value);
        };
    };

    t[{ G::songs, "GetSongName" }]          = songGetter (juce::String(), [] (const Song& s) { return s.getName(); });
    t[{ G::songs, "GetChordProFileName" }]  = songGetter (juce::String(), [] (const Song& s) { return s.lyricsFile; });
    t[{ G::songs, "GetSongArtistName" }]    = songGetter (unknown(), [] (const Song& s) { return s.artist; });
    t[{ G::songs, "GetSongTranspose" }]     = songGetter (0, [] (const Song& s) { return s.transpose; });
    t[{ G::songs, "GetSongTimeSigNumerator" }]   = songGetter (0, [] (const Song& s) { return s.sigNum; });
    t[{ G::songs, "GetSongTimeSigDenominator" }] = songGetter (0, [] (const Song& s) { return s.sigDen; });
    t[{ G::songs, "GetSongBPM" }]           = songGetter (0.0, [] (const Song& s) { return (double) s.bpm; });
    t[{ G::songs, "GetSongKeySignature" }]  = songGetter (unknown(), [] (const Song& s)
    {
        return Song::getKeyName (s.rootNote) + (s.usesMinorKey ? " Minor" : " Major");
    });

    auto partTimeSignature = [] (bool numerator)
    {
        return [numerator] (RuntimeEngine& e)
        {
            const auto partIndex = e.popInt();
            const auto songIndex = e.popInt();
            requireSetlistMode (e);
            e.pushInt (read<int> (e, 0, [&] (SetlistCollection& c)
            {
                auto* song = songAt (c, songIndex);
                auto* part = song != nullptr && juce::isPositiveAndBelow (partIndex, song->getNumParts()) ? song->getPart (partIndex) : nullptr;
                // The null test comes first, so no field is read without a part. A bad song index,
                // a bad part index and a missing setlist all give 0.
                return part == nullptr ? 0 : numerator ? part->sigNum : part->sigDen;
            }));
        };
    };

    t[{ G::songs, "GetSongPartTimeSigNumerator" }] = partTimeSignature (true);
    t[{ G::songs, "GetSongPartTimeSigDenominator" }] = partTimeSignature (false);

    t[{ G::songs, "GetSongCount" }] = [] (RuntimeEngine& e)
    {
        requireSetlistMode (e);
        e.pushInt (read<int> (e, 0, [] (SetlistCollection& c) { auto* s = currentSetlist (c); return s != nullptr ? s->getNumSongs() : 0; }));
    };

    t[{ G::songs, "GetCurrentSongIndex" }] = [] (RuntimeEngine& e)
    {
        requireSetlistMode (e);
        e.pushInt (read<int> (e, -1, [] (SetlistCollection& c) { auto* s = currentSetlist (c); return s != nullptr ? s->getCurrentSongIndex() : -1; }));
    };

    t[{ G::songs, "GetSongIndex" }] = [] (RuntimeEngine& e)
    {
        const auto name = e.popString();
        requireSetlistMode (e);
        e.pushInt (read<int> (e, -1, [&name] (SetlistCollection& c)
        {
            auto* setlist = currentSetlist (c);
            auto* song = setlist != nullptr ? setlist->findSongByName (name) : nullptr;
            return song != nullptr ? setlist->indexOfSong (song) : -1;
        }));
    };

    //==============================================================================
    // Parts of the current song

    t[{ G::songs, "GetSongPartCount" }] = [] (RuntimeEngine& e)
    {
        requireSetlistMode (e);
        e.pushInt (read<int> (e, 0, [] (SetlistCollection& c) { auto* s = currentSong (c); return s != nullptr ? s->getNumParts() : 0; }));
    };

    t[{ G::songs, "GetCurrentSongPart" }] = [] (RuntimeEngine& e)
    {
        requireSetlistMode (e);
        e.pushInt (read<int> (e, -1, [] (SetlistCollection& c) { auto* s = currentSong (c); return s != nullptr ? s->getCurrentPartIndex() : -1; }));
    };

    t[{ G::songs, "GetSongPartName" }] = [] (RuntimeEngine& e)
    {
        const auto index = e.popInt();
        requireSetlistMode (e);
        e.pushString (read<juce::String> (e, {}, [index] (SetlistCollection& c)
        {
            auto* song = currentSong (c);
            // The index counts parts of the current song, with the same kind of bounds as songAt.
            // A bad index gives an empty string, where GetCurrentSongPartName gives (Unknown) for
            // a missing part.
            auto* part = song != nullptr && juce::isPositiveAndBelow (index, song->getNumParts()) ? song->getPart (index) : nullptr;
            return part != nullptr ? part->getName() : juce::String();
        }));
    };

    t[{ G::songs, "GetCurrentSongName" }] = [] (RuntimeEngine& e)
    {
        requireSetlistMode (e);
        e.pushString (read<juce::String> (e, unknown(), [] (SetlistCollection& c)
        {
            auto* song = currentSong (c);
            return song != nullptr ? song->getName() : unknown();
        }));
    };

    t[{ G::songs, "GetCurrentSongPartName" }] = [] (RuntimeEngine& e)
    {
        requireSetlistMode (e);
        e.pushString (read<juce::String> (e, unknown(), [] (SetlistCollection& c)
        {
            auto* song = currentSong (c);
            auto* part = song != nullptr ? song->getCurrentSongPart() : nullptr;
            return part != nullptr ? part->getName() : unknown();
        }));
    };
}
