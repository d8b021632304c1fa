#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

class BackgroundRackspace;
class GlobalRackspace;
class KVScriptManager;
class RackSpace;
class RackSpacePreset;
class ScriptLogger;

/**
    The gig document: the rackspace list, the current rackspace, the program-change
    assignments of rackspaces and variations, the global play head, the plug-in
    factory with its instance cache, and the background and global rackspaces.

    This is the minimal form that the gig manager of the engine will complete (list
    operations, switching, the gig file, predictive loading and program-change
    numbering come with it); it holds what rackspaces and the application's start-up
    and shut-down rely on today.

    Threads: message thread, except where a member says otherwise. The rackspace list
    is guarded by its own lock, taken around each single read or write.
*/
class GigManager : public juce::FileBasedDocument,
                   public juce::ChangeListener
{
public:
    GigManager();
    ~GigManager() override;

    //==============================================================================
    /**
        The one play head of the process: every rackspace graph hands it to its blocks,
        so every plug-in, the metronome and the scripts see one tempo, one time
        signature and one musical position.

        Once per device callback the background rackspace's graph (the first player of
        the callback) advances it by the block's sample count, before any other graph
        runs. While the transport plays the position runs from the sample count; on
        every new beat the gig manager's beat handler is called on the audio thread.

        Units: positions in quarter notes, beats in units of the signature's
        denominator (a quarter note holds denominator / 4 beats).

        Threads: advance and getPosition on the audio thread (getPosition also
        anywhere else: every field is an atomic). Tempo, signature and transport are
        stored by the gig manager while it holds the audio-callback lock, so a change
        never lands inside a callback that is running.
    */
    class RackSpacePlayHead : public juce::AudioPlayHead
    {
    public:
        explicit RackSpacePlayHead (GigManager& owner);
        ~RackSpacePlayHead() override;

        /** The position every block reads. */
        juce::Optional<PositionInfo> getPosition() const override;

        /** Moves the position on by a block and reports a new beat (audio thread). */
        void advance (int numSamples) noexcept;

        /** Recomputes what follows from the tempo and the device: quarter notes per
            millisecond, the sample rate and the blocks per MIDI clock tick. Nothing
            changes without a device. */
        void updateTempoDerivedValues();

        /** The start of the transport (call with the audio-callback lock held): the
            position starts again, the next block resets it, and the block after it
            reports bar 1 beat 1. */
        void startTransport();

        /** The stop of the transport (call with the audio-callback lock held). */
        void stopTransport();

        //==============================================================================
        double getBpm() const noexcept                 { return bpm.load(); }
        int getTimeSigNumerator() const noexcept       { return timeSigNumerator.load(); }
        int getTimeSigDenominator() const noexcept     { return timeSigDenominator.load(); }
        bool isPlaying() const noexcept                { return playing.load(); }
        double getPpqPosition() const noexcept         { return ppqPosition.load(); }
        int getBarNumber() const noexcept              { return barNumber.load(); }
        int getBeatInBar() const noexcept              { return beatInBar.load(); }
        double getSampleRate() const noexcept          { return sampleRate.load(); }

        /** Samples played since the transport started. */
        juce::int64 getSamplePosition() const noexcept { return timeInSamples.load(); }

        /** The number of advance calls: a heartbeat of the audio thread. */
        juce::uint64 getAdvanceCount() const noexcept  { return advanceCount.load(); }

        /** Tempo and signature in effect (store with the audio-callback lock held). */
        std::atomic<double> bpm { 120.0 };
        std::atomic<int> timeSigNumerator { 4 }, timeSigDenominator { 4 };

        /** The active rackspace follows MIDI clock (never while Link is enabled). */
        std::atomic<bool> midiClockSync { false };

        /** Ableton Link drives the play head. */
        std::atomic<bool> linkEnabled { false };

    private:
        void resetPosition() noexcept;
        void detectBeat (double blockBeats) noexcept;

        GigManager& owner;

        std::atomic<double> ppqPosition { 0.0 }, ppqPositionOfLastBarStart { 0.0 }, timeInSeconds { 0.0 };
        std::atomic<juce::int64> timeInSamples { 0 };
        std::atomic<bool> playing { false }, startPending { false }, positionInitialised { false };
        std::atomic<double> sampleRate { 44100.0 }, beatsPerMillisecond { 0.002 };
        std::atomic<int> blocksPerClockTick { 0 };
        std::atomic<int> lastBeatIndex { -1 }, barNumber { 1 }, beatInBar { 1 };
        std::atomic<juce::uint64> advanceCount { 0 };

        // Beat counting: the signature in effect changes only at a bar start.
        int denominatorInEffect = 4, numeratorInEffect = 4;
        int beatTenthsOrigin = 0, barOriginBeat = 0;
        double quarterOrigin = 0.0;

        JUCE_DECLARE_NON_COPYABLE (RackSpacePlayHead)
    };

    RackSpacePlayHead playHead;

    /** One MIDI clock tick in quarter notes (the single-precision value of 1/24). */
    static constexpr double clockTickQuarters = (double) (1.0f / 24.0f);

    //==============================================================================
    /** True while a gig or rackspace file is read. */
    std::atomic<bool> loadingGig { false };

    /** The document version being read. */
    float readingVersion = 4.2f;

    /** The version of the gig file opened last (4.2 after a save). */
    float loadedFileVersion = 4.2f;

    //==============================================================================
    /** Appends a rackspace under a unique name; returns its index. */
    int addNewRackspace (const juce::String& proposedName, bool dontSwitch);

    /** Appends a rackspace made elsewhere; returns its index. */
    int addRackspace (std::unique_ptr<RackSpace> rackspace);

    /** Removes a rackspace from the list and deletes it. */
    void deleteRackspace (int index);

    /** Deletes every rackspace of the list. */
    void deleteAllRackspaces (bool quiet);

    /** A rackspace name that no rackspace of the list but `except` has (ignoring case):
        the proposal, or "Rackspace" when it is empty; a taken name becomes its base
        followed by "_1", "_2" ... (a proposal ending in "_" and a positive number
        counts again on the text before that "_"). */
    juce::String makeUniqueRackspaceName (const juce::String& proposed, const RackSpace* except) const;

    /** The first index whose rackspace's name equals the name ignoring case, -1 when none. */
    int getRackspaceIndexByName (const juce::String& name) const;

    int getNumRackspaces() const;
    RackSpace* getRackspace (int index) const;
    int getRackspaceIndex (const RackSpace* rackspace) const;
    RackSpace* getRackspaceByUid (const juce::String& uid) const;

    /** The current rackspace (none while no rackspace is current). */
    RackSpace* getCurrentRackspace (bool createIfNone = false);
    void setCurrentRackspaceIndex (int index)   { currentRackspace = index; }
    int getCurrentRackspaceIndex() const noexcept   { return currentRackspace.load(); }

    /** The rackspace block edits act on: the global rackspace while it is selected in
        the rackspace pane, else the current one. */
    RackSpace* getEditedRackspace();
    bool globalRackspaceSelected = false;

    GlobalRackspace* getGlobalRackspace() const noexcept   { return globalRackspace.get(); }
    void setGlobalRackspace (std::unique_ptr<GlobalRackspace> newGlobalRackspace);
    void deleteGlobalRackspace();

    BackgroundRackspace* getBackgroundRackspace() const noexcept   { return backgroundRackspace.get(); }
    void recreateBackgroundRackspace();
    void deleteBackgroundRackspace();

    /** Hides the script editor of every rackspace. */
    void hideAllScriptEditors();

    /** Sets the metronome flag, stores "metronomeActive" and sends "MSG_METRONOME_CHANGED". */
    void setMetronomeActive (bool active);
    bool isMetronomeActive() const noexcept   { return metronomeActive.load(); }

    /** Sets the level of both clicks (percent, kept within 0..100) and stores
        "metronomeVolume". Nothing without a background rackspace. */
    void setMetronomeVolume (int percent);

    /** Called by the play head on the audio thread for each new beat: plays the click
        when the metronome is on and queues the beat callbacks of the scripts (the
        current rackspace, the global rackspace, the gig script, then the current song
        in setlist mode). bar counts from 1, beat is 1-based within the bar. */
    void handleBeat (int bar, int beat, bool accent) noexcept;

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
        with the pair count (-1: the count in force). */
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

    /** Refreshes the widgets of every rackspace bound to global parameter n. */
    void refreshWidgetsMappedToGlobalParameter (int n);

    /** The high and low seven bits of the current program-change bank. Any thread. */
    void setBankSelectMSB (int msb);
    void setBankSelectLSB (int lsb);
    int getCurrentBank() const noexcept   { return currentBank.load(); }

    //==============================================================================
    // The gig file
    /** The gig as a VANTOR element. */
    std::unique_ptr<juce::XmlElement> createXml (bool uncompressedState);

    /** Replaces the gig with the one of the element (message thread); false when the
        user cancelled. applyingChanges: the gig is reloaded after an audio change. */
    bool loadFromXml (const juce::XmlElement& root, bool applyingChanges);

    /** Opens a gig file as the document (JUCE's loadFrom, without a failure box). */
    juce::Result openGigFile (const juce::File& gigFile);

    /** Saves to the current file, asking for one when there is none and asked to. */
    juce::FileBasedDocument::SaveResult save (bool askUserForFileIfNotSpecified, bool showMessageOnFailure);

    /** The save question before the gig is closed or replaced. */
    juce::FileBasedDocument::SaveResult saveIfNeededAndUserAgrees();

    /** The save question as a number: 0 to go on, anything else to stop. */
    int askToSaveChanges();

    /** Replaces the gig by one empty rackspace, without a document file. */
    void newEmptyGig();

    /** Opens the first gig of the auto-load folder whose file name starts with the
        index in decimal; false when none matched or it failed to load. */
    bool loadGigFileByIndex (int index);

    /** The folder loadGigFileByIndex looks in (set by the application; tests set their own). */
    juce::File autoLoadFolder;

    juce::String getDocumentTitle() override;
    juce::Result loadDocument (const juce::File& file) override;
    juce::Result saveDocument (const juce::File& file) override;
    juce::File getLastDocumentOpened() override;
    void setLastDocumentOpened (const juce::File& file) override;

    /** Makes a rackspace current: the old one is deactivated, the variation (-1: the
        rackspace's own current one) applied and the new one activated. False when the
        index is outside the list or another switch is running. */
    bool switchToRackspace (int index, int variation, bool storeCurrent, RackSpacePreset* snapshot);

    /** Deletes the global rackspace and builds a new, active one with the pair count
        (kept within 1..32; -1: the count in force). */
    void recreateGlobalRackspace (int stereoPairs);

    /** The main window shows the global rackspace's panels (stored in the gig). */
    bool globalPanelVisible = false;

    /** The progress window of a gig load while it is shown (null otherwise). */
    juce::AlertWindow* getProgressWindow() const noexcept   { return progressWindow.get(); }

    //==============================================================================
    // Tempo, signature, transport and transpose as the gig stores them
    void setTempo (float bpm, bool temporary);
    void setTimeSignatureNumerator (int numerator, bool temporary);
    void setTimeSignatureDenominator (int denominator, bool temporary);
    void setPlaying (bool shouldPlay, bool fromLink);
    void resetTimeAndTransport();
    void updateTranspose();
    double getCurrentTempo() const noexcept   { return currentBpm.load(); }
    int getCurrentTimeSigNumerator() const noexcept   { return currentNumerator.load(); }
    int getCurrentTimeSigDenominator() const noexcept   { return currentDenominator.load(); }
    bool isPlaying() const noexcept   { return playing.load(); }
    int globalTranspose = 0;

    //==============================================================================
    /** The program-change key of a variation: program + 256 x bank, -1 when none. */
    int getProgramChangeForVariation (int rackspaceIndex, int variationIndex) const;

    /** Assigns a program and bank to a variation; program -1 removes its assignment. */
    void assignProgramChange (int rackspaceIndex, int variationIndex, int program, int bankMsb, int bankLsb, bool quiet);

    /** Removes every assignment of a rackspace. */
    void removeProgramChangesOfRackspace (int rackspaceIndex);

    /** Moves the assignments of the rackspaces above a deleted index one index down. */
    void renumberProgramChangesAfterDeletion (int deletedIndex);

    /** The rackspace and variation of a program-change key, when assigned. */
    bool findProgramChange (int key, int& rackspaceIndex, int& variationIndex) const;

    //==============================================================================
    /** Creates a plug-in (optionally reset to its initial state); a parked instance of
        the same plug-in is handed out first. Null with a reason when it fails. */
    std::unique_ptr<juce::AudioPluginInstance> createPluginInstance (const juce::PluginDescription& description,
                                                                     bool resetToInitialState, juce::String& error);

    /** Keeps a removed block's node (and with it the plug-in) for later reuse. */
    void parkPluginInstance (juce::AudioProcessorGraph::Node::Ptr node);

    /** The number of parked instances. */
    int getNumParkedInstances() const;

    /** Rackspace edits arrive here while a rackspace is active. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Re-opens (available) or marks unavailable the MIDI Out blocks of every rackspace
        and of the global rackspace that use that output device. */
    void updateMidiOutBlocksForDevice (const juce::String& deviceName, bool available);

    /** The script logger window, null until it has been created. Message thread. */
    ScriptLogger* scriptLoggerWindow = nullptr;

private:
    mutable juce::CriticalSection listLock;
    juce::OwnedArray<RackSpace> rackspaces;
    std::atomic<int> currentRackspace { -1 };
    std::unique_ptr<BackgroundRackspace> backgroundRackspace;
    std::unique_ptr<GlobalRackspace> globalRackspace;
    std::atomic<bool> metronomeActive { false };
    std::atomic<int> currentBank { 0 };
    std::unique_ptr<juce::AlertWindow> progressWindow;
    double progressValue = 0.0;
    std::atomic<double> currentBpm { 120.0 }, gigBpm { 120.0 };
    std::atomic<int> currentNumerator { 4 }, currentDenominator { 4 }, gigNumerator { 4 }, gigDenominator { 4 };
    std::atomic<bool> playing { false };

    void showProgressWindow (const juce::String& title);
    void reportProgress (const juce::String& message);
    void runMessageLoopFor (int milliseconds);

    mutable juce::CriticalSection programChangeLock;
    std::map<int, std::pair<int, int>> programChanges;   // key -> (rackspace, variation)

    mutable juce::CriticalSection cacheLock;
    juce::ReferenceCountedArray<juce::AudioProcessorGraph::Node> parkedInstances;

    juce::CriticalSection switchLock;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GigManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GigManager)
};
