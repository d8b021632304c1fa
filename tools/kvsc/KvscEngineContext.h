/*
 * Keeps an engine and the pieces it is built from in one object, so that they share one lifetime.
 * The nested structs answer the engine's interfaces: queries return false, null or an empty value,
 * and commands do nothing. The caller supplies the options, then reaches the engine through
 * context(), as the tool does when it creates the OSC server.
 */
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

#include <memory>

/**
    The engine context of the script tool. The tool builds no rackspace and opens no
    device: it runs one script whose OSC messages leave through the options of the
    default instance. So every piece the layers above the engine implement is one that
    does nothing, and the device manager has no device.
*/
class KvscEngineContext
{
public:
    /* Only the address of the options goes to the engine, so they stay the caller's. The tool
       declares them before this object, which destroys them after it. */
    explicit KvscEngineContext (juce::PropertySet& options);
    ~KvscEngineContext();

    /* The engine is made in the constructor and released only in the destructor, so the reference
       holds exactly as long as this object. */
    EngineContext& context() noexcept   { return *engine; }

private:
    struct QuietHost : EngineHost
    {
        void showStatusMessage (const juce::String&) override        {}
        void restartAudioSystem() override                            {}
        void setMasterVolume (float) override                         {}
        void clearScriptLog() override                                {}
        void setOSCSuspended (bool) override                          {}
        void emptyMainWindowEditorArea() override                     {}
        KVScriptManager* getCurrentSongScript() override              { return nullptr; }
        void startMidiRecording (const juce::File&) override          {}
        void stopMidiRecording() override                             {}
        void leaveTunerMode() override                                {}
    };

    struct NoMidiPorts : MidiPortDirectory
    {
        bool isMidiPortDisabled (const juce::String&, bool) override              { return false; }
        /* No port counts as disabled, yet no output counts as available either. */
        bool isMidiOutputAvailable (const juce::String&) override                 { return false; }
        juce::String getRigAliasForMidiDevice (const juce::String&) override      { return {}; }
    };

    struct NoAttachments : RackspaceAttachments
    {
        std::unique_ptr<RackPanelView> createPanelView (RackSpace&) override                         { return {}; }
        std::unique_ptr<RackSpaceOSCCommands> createOSCCommands (RackSpace&) override                { return {}; }
        std::unique_ptr<RackSpaceParameterListeners> createParameterListeners (RackSpace&) override  { return {}; }
        juce::AudioProcessorEditor* createAudioBlockEditor (IOAudioProcessor&) override             { return nullptr; }
    };

    struct NoTables : MidiAssignmentTables
    {
        /* The tables passed in are dropped, so getActiveAssignments() still returns null after a
           call with real ones. */
        void setActiveRackspaceMaps (MidiAssignmentTable*, ConsumedEventTable*) override   {}
        MidiAssignmentTable* getActiveAssignments() const override                         { return nullptr; }
        void setGlobalRackspaceMaps (MidiAssignmentTable*, ConsumedEventTable*) override   {}
        MidiAssignmentTable* getGlobalAssignments() const override                         { return nullptr; }
    };

    struct NoWindows : BlockWindows
    {
        bool hideWindow (RackSpace&, juce::uint32) override                          { return false; }
        void showWindow (RackSpace&, juce::AudioProcessorGraph::Node&) override      {}
        void bringWindowsToFront (RackSpace&) override                               {}
        void closeWindows (RackSpace&, juce::uint32) override                        {}
        void closeAllWindows (RackSpace&) override                                   {}
        void closeEveryWindow() override                                             {}
    };

    /* Static, so that its address fits a plain function pointer without an object. It returns
       false for every value. */
    static bool dropParameterFeedback (const char*, int, float) noexcept   { return false; }

    /* Members are built in this order and destroyed in reverse: the hub takes the device manager,
       so that has to come first. */
    juce::AudioDeviceManager devices;
    AudioCallbackHub hub { devices };
    juce::AudioPluginFormatManager formats;
    juce::ActionBroadcaster broadcaster;
    QuietHost host;
    NoMidiPorts midiPorts;
    NoAttachments attachments;
    NoTables tables;
    NoWindows windows;
    /* Declared after the pieces and filled in the constructor body, when all of them exist. */
    std::unique_ptr<EngineContext> engine;
};
