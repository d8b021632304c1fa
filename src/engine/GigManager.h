#pragma once

#include "engine/PluginInstanceCache.h"
#include "engine/ProgramChangeMap.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <vector>
#include <memory>

namespace ableton { class Link; }

class BackgroundRackspace;
class BeatCallbackThread;
class DeviceChannelFollower;
class EngineContext;
class GigLoadProgress;
class GlobalRackspace;
class KVScriptManager;
class RackSpace;
class RackSpacePreset;
class ScriptLogger;

/**
    The gig document: the rackspace list, the current rackspace, the program-change
    assignments of rackspaces and variations, the global play head with its Ableton
    Link session, tempo, time signature, transport and transpose, the plug-in factory
    with its instance cache, and the background and global rackspaces.

    It is the one place that switches rackspaces and variations (switchToRackspace),
    from any thread: the switch only tries the switch lock, so a request never blocks
    the asking thread. A request made while another switch runs is kept (a newer one
    replaces it) and carried out by the thread that ends the running switch, so the
    last switch asked for is the one that stays.

    Threads: message thread, except where a member says otherwise. The rackspace list
    is guarded by its own lock, taken around each single read or write and never held
    across a call into a rackspace. The program-change numbering (ProgramChangeMap)
    and the plug-in instance cache (PluginInstanceCache) have locks of their own, held
    only inside their calls (never across a switch), so MIDI threads read the
    numbering safely while the message thread edits it.
*/
class GigManager : public juce::FileBasedDocument,
                   public juce::ChangeListener
{
public:
    explicit GigManager (EngineContext& context);
    ~GigManager() override;

    /** What the engine reaches of the application (handed over by whoever builds it). */
    EngineContext& getContext() const noexcept   { return context; }

private:
    EngineContext& context;   // first: the members below use it while they are built

public:

    //==============================================================================
    /**
        The one play head of the process: every rackspace graph hands it to its blocks,
        so every plug-in, the metronome and the scripts see one tempo, one time
        signature and one musical position. It owns the process's Ableton Link session.

        Once per device callback the background rackspace's graph (the first player of
        the callback) advances it by the block's sample count, before any other graph
        runs. The position runs free from the sample count, follows MIDI clock with a
        bounded drift correction, or follows the Link session's timeline. With Link and
        other peers, a start waits for the session's next bar boundary. On every new
        beat the gig manager's beat handler is called on the audio thread.

        Units: positions in quarter notes, beats in units of the signature's
        denominator (a quarter note holds denominator / 4 beats); Link times in
        microseconds, Link beats in quarter notes.

        Threads: advance and getPosition on the audio thread (getPosition also
        anywhere else: every field is an atomic). Tempo, signature and transport are
        stored by the gig manager after it passed the audio-callback lock, so a change
        never lands inside a callback that was running. Link's callbacks only call the
        gig manager's setters or note a message for the message thread.
    */
    class RackSpacePlayHead : public juce::AudioPlayHead,
                              private juce::AsyncUpdater
    {
    public:
        explicit RackSpacePlayHead (GigManager& owner);
        ~RackSpacePlayHead() override;

        /** The position every block reads. */
        juce::Optional<PositionInfo> getPosition() const override;

        /** Moves the position on by a block and reports a new beat (audio thread). */
        void advance (int numSamples) noexcept;

        /** advance as a piece-start step of the callback hub (the object: the play head). */
        static void advanceStep (void* playHead, int numSamples) noexcept;

        /** Recomputes what follows from the tempo and the device: quarter notes per
            millisecond, the sample rate and the blocks per MIDI clock tick. Nothing
            changes without a device. */
        void updateTempoDerivedValues();

        /** The start of the transport (call after passing the audio-callback lock):
            the position starts again; without Link the next block resets it and the
            block after it reports bar 1 beat 1; with Link the start waits. */
        void startTransport();

        /** The stop of the transport (call after passing the audio-callback lock). */
        void stopTransport();

        /** One received MIDI clock tick (the caller holds the audio-callback lock);
            counted only while the active rackspace follows MIDI clock. */
        void midiClockTick() noexcept;

        /** The MIDI clock ticks counted since the transport was last reset. */
        juce::uint64 getMidiClockTicks() const noexcept   { return midiClockTicks.load (std::memory_order_relaxed); }

        //==============================================================================
        double getBpm() const noexcept                 { return bpm.load(); }
        int getTimeSigNumerator() const noexcept       { return timeSigNumerator.load(); }
        int getTimeSigDenominator() const noexcept     { return timeSigDenominator.load(); }
        bool isPlaying() const noexcept                { return playing.load(); }
        bool isStartPending() const noexcept           { return startPending.load(); }
        double getPpqPosition() const noexcept         { return ppqPosition.load(); }
        int getBarNumber() const noexcept              { return barNumber.load(); }
        int getBeatInBar() const noexcept              { return beatInBar.load(); }
        double getSampleRate() const noexcept          { return sampleRate.load(); }
        int getBlocksPerClockTick() const noexcept     { return blocksPerClockTick.load(); }
        bool isClockSyncLost() const noexcept          { return clockSyncLost.load(); }
        juce::uint64 getLinkPeerCount() const noexcept { return linkPeerCount.load(); }

        /** Samples played since the transport started. */
        juce::int64 getSamplePosition() const noexcept { return timeInSamples.load(); }

        /** The number of advance calls: a heartbeat of the audio thread. */
        juce::uint64 getAdvanceCount() const noexcept  { return advanceCount.load(); }

        /** The Link session of the process (switch it on and off with setLinkEnabled). */
        ableton::Link& getLink() noexcept              { return *link; }

        /** Switches the Link session on or off; the audio thread reads the state from a
            flag of the play head's own instead of asking Link in every block. */
        void setLinkEnabled (bool on);

        /** Tempo and signature in effect (store after passing the audio-callback lock). */
        std::atomic<double> bpm { 120.0 };
        std::atomic<int> timeSigNumerator { 4 }, timeSigDenominator { 4 };

    private:
        // What the audio thread reads in every block, beside the tempo and signature
        // above: the step's state (advance) and what the plug-ins ask for (getPosition),
        // so that a block reaches the play head in a line or two.
        std::atomic<double> ppqPosition { 0.0 }, ppqPositionOfLastBarStart { 0.0 }, timeInSeconds { 0.0 };
        std::atomic<juce::int64> timeInSamples { 0 };
        std::atomic<juce::uint64> advanceCount { 0 };
        std::atomic<bool> playing { false }, startPending { false }, positionInitialised { false };
        std::atomic<bool> linkEnabled { false };   // Link's own state, as setLinkEnabled left it

    public:

        /** The active rackspace follows MIDI clock (never while Link is enabled). */
        std::atomic<bool> midiClockSync { false };

        /** The largest drift MIDI clock following corrects, in quarter notes. */
        static constexpr double maxClockDrift = 4.0;

        /** The largest correction per received clock tick: a twentieth of a tick. */
        static constexpr double maxClockCorrection = (double) (1.0f / 24.0f) * 0.05;

    private:
        void handleAsyncUpdate() override;
        void resetPosition() noexcept;
        void detectBeat (double blockBeats) noexcept;
        bool linkIsEnabled() const noexcept;
        void noteTimePropertiesChanged() noexcept;

        // The rare parts of advance, out of line: a start that waits for the Link
        // session, the session's beat, a MIDI clock tick to follow (the correction
        // for the blocks to come).
        void startWithLink (double blockQuarters) noexcept;
        double linkBeatNow() const noexcept;
        void followMidiClock (double ppq) noexcept;

        GigManager& owner;

        std::atomic<int> lastCountInStep { 0 };
        std::atomic<double> sampleRate { 44100.0 }, beatsPerMillisecond { 0.002 };
        std::atomic<int> blocksPerClockTick { 0 };
        std::atomic<juce::uint64> midiClockTicks { 0 };
        std::atomic<bool> clockSyncLost { false }, clockTickPending { false };
        int correctionBlocksLeft = 0;
        double correctionPerBlock = 0.0;
        std::atomic<int> lastBeatIndex { -1 }, barNumber { 1 }, beatInBar { 1 };
        std::atomic<juce::uint64> linkPeerCount { 0 };

        // Messages noted on the audio thread or Link's threads, sent by the message thread.
        std::atomic<int> pendingTimePropertiesMessages { 0 }, pendingAboutToStartMessages { 0 };

        // Beat counting: the signature in effect changes only at a bar start.
        int denominatorInEffect = 4, numeratorInEffect = 4;
        int beatTenthsOrigin = 0, barOriginBeat = 0;
        double quarterOrigin = 0.0;

        std::unique_ptr<ableton::Link> link;

        JUCE_DECLARE_NON_COPYABLE (RackSpacePlayHead)
    };

    RackSpacePlayHead playHead;

    /** One MIDI clock tick in quarter notes (the single-precision value of 1/24). */
    static constexpr double clockTickQuarters = (double) (1.0f / 24.0f);

    //==============================================================================
    /** True while a gig or rackspace file is read: the engine context's flag, so that the
        engine's lower parts read it without knowing the gig manager. */
    std::atomic<bool>& loadingGig;

    /** Why the last save failed (the file and the system's reason); empty after a
        successful one. Message thread. */
    const juce::String& getLastSaveError() const noexcept   { return lastSaveError; }

    /** True from the start to the end of a gig load (also while its progress display
        lets the message loop run, when the rackspaces are half built). Message thread. */
    bool isLoadInProgress() const noexcept   { return loadDepth > 0; }

    /** Runs the action now when no gig load is in progress, else once the load has
        ended (posted to the message thread, so that nothing of the load is still on
        the stack). Closing, quitting and a second start's gig wait this way, so no
        object the load uses is deleted under it. Message thread. */
    void runWhenLoadFinished (std::function<void()> action);

    /** The document version being read. */
    float readingVersion = 4.2f;

    /** The version of the gig file opened last (4.2 after a save). */
    float loadedFileVersion = 4.2f;

    //==============================================================================
    // The rackspace list

    /** A name no rackspace uses (ignoring case): the proposal when it is free (an
        empty one is "Rackspace"), else its base followed by "_1", "_2"... The
        excepted rackspace does not count as using its own name. */
    juce::String makeUniqueRackspaceName (const juce::String& proposed, const RackSpace* except = nullptr) const;

    /** Appends a new rackspace under a unique name (giving its first variation the
        next free program change when "autoAssignPC" is on) and, unless dontSwitch,
        switches to it. Returns its index. */
    int addNewRackspace (const juce::String& proposedName, bool dontSwitch);

    /** Appends a copy of a rackspace (named after it, made unique) with its own uid and
        without the source's program changes, and makes the copy current. Returns the
        copy's index; -1 when the source does not exist or a duplication is already
        running. */
    int duplicateRackspace (int index);

    /** Reads a rackspace file into a new rackspace (made current, under the file's
        name made unique; the first variation keeps the program change "autoAssignPC"
        gave it, the file's own numbers are not taken over). A file that cannot be read
        is reported in a box and its rackspace removed again: -1. Returns the new
        rackspace's index. The gig counts as loading meanwhile, and the message loop
        runs for a moment at the end. Message thread. */
    int importRackspaceFiles (const juce::String& path);

    /** The rackspace list's "Revert Rackspace to Last Saved Version": asks, then
        restores the current rackspace from this gig's own file (never another gig's),
        reporting a failure in a box. Message thread. */
    void restoreRackspaceFromGigFile();

    /** The rackspace list's "Update (save) Rackspace to Gig File": writes the current
        rackspace into this gig's file, leaving the rest of the file as it is on disk and
        the document's changed flag alone; a failure is reported in a box. Message thread. */
    void saveRackspaceIntoGigFile();

    /** Restores, from this gig's file, the rackspace the file's RACKSPACE elements name:
        by uid when the gig holds a rackspace with that uid, else by name. A file without
        such an element changes nothing. The rackspace is deactivated while it is rebuilt
        and activated again when it is current. Fails with "Not a valid Gig file" or
        "Unknown error.". Message thread. */
    juce::Result loadRackspaceFromGigFile (const juce::String& name, const juce::String& uid);

    /** Replaces the first RACKSPACE element of this gig's file that names the rackspace
        (by uid, else by name) with the rackspace as it is now, and writes the file whole
        or not at all. A gig never saved gets the "Gig not saved yet" box and ok; a file
        that does not parse is never written over. Message thread. */
    juce::Result saveRackspaceToGigFile (const juce::String& name, const juce::String& uid);

    /** Appends a rackspace made elsewhere (its name is made unique); returns its index. */
    int addRackspace (std::unique_ptr<RackSpace> rackspace);

    /** Removes a rackspace and deletes it, after waiting (with the message loop
        running, about five seconds at most) for a switch in progress; false when the
        index is invalid or the switch did not end. Deleting the current rackspace
        switches to the one now at its index, else to the new last one. */
    bool deleteRackspace (int index);

    /** Deletes every rackspace, after waiting for a switch in progress as
        deleteRackspace does; gives up (deleting nothing) when the switch does not end. */
    void deleteAllRackspaces (bool quiet);

    /** Moves a rackspace (a destination beyond the list puts it last); the current
        rackspace and the program-change assignments follow. */
    void moveRackspace (int from, int to, bool quiet);

    int getNumRackspaces() const;
    RackSpace* getRackspace (int index) const;
    int getRackspaceIndex (const RackSpace* rackspace) const;
    int getRackspaceIndexByName (const juce::String& name) const;
    RackSpace* getRackspaceByUid (const juce::String& uid) const;

    /** The current rackspace (none while no rackspace is current); with createIfNone
        an empty list gets a new rackspace, which becomes current. Any thread. */
    RackSpace* getCurrentRackspace (bool createIfNone = false);
    void setCurrentRackspaceIndex (int index)   { currentRackspace = index; }
    int getCurrentRackspaceIndex() const noexcept   { return currentRackspace.load(); }

    /** The current rackspace's variation, -1 without a current rackspace. */
    int getCurrentVariationIndex();

    /** The rackspace block edits act on: the global rackspace while it is selected in
        the rackspace pane, else the current one. */
    RackSpace* getEditedRackspace();
    bool globalRackspaceSelected = false;

    GlobalRackspace* getGlobalRackspace() const noexcept   { return globalRackspace.get(); }
    void setGlobalRackspace (std::unique_ptr<GlobalRackspace> newGlobalRackspace);
    void deleteGlobalRackspace();

    BackgroundRackspace* getBackgroundRackspace() const noexcept   { return backgroundRackspace.get(); }

    /** Calls fn for each rackspace that plays: the current one (when there is one), the
        background and the global one. */
    void forEachPlayingRackspace (const std::function<void (RackSpace&)>& fn);
    void recreateBackgroundRackspace();
    void deleteBackgroundRackspace();

    /** Hides the script editor of every rackspace. */
    void hideAllScriptEditors();

    //==============================================================================
    // Switching (any thread)

    /** The one operation that changes the current rackspace: deactivates the old one,
        applies the variation (-1 keeps the rackspace's own), applies the rackspace's
        tempo, activates the new one, queues the script callbacks and notifies. To the
        current rackspace it switches the variation only. False without an audio
        device or for an index outside the list.
        While another switch runs the call returns at once: the request is kept, in
        place of an older one still waiting, and the thread that ends the running
        switch carries it out (true when the index is in the list now). A request
        with a snapshot is refused instead (false), since the snapshot's owner may
        not outlive the wait: trySwitchToRackspace's callers retry by themselves. */
    bool switchToRackspace (int rackspaceIndex, int variationIndex, bool storeCurrentVariation,
                            RackSpacePreset* snapshot);

    /** The same switch, refused (false) while another switch runs, for a caller that
        retries it itself with what belongs to it (a song part's tempo and MIDI). */
    bool trySwitchToRackspace (int rackspaceIndex, int variationIndex, bool storeCurrentVariation,
                               RackSpacePreset* snapshot);

    /** The next variation, or the first of the next rackspace (unless
        "restrictMoveToVariations" is on and the restriction is not ignored). */
    void moveToNextVariation (bool ignoreRestriction);

    /** The previous variation, or the last of the previous rackspace (same rule). */
    void moveToPreviousVariation (bool ignoreRestriction);

    /** The play head takes the rackspace's own tempo and signature when it has them,
        else the gig's. */
    void applyRackspaceTempo (int rackspaceIndex);

    /** All notes off in every rackspace; a second panic within 500 ms restarts the
        audio system instead. */
    void panic();

    /** Every MIDI block of every rackspace and of the global rackspace sends all notes off. */
    void sendPanicToAllRackspaces();

    /** True while a switch holds the switch lock. */
    bool isSwitching() const noexcept   { return switching.load(); }

    //==============================================================================
    // Tempo, time signature, transport and transpose (any thread)

    /** 20..640 BPM (and different from the tempo in effect); -1 restores the gig's
        tempo. temporary: only the tempo in effect changes. */
    void setTempo (float bpm, bool temporary);

    /** Up to 32; 0 or less restores the gig's numerator. */
    void setTimeSignatureNumerator (int beats, bool temporary);

    /** 1, 2, 4, 8 or 16; a negative value restores the gig's denominator. */
    void setTimeSignatureDenominator (int unit, bool temporary);

    /** Starts or stops the global transport (nothing without an audio device).
        fromSyncOrScript: the request came from Link or a script. */
    void setPlaying (bool play, bool fromSyncOrScript);

    /** Marks the document changed (posted to the message thread from other threads). */
    void markDocumentChanged()   { markChangedAndBroadcast ({}, false); }

    /** Recomputes and applies the effective transpose (global + song), within -48..48. */
    void updateTranspose();

    /** Stores the song transpose and applies it. */
    void setSongTranspose (int semitones);

    /** The defaults of a new or freshly loaded gig. */
    void resetTimeAndTransport();

    /** Switches Ableton Link on or off. */
    void setLinkEnabled (bool on);
    bool isLinkEnabled() const;

    /** Hands the play head's tempo to the Link session (when Link is on). */
    void syncLinkTempo();

    /** Sets whether the Link session shares start and stop with its peers. */
    void setLinkStartStopSync (bool on);

    //==============================================================================
    // Predictive loading (message thread)

    /** After a switch: with "dynamicLoading" on, the next predictive-loading step runs
        predictiveLoadingStartDelay from now (an earlier wait starts over); nothing
        with it off. From another thread the timer is set on the message thread. */
    void schedulePredictiveLoading();

    /** One predictive-loading step: loads or unloads at most one rackspace, reports
        the progress (predictiveLoadingProgress) and, when it changed a rackspace, sets
        the timer for the next step (predictiveLoadingLoadInterval after a load,
        predictiveLoadingUnloadInterval after an unload). With "dynamicLoading" off it
        loads the first unloaded rackspace instead and reports (false, 1.0). The timer
        runs it; the options window runs it once when it closes. */
    void updatePredictiveLoading();

    /** Adds the rackspace index of each part of a song (given as its parts' rackspace
        indexes; below 0: none) that the list does not hold yet; returns how many were
        added. A null song adds none. */
    static int collectSongRackspaces (const std::vector<int>* songParts, juce::Array<int>& list);

    /** The rackspace indexes predictive loading keeps loaded now (rackspace mode: the
        current one and (dynamicMaxRackspaces - 1) / 2 on each side; setlist mode: the
        rackspaces of the current song and of the songs around it). */
    juce::Array<int> getPredictedRackspaces() const;

    /** The share of the predictive-loading work done at the last step, 0..1. */
    double getPredictiveLoadingFraction() const noexcept   { return predictiveLoadingFraction; }

    /** The wait before the next predictive-loading step in milliseconds (0: none). */
    int getPredictiveLoadingInterval() const;

    static constexpr int predictiveLoadingStartDelay = 1000;
    static constexpr int predictiveLoadingLoadInterval = 500;
    static constexpr int predictiveLoadingUnloadInterval = 100;

    double getGigTempo() const noexcept            { return gigTempo.load(); }
    int getGigTimeSigNumerator() const noexcept    { return gigTimeSigNumerator.load(); }
    int getGigTimeSigDenominator() const noexcept  { return gigTimeSigDenominator.load(); }

    /** Semitones for the whole gig; call updateTranspose after writing it. */
    std::atomic<int> globalTranspose { 0 };
    int getSongTranspose() const noexcept          { return songTranspose.load(); }

    /** The transpose MIDI In blocks add to incoming notes; written under the
        MIDI-callback lock. */
    static std::atomic<int> effectiveTranspose;

    //==============================================================================
    // Metronome and beats

    /** Sets the metronome flag, stores "metronomeActive" and sends "MSG_METRONOME_CHANGED". */
    void setMetronomeActive (bool active);
    bool isMetronomeActive() const noexcept   { return metronomeActive.load(); }

    /** Sets the level of both clicks (percent, kept within 0..100) and stores
        "metronomeVolume". Nothing without a background rackspace. */
    void setMetronomeVolume (int percent);

    /** Called by the play head on the audio thread for each new beat: plays the click
        when the metronome is on and hands the beat to the beat-callback thread, which
        queues the beat callbacks of the scripts (the current rackspace, the global
        rackspace, the gig script, then the current song in setlist mode). bar counts
        from 1, beat is 1-based within the bar. Nothing here allocates or waits. */
    void handleBeat (int bar, int beat, bool accent) noexcept;

    /** Queues the beat callbacks of the scripts for one beat (the beat-callback thread;
        any thread but the audio thread). */
    void queueBeatCallbacks (int bar, int beat);

    /** Waits until every beat handed over so far has had its callbacks queued; false
        when that took longer than the time-out. */
    bool waitForBeatCallbacks (int timeoutMs);

    /** Calls each function with its script owner, in this order, each when the
        function is set and the owner exists: the current rackspace, the global
        rackspace, the gig script and, in setlist mode, the current song. Nothing
        without a background rackspace. */
    void notifyScriptOwners (const std::function<void (KVScriptManager&)>& currentRackspace,
                             const std::function<void (KVScriptManager&)>& global,
                             const std::function<void (KVScriptManager&)>& gigScript,
                             const std::function<void (KVScriptManager&)>& song);

    //==============================================================================
    /** Calls the function on each rackspace in list order until it returns true; when
        none did, on the global rackspace. */
    void forEachRackspace (const std::function<bool (RackSpace*)>& function);

    /** Deletes the global rackspace (deactivated at once) and builds a new, active one
        with the pair count (kept within 1..32; -1: the count in force). */
    void recreateGlobalRackspace (int stereoPairs);

    /** Gives every inter-rackspace block of the gig a new pair count (kept within the
        editor's range), keeping their node ids, captions and handles; all under the
        audio-callback lock. Nothing without a global rackspace. */
    void setInterRackspacePairCount (int pairs);

    /** The names of up to five rackspaces whose inter-rackspace blocks have a
        connection on a channel at or above the count, then "Global Rackspace" when it
        has one too and fewer than five names were found. Empty without a global
        rackspace. */
    juce::StringArray getRackspacesUsingInterRackspaceChannelsAbove (int channelCount);

    /** After the OSC target list or the OSC options changed: in every rackspace, in
        list order, and then in the global rackspace, the MIDI In and MIDI Out blocks
        and the widgets look their OSC targets up again. Message thread. */
    void refreshOscTargetsInAllRackspaces();

    /** Refreshes the widgets of every rackspace bound to global parameter n. */
    void refreshWidgetsMappedToGlobalParameter (int n);

    /** Recompiles every script of the gig on the message thread (the current
        rackspace's last), waits for it, then confirms "All scripts recompiled" on the
        status line at once. Any thread. */
    static void recompileAllScripts();

    //==============================================================================
    // The gig file
    /** The gig as a VANTOR element. */
    std::unique_ptr<juce::XmlElement> createXml (bool uncompressedState);

    /** Replaces the gig with the one of the element (GigLoader; message thread); false
        when the user cancelled (while Shift is down the performer is asked before each
        rackspace whether to stop; the rackspaces loaded before are kept).
        applyingChanges: the gig is reloaded after an audio change. */
    bool loadFromXml (const juce::XmlElement& root, bool applyingChanges);

    /** Opens a gig file as the document (JUCE's loadFrom, without a failure box). A load
        the performer stopped leaves the gig it built so far without a file, changed. */
    juce::Result openGigFile (const juce::File& gigFile);

    /** Whether the Shift key is down now, as a gig load asks before each rackspace (the
        keyboard's state itself; tests put their own answer here). */
    std::function<bool()> isShiftKeyDown = [] { return juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown(); };

    /** Saves to the current file, asking for one when there is none and asked to. */
    juce::FileBasedDocument::SaveResult save (bool askUserForFileIfNotSpecified, bool showMessageOnFailure);

    /** The save question before the gig is closed or replaced. */
    juce::FileBasedDocument::SaveResult saveIfNeededAndUserAgrees();

    /** The save question as a number: 0 to go on, anything else to stop. */
    int askToSaveChanges();

    /** Replaces the gig by one empty rackspace, without a document file. */
    void newEmptyGig();

    /** Opens the first gig of the auto-load folder ("AutoLoad" in the documents folder,
        getAutoLoadFolder) whose file name starts with the index in decimal; false when
        none matched or it failed to load. */
    bool loadGigFileByIndex (int index);

    /** One line per block whose plug-in is missing (a placeholder that is not waiting
        to be loaded), in rackspace order, the global rackspace last: the plug-in's
        name, its file and the rackspace, e.g. Lush Pad (/usr/lib/vst/LushPad.so) in
        rackspace "Strings". */
    juce::StringArray describeMissingPlugins();

        juce::String getDocumentTitle() override;
    juce::Result loadDocument (const juce::File& file) override;
    juce::Result saveDocument (const juce::File& file) override;
    juce::File getLastDocumentOpened() override;
    void setLastDocumentOpened (const juce::File& file) override;

    /** Where predictive loading reports after each round (message thread): (true, the
        share of the rackspaces in its window that are loaded) while "dynamicLoading" is
        on, (false, 1.0) when it is off. Whoever installs a function replaces the last. */
    std::function<void (bool predictiveLoadingOn, double fraction)> predictiveLoadingProgress;

    /** Where every gig load reports its progress: the window that owns the display
        sets it and takes it away (null) before the display goes. None: nothing shows. */
    void setLoadProgress (GigLoadProgress* display) noexcept   { loadProgress = display; }

    //==============================================================================
    /** The tempo and signature in effect (the play head's), as the gig file stores them. */
    double getCurrentTempo() const noexcept           { return playHead.getBpm(); }
    int getCurrentTimeSigNumerator() const noexcept   { return playHead.getTimeSigNumerator(); }
    int getCurrentTimeSigDenominator() const noexcept { return playHead.getTimeSigDenominator(); }

    //==============================================================================
    // Program-change numbering: key = program + 256 x bank, bank = MSB x 128 + LSB

    /** The high and low seven bits of the current bank (stored under the MIDI-callback lock). */
    void setBankSelectMSB (int msb);
    void setBankSelectLSB (int lsb);
    int getCurrentBank() const noexcept   { return currentBank.load(); }

    /** An incoming program change (any thread): an assigned key switches to its
        rackspace and variation (true whatever the switch gives); otherwise a rackspace
        without numbers of its own answers to its position in the list. False while a
        gig loads. */
    bool handleProgramChange (int program);

    /** The rackspace and variation of a program and bank, without switching; found is
        true only for an assigned key. For an unassigned program in bank 0 the
        rackspace at that position is given (when it owns no numbers). */
    bool findProgramChange (int program, int bank, int& rackspaceIndex, int& variationIndex, bool& found) const;

    /** The numbering itself, for the views that list it (its reads take its own lock). */
    const ProgramChangeMap& getProgramChangeMap() const noexcept   { return programChanges; }

    /** The key of a variation, -1 when it has none. */
    int getProgramChangeForVariation (int rackspaceIndex, int variationIndex) const;

    /** Assigns (program >= 0) or removes (program < 0) a variation's number; a number
        owned by another variation moves. */
    void assignProgramChange (int rackspaceIndex, int variationIndex, int program, int bank, bool quiet);

    /** The same with the bank given as its two seven-bit halves. */
    void assignProgramChange (int rackspaceIndex, int variationIndex, int program, int bankMsb, int bankLsb, bool quiet);

    /** Removes every assignment of a rackspace. */
    void removeProgramChangesOfRackspace (int rackspaceIndex);

    /** Moves the assignments of the rackspaces above a deleted index one index down. */
    void renumberProgramChangesAfterDeletion (int deletedIndex);

    /** The key after the highest assigned key (0 when none; -1 when it cannot grow). */
    int getNextFreeProgramChange() const;

    /** Keeps numbers with their variations after a variation moved within its rackspace. */
    void moveVariationProgramChanges (RackSpace* rackspace, int from, int to);

    /** Sorts the rackspaces by name (character codes, case-sensitive). */
    void sortRackspacesByName();

    /** Puts the rackspaces that own numbers first, in the order of their lowest key. */
    void sortRackspacesByProgramChange();

    /** Numbers the first variation of each rackspace from program and bank on. */
    void resetProgramChangesFirstVariation (int program, int bank);

    /** Numbers every variation of each rackspace from program and bank on. */
    void resetProgramChangesEveryVariation (int program, int bank);

    /** Gives rackspace i the bank firstBank + i and its variations programs 0..127. */
    void resetProgramChangesWithBanks (int firstBank);

    /** Removes every number. */
    void removeAllProgramChanges();

    //==============================================================================
    /** Creates a plug-in; a parked instance of the same plug-in is handed out first,
        with resetToInitialState put back into the state recorded for the plug-in (an
        instance that cannot take it is dropped and a new one made). With
        "dynamicLoading" on, the state of the first new external instance of each
        plug-in is recorded. Null with a reason when it fails, and for a plug-in
        switched off in the plug-in manager. */
    std::unique_ptr<juce::AudioPluginInstance> createPluginInstance (const juce::PluginDescription& description,
                                                                     bool resetToInitialState, juce::String& error);

    /** Keeps a removed block's node (and with it the plug-in) for later reuse. */
    void cachePluginInstance (juce::AudioProcessorGraph::Node::Ptr node);

    /** The number of parked instances (of one plug-in: its identifier text). */
    int getNumParkedInstances() const;
    int getNumParkedInstances (const juce::String& identifier) const;

    /** Rackspace edits arrive here while a rackspace is active. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Re-opens (available) or marks unavailable the MIDI Out blocks of every rackspace
        and of the global rackspace that use that output device. */
    void updateMidiOutBlocksForDevice (const juce::String& deviceName, bool available);

    /** The script logger window, null until it has been created. Message thread. */
    ScriptLogger* scriptLoggerWindow = nullptr;

private:
    friend class GigLoader;

    /** Logs each missing plug-in and puts them on the status line (after a gig load). */
    void reportMissingPlugins();

    /** Counts the loads in progress; the outermost one's end posts the waiting actions. */
    struct LoadScope
    {
        explicit LoadScope (GigManager& g);
        ~LoadScope();
        GigManager& gig;
    };

    /** While one lives (outermost one counts) OSC neither handles nor sends anything:
        a gig file is being read or written. */
    struct OSCSuspension
    {
        explicit OSCSuspension (GigManager& g);
        ~OSCSuspension();
        GigManager& gig;
    };

    int loadDepth = 0;
    int oscSuspensionDepth = 0;
    juce::String lastSaveError;
    std::vector<std::function<void()>> afterLoadActions;

    void makeCurrentAgain (int index);
    bool enterSwitchLockWaiting();
    bool tryEnterSwitchLock();
    void exitSwitchLock();
    bool requestSwitch (int index, int variation, bool store, RackSpacePreset* snapshot, bool keepWhileBusy);
    bool performSwitch (int index, int variation, bool store, RackSpacePreset* snapshot);
    void runDeferredSwitch();
    void clearProgramChangeMaps();
    void markChangedAndBroadcast (const juce::String& message, bool quiet);
    void numberVariations (int program, int bank, bool everyVariation);

    mutable juce::CriticalSection listLock;
    juce::Array<RackSpace*> rackspaces;
    std::atomic<int> currentRackspace { -1 };

    juce::CriticalSection switchLock;
    std::atomic<bool> switching { false };

    // How deep the holder of the switch lock has entered it (only the holder touches it).
    int switchLockDepth = 0;

    // The switch asked for while another ran, packed (SwitchRequest in the .cpp); 0: none.
    std::atomic<juce::uint64> deferredSwitch { 0 };
    bool duplicating = false;

    std::unique_ptr<BackgroundRackspace> backgroundRackspace;
    std::unique_ptr<GlobalRackspace> globalRackspace;
    std::unique_ptr<BeatCallbackThread> beatCallbackThread;
    std::atomic<bool> metronomeActive { false };
    std::atomic<int> currentBank { 0 };
    GigLoadProgress* loadProgress = nullptr;
    bool loadStopped = false;   // the last loadDocument was stopped by the performer

    void runMessageLoopFor (int milliseconds);

    std::atomic<double> gigTempo { 120.0 };

    // The tempo lock: a tempo's store (play head and gig) and its hand-over to Link are
    // made one thread at a time. Link's thread sets the tempo a peer sent while the
    // message thread sets another; without it the older value could be stored or
    // handed to the session last and come back as the gig's tempo.
    std::mutex tempoLock;

    // Link keeps a tempo as whole microseconds per beat: what it gives back differs
    // from the tempo handed over by up to this much.
    static constexpr double linkTempoResolution = 0.001;
    std::atomic<int> gigTimeSigNumerator { 4 }, gigTimeSigDenominator { 4 };
    std::atomic<int> songTranspose { 0 };

    ProgramChangeMap programChanges;
    PluginInstanceCache instanceCache;

    /** Runs the predictive-loading steps; set from other threads through the message
        thread. */
    class PredictiveLoadingTimer;
    std::unique_ptr<PredictiveLoadingTimer> predictiveTimer;
    double predictiveLoadingFraction = 1.0;

    /** Lets the rackspaces' audio blocks follow the device's channels. */
    std::unique_ptr<DeviceChannelFollower> deviceChannelFollower;

    /** False, with the reason, when a VST2 plug-in's parameter description file beside
        it is not a regular file, is too large or nests too deep for the library to read. */
    static bool vst2DescriptionFileIsSafe (const juce::File& pluginFile, juce::String& error);
    std::unique_ptr<juce::AudioPluginInstance> makeNewPluginInstance (const juce::PluginDescription& description,
                                                                      juce::String& error);

    JUCE_DECLARE_WEAK_REFERENCEABLE (GigManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GigManager)
};
