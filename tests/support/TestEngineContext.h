#pragma once

#include "engine/AudioCallbackHub.h"
#include "engine/BlockWindows.h"
#include "engine/EngineContext.h"
#include "engine/EngineHost.h"
#include "engine/MidiAssignmentTables.h"
#include "engine/MidiPortDirectory.h"
#include "engine/RackPanelView.h"
#include "engine/RackSpaceOSCCommands.h"
#include "engine/RackSpaceParameterListeners.h"
#include "engine/RackspaceAttachments.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <memory>

namespace kvtest
{

/** The host of a test: records what the engine asked. setMasterVolume stores the gain
    the master volume control gives for the position, as the application's does. */
class RecordingEngineHost : public EngineHost
{
public:
    explicit RecordingEngineHost (EngineContext*& contextToUse) : owner (contextToUse) {}

    void showStatusMessage (const juce::String& text) override   { statusMessages.add (text); }
    void restartAudioSystem() override                            { ++audioRestarts; }
    void setMasterVolume (float position) override;
    void clearScriptLog() override                                { ++scriptLogClears; }
    void setOSCSuspended (bool suspended) override                { oscSuspensions.add (suspended); }
    void emptyMainWindowEditorArea() override                     { ++editorAreaEmptied; }
    KVScriptManager* getCurrentSongScript() override              { return currentSongScript; }
    void startMidiRecording (const juce::File& folder) override   { midiRecordingFolders.add (folder); }
    void stopMidiRecording() override                             { ++midiRecordingStops; }
    void leaveTunerMode() override                                { ++tunerModeLeaves; if (onLeaveTunerMode) onLeaveTunerMode(); }

    juce::StringArray statusMessages;
    int audioRestarts = 0;
    juce::Array<float> masterVolumePositions;
    int scriptLogClears = 0;
    juce::Array<bool> oscSuspensions;
    int editorAreaEmptied = 0;
    KVScriptManager* currentSongScript = nullptr;   ///< what getCurrentSongScript answers
    juce::Array<juce::File> midiRecordingFolders;
    int midiRecordingStops = 0;
    int tunerModeLeaves = 0;
    std::function<void()> onLeaveTunerMode;   ///< what the application's tuner does (a test's view)

private:
    EngineContext*& owner;
};

/** The MIDI ports of a test: none excluded and every output listed unless a test says
    otherwise; the rig aliases a test sets. */
class RecordingMidiPortDirectory : public MidiPortDirectory
{
public:
    bool isMidiPortDisabled (const juce::String& deviceName, bool isInput) override
    {
        return (isInput ? disabledInputs : disabledOutputs).contains (deviceName);
    }
    bool isMidiOutputAvailable (const juce::String& deviceName) override   { return everyOutputListed || listedOutputs.contains (deviceName); }
    juce::String getRigAliasForMidiDevice (const juce::String& deviceName) override
    {
        auto it = aliases.find (deviceName);
        return it != aliases.end() ? it->second : juce::String();
    }

    juce::StringArray disabledInputs, disabledOutputs;
    bool everyOutputListed = true;       ///< false: only listedOutputs are
    juce::StringArray listedOutputs;
    std::map<juce::String, juce::String> aliases;
};

/** Attaches nothing to the rackspaces (no panels, OSC commands, parameter listeners or
    audio block editors) and counts the rackspaces it was asked for. */
class RecordingRackspaceAttachments : public RackspaceAttachments
{
public:
    std::unique_ptr<RackPanelView> createPanelView (RackSpace&) override                         { ++panelViews; return {}; }
    std::unique_ptr<RackSpaceOSCCommands> createOSCCommands (RackSpace&) override                { ++oscCommands; return {}; }
    std::unique_ptr<RackSpaceParameterListeners> createParameterListeners (RackSpace&) override  { ++parameterListeners; return {}; }
    juce::AudioProcessorEditor* createAudioBlockEditor (IOAudioProcessor&) override             { ++audioBlockEditors; return nullptr; }

