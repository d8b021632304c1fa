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
class GigManager : public juce::ChangeBroadcaster,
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

    /** Marks the gig document changed (and tells its listeners once). */
    void setChangedFlag (bool isChanged);
    bool hasChangedSinceSaved() const noexcept   { return changedFlag; }

    //==============================================================================
    /** Appends a rackspace under a unique name; returns its index. */
    int addNewRackspace (const juce::String& proposedName, bool dontSwitch);

    /** Appends a rackspace made elsewhere; returns its index. */
    int addRackspace (std::unique_ptr<RackSpace> rackspace);

    /** Removes a rackspace from the list and deletes it. */
    void deleteRackspace (int index);

    /** Deletes every rackspace of the list. */
    void deleteAllRackspaces (bool quiet);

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

    /** The save question before the gig is closed: 0 to go on, anything else to stop. */
    int askToSaveChanges();

    /** Opens a gig file; the result is empty on success, else the reason. */
    juce::String loadDocument (const juce::File& gigFile);
    const juce::File& getDocumentFile() const noexcept   { return documentFile; }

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

    //==============================================================================
    // The whole gig as one element, and switching by index. These are the minimal
    // forms that the gig file and rackspace switching replace: the element keeps each
    // rackspace's name, uid and current variation.

    /** A VANTOR element of the whole gig. */
    std::unique_ptr<juce::XmlElement> createXml (bool uncompressedState);

    /** Replaces the rackspaces by those of a VANTOR element; false for anything else. */
    bool loadFromXml (const juce::XmlElement& root, bool applyingChanges);

    /** Makes a rackspace current and active (the old one stops at once); with a
        variation of 0 or more it switches to that variation too. False for an index
        without a rackspace. */
    bool switchToRackspace (int rackspaceIndex, int variationIndex, bool storeCurrentVariation, RackSpacePreset* snapshot);

private:
    mutable juce::CriticalSection listLock;
    juce::OwnedArray<RackSpace> rackspaces;
    std::atomic<int> currentRackspace { -1 };
    std::unique_ptr<BackgroundRackspace> backgroundRackspace;
    std::unique_ptr<GlobalRackspace> globalRackspace;
    bool changedFlag = false;
    bool metronomeActive = false;
    std::atomic<int> currentBank { 0 };
    juce::File documentFile;

    mutable juce::CriticalSection programChangeLock;
    std::map<int, std::pair<int, int>> programChanges;   // key -> (rackspace, variation)

    mutable juce::CriticalSection cacheLock;
    juce::ReferenceCountedArray<juce::AudioProcessorGraph::Node> parkedInstances;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GigManager)
};
