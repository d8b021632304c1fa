#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <map>
#include <memory>

class BackgroundRackspace;
class GlobalRackspace;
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
    /** The play head every rackspace graph reads. Only the background rackspace's graph
        advances it, first in every device callback. */
    class RackSpacePlayHead : public juce::AudioPlayHead
    {
    public:
        /** Moves the position on by a block (audio thread). */
        void advance (int numSamples) noexcept;

        /** The position in samples since the start. */
        juce::int64 getSamplePosition() const noexcept   { return samplePosition.load(); }

        juce::Optional<PositionInfo> getPosition() const override;

        std::atomic<double> sampleRate { 48000.0 };

        /** The play head follows external MIDI clock (set under the audio-callback lock). */
        std::atomic<bool> midiClockSync { false };

        /** Ableton Link drives the play head. */
        std::atomic<bool> linkEnabled { false };

    private:
        std::atomic<juce::int64> samplePosition { 0 };
    };

    RackSpacePlayHead playHead;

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
    bool isMetronomeActive() const noexcept   { return metronomeActive; }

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
    bool metronomeActive = false;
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