    int panelViews = 0, oscCommands = 0, parameterListeners = 0, audioBlockEditors = 0;
};

/** MIDI learn's tables of a test: only which tables are active. */
class RecordingMidiAssignmentTables : public MidiAssignmentTables
{
public:
    void setActiveRackspaceMaps (MidiAssignmentTable* a, ConsumedEventTable*) override   { active = a; }
    MidiAssignmentTable* getActiveAssignments() const override                           { return active; }
    void setGlobalRackspaceMaps (MidiAssignmentTable* a, ConsumedEventTable*) override   { global = a; }
    MidiAssignmentTable* getGlobalAssignments() const override                           { return global; }

    MidiAssignmentTable* active = nullptr;
    MidiAssignmentTable* global = nullptr;
};

/** Block editor windows of a test: none open, what was asked is counted. */
class RecordingBlockWindows : public BlockWindows
{
public:
    bool hideWindow (RackSpace&, juce::uint32) override                          { ++hidden; return false; }
    void showWindow (RackSpace&, juce::AudioProcessorGraph::Node&) override      { ++shown; }
    void bringWindowsToFront (RackSpace&) override                               { ++raised; }
    void closeWindows (RackSpace&, juce::uint32) override                        { ++closed; }
    void closeAllWindows (RackSpace&) override                                   { ++closed; }
    void closeEveryWindow() override                                             { ++closed; }

    int hidden = 0, shown = 0, closed = 0, raised = 0;
};

/**
    An engine context for a test, built from real pieces: a device manager (the test's
    own, or one without a device), a real callback hub on it, a format manager, a
    broadcaster, an options set, and the recording implementations above for what the
    layers above the engine implement. A test that needs the application's real piece
    hands it in through Pieces (MIDI control's tables, the plug-in windows, the
    widgets' attachments, the OSC server's parameter feedback); what it leaves null is
    the recording one.

    The recorded parameter feedback is process-wide (the sender is a plain function):
    lastParameterFeedback() reads it.
*/
class TestEngineContext
{
public:
    struct Pieces
    {
        juce::AudioDeviceManager* deviceManager = nullptr;
        MidiAssignmentTables* midiControl = nullptr;
        BlockWindows* blockWindows = nullptr;
        RackspaceAttachments* attachments = nullptr;
        EngineContext::ParameterFeedbackSender parameterFeedback = nullptr;
    };

    TestEngineContext();
    explicit TestEngineContext (const Pieces&);
    ~TestEngineContext();

    EngineContext& context()                            { return *engine; }

    juce::AudioDeviceManager& deviceManager()           { return *devices; }
    AudioCallbackHub& callbackHub()                     { return *hub; }
    juce::AudioPluginFormatManager formatManager;
    juce::ActionBroadcaster broadcaster;
    juce::PropertySet options;
    RecordingEngineHost host { contextPointer };
    RecordingMidiPortDirectory midiPorts;
    RecordingRackspaceAttachments attachments;
    RecordingMidiAssignmentTables midiControl;
    RecordingBlockWindows blockWindows;

    struct ParameterFeedback
    {
        juce::String handle;
        int index = -1;
        float value = 0.0f;
        int count = 0;
    };

    /** The last parameter change the engine sent to the OSC remote client. */
    static ParameterFeedback lastParameterFeedback();

    /** The pieces the test's context is built of (a test of start-up's check may
        leave one out). */
    EngineContext::Pieces makePieces() const;

private:
    std::unique_ptr<juce::AudioDeviceManager> ownDevices;
    juce::AudioDeviceManager* devices = nullptr;
    std::unique_ptr<AudioCallbackHub> hub;
    Pieces given;
    EngineContext* contextPointer = nullptr;
    std::unique_ptr<EngineContext> engine;
};

} // namespace kvtest
