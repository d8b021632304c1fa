#pragma once

#include "engine/GigSetlists.h"
#include "setlist/Setlist.h"
#include "setlist/Song.h"

#include <atomic>

class EngineContext;

/**
    The gig's setlists: entry 0 is always "All Songs", which owns every song. It is the
    "SETLISTS" element of the gig file ("activeSetlist", the songs of "All Songs" with
    their own program changes as "partPC", then one "SETLIST" per other setlist), and in
    setlist mode it turns program changes into songs and parts.

    Threads and the setlist lock: the message thread edits songs and setlists; program
    changes select songs on MIDI input threads (and the script thread). Both hold the
    setlist lock for the whole edit or selection, taken through ModelLock, which takes
    the MIDI-callback lock first: so the order is always MIDI-callback lock -> setlist
    lock -> switch lock (only tried), and a part's message to "Local KV Port", which
    re-enters the MIDI road on the same thread, finds both locks already its own. The
    lock is never held while a dialog runs or the message loop is pumped.
*/
class SetlistCollection : public GigSetlists
{
public:
    /** The collection reaches the gig, the options, the bus and the MIDI-callback lock
        through the context; its songs and setlists reach them through it. */
    SetlistCollection (EngineContext& context, const juce::String& songTypeName, const juce::String& setlistTypeName);
    ~SetlistCollection() override;

    /** The collection attached to the context's gig, or null (none attached, or setlists
        of another kind). */
    static SetlistCollection* of (const EngineContext& context);

    /** The engine context the collection was built with. */
    EngineContext& getContext() const noexcept       { return context; }

    /** Holds the MIDI-callback lock (when a device manager exists) and then the
        setlist lock. */
    class ModelLock
    {
    public:
        explicit ModelLock (const SetlistCollection& collection);
        ~ModelLock();
    private:
        juce::CriticalSection* midiLock = nullptr;
        const juce::CriticalSection& setlistLock;
        JUCE_DECLARE_NON_COPYABLE (ModelLock)
    };

    int getNumSetlists() const noexcept              { return setlists.size(); }
    Setlist* getSetlist (int index) const noexcept   { return setlists[index]; }
    int getCurrentSetlistIndex() const noexcept      { return currentSetlist; }
    Setlist* getCurrentSetlist() const noexcept      { return setlists[currentSetlist]; }
    Setlist* getAllSongsList() const noexcept        { return setlists[0]; }
    Song* getCurrentSong() const noexcept;
    Setlist* findSetlistByName (const juce::String& name) const;

    std::unique_ptr<juce::XmlElement> createXml() const override;
    void restoreFromXml (const juce::XmlElement& element) override;
    void reset() override;
    void rackspaceDeleted (int deletedIndex, int newCurrentRackspace, int newCurrentVariation) override;
    void rackspaceMoved (int from, int to) override;
    void variationDeleted (int rackspaceIndex, int deletedVariation, int newCurrentVariation) override;
    bool getCurrentSetlistSongs (std::vector<std::vector<int>>& songs, int& currentPosition) const override;

    /** Like restoreFromXml, with the result of the final setlist selection. */
    bool restoreSetlistsFromXml (const juce::XmlElement& element);

    bool selectSetlist (int index);
    Setlist* addSetlist (const juce::String& name);
    Setlist* duplicateSetlist (Setlist* source, const juce::String& name);
    /** Removes and deletes a setlist other than "All Songs". */
    bool removeSetlist (int index);

    /** The setlists as a chooser lists them: "All Songs" (id 1) first, then the others
        (id = index + 1) in code-point order of their names (equal names in collection
        order) or in collection order; setlists without a name are left out. */
    std::vector<std::pair<juce::String, int>> getChooserEntries (bool sortByName) const;

    juce::String makeUniqueSongName (const juce::String& name) const;
    juce::String makeUniqueSetlistName (const juce::String& name) const;

    /** A raw program number (0..127) received in setlist mode, with the gig's current
        bank: the current setlist's assignment, else the song program + 128 x bank when
        that song has no assignment of its own. False when unused, while the gig loads,
        and when the program change comes back on the same thread from the part it
        selects (a part sending to "Local KV Port"). */
    bool handleProgramChange (int program);
    bool findSongPartForProgramChange (int program, int bank, int& songIndex, int& partIndex) const;

    bool findSongPartsUsing (int rackspaceIndex, int variationIndex, int& songCount, juce::String& firstSongName) const;
    void resetSongPartsToVariation (int rackspaceIndex, int variationIndex);
    void replaceRackspaceInSongParts (int fromRackspace, int fromVariation, int toRackspace, int toVariation);

    /** Copies the "All Songs" assignments into every other setlist. */
    void syncProgramChangesWithAllSongs();
    /** Clears the assignments of one setlist, or of all (allSetlists). */
    void removeAllProgramChanges (Setlist* setlist, bool allSetlists);

    /** True while the setlists are rebuilt from a file or songs are imported: selections
        only store their indices and nothing is broadcast. */
    bool isLoading() const noexcept           { return loading.load(); }
    void setLoading (bool shouldBeLoading)    { loading = shouldBeLoading; }

    /** A part whose switch was refused while another ran; it is activated once that
        switch has ended unless another selection came first. With onlyReplacing set,
        the pending part changes only when it is that part (a part going away). */
    void setPendingActivation (SongPart* part, SongPart* onlyReplacing);
    bool hasPendingActivation() const noexcept   { return pending.load() != nullptr; }
    /** Activates the pending part when no switch runs (called by the retry timer). */
    void retryPendingActivation();

    /** Tells the OSC remote client of a newly selected part ("/SelectSongPart"): the
        OSC layer sets the sender; null: nothing is sent. */
    void setPartSelectedSender (std::function<void (int partIndex)> sender);
    void announcePartSelected (int partIndex) const;

    /** Marks the gig document changed (nothing without a gig). */
    void markGigChanged() const;
    /** Sends a named message on the context's bus (any thread). */
    void broadcast (const char* notification) const;

    const juce::CriticalSection& getSetlistLock() const noexcept   { return setlistLock; }

private:
    EngineContext& context;
    juce::String songTypeName, setlistTypeName;
    juce::OwnedArray<Setlist> setlists;
    int currentSetlist = 0;
    std::atomic<bool> loading { false };
    juce::CriticalSection setlistLock;
    std::atomic<SongPart*> pending { nullptr };

    std::function<void (int)> partSelectedSender;
    struct RetryTimer;
    std::unique_ptr<RetryTimer> retryTimer;

    void clearSetlists();
    template <typename Fn> void forEachPart (Fn&& fn) const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SetlistCollection)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetlistCollection)
};
