#pragma once

#include <juce_core/juce_core.h>

class BackgroundRackspace;
class GlobalRackspace;
class RackSpace;

/**
    The gig document: the rackspace list, the current rackspace and variation, the
    background and global rackspaces, the metronome and the gig file.

    This is the minimal form that the gig and rackspace engine will replace: it keeps
    a list of empty rackspaces, the background and global rackspaces, the metronome
    flag, the program-change bank and the name of the opened gig file.

    Threads: message thread, except where a member says otherwise.
*/
class GigManager
{
public:
    GigManager();
    ~GigManager();

    /** Deactivates and deletes the background rackspace, then creates and activates a new one. */
    void recreateBackgroundRackspace();
    BackgroundRackspace* getBackgroundRackspace() const noexcept   { return backgroundRackspace.get(); }
    /** Deactivates the background rackspace at once and deletes it. */
    void deleteBackgroundRackspace();

    GlobalRackspace* getGlobalRackspace() const noexcept   { return globalRackspace.get(); }
    void setGlobalRackspace (std::unique_ptr<GlobalRackspace> newGlobalRackspace);
    /** Deactivates the global rackspace at once and deletes it. */
    void deleteGlobalRackspace();

    /** Appends a rackspace under a unique name (the proposed one when given); returns its index. */
    int addNewRackspace (const juce::String& proposedName, bool dontSwitch);
    int getNumRackspaces() const noexcept   { return rackspaces.size(); }
    RackSpace* getRackspace (int index) const noexcept   { return rackspaces[index]; }
    /** Deletes every rackspace of the list. */
    void deleteAllRackspaces (bool quiet);
    /** Hides the script editor of every rackspace. */
    void hideAllScriptEditors();

    /** Sets the metronome flag, stores "metronomeActive" and sends "MSG_METRONOME_CHANGED". */
    void setMetronomeActive (bool active);
    bool isMetronomeActive() const noexcept   { return metronomeActive; }

    /** The high and low seven bits of the current program-change bank. Any thread. */
    void setBankSelectMSB (int msb);
    void setBankSelectLSB (int lsb);
    int getCurrentBank() const noexcept   { return currentBank.load(); }

    void setChangedFlag (bool changed) noexcept   { changedFlag = changed; }
    bool hasChangedSinceSaved() const noexcept    { return changedFlag; }

    /** The save question before the gig is closed: 0 to go on, anything else to stop. */
    int askToSaveChanges();

    /** Opens a gig file; the result is empty on success, else the reason. */
    juce::String loadDocument (const juce::File& gigFile);
    const juce::File& getDocumentFile() const noexcept   { return documentFile; }

private:
    juce::OwnedArray<RackSpace> rackspaces;
    std::unique_ptr<BackgroundRackspace> backgroundRackspace;
    std::unique_ptr<GlobalRackspace> globalRackspace;
    bool metronomeActive = false;
    std::atomic<int> currentBank { 0 };
    bool changedFlag = false;
    juce::File documentFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GigManager)
};
