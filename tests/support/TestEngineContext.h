#pragma once

#include "engine/AudioCallbackHub.h"
#include "engine/EngineContext.h"
#include "engine/EngineHost.h"
#include "engine/MidiPortDirectory.h"
#include "engine/RackspaceAttachments.h"
#include "midicontrol/MIDIControlListener.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace kvtest
{

/** An EngineHost that records what the engine asked of it. */
class RecordingEngineHost : public EngineHost
{
public:
    void showStatusMessage (const juce::String& text) override   { statusMessages.add (text); }
    void restartAudioSystem() override                           { ++audioRestarts; }
    void setMasterVolume (float position) override               { masterVolumes.add (position); }
    void clearScriptLog() override                               { ++scriptLogClears; }
    void setOSCSuspended (bool suspended) override               { oscSuspended.add (suspended); }
    void emptyMainWindowEditorArea() override                    { ++editorAreaEmptied; }
    KVScriptManager* getCurrentSongScript() override             { return currentSongScript; }

    juce::StringArray statusMessages;
    juce::Array<float> masterVolumes;
    juce::Array<bool> oscSuspended;
    int audioRestarts = 0, scriptLogClears = 0, editorAreaEmptied = 0;
    KVScriptManager* currentSongScript = nullptr;
};

/** A MidiPortDirectory over lists a test fills: excluded ports, listed outputs, aliases. */
class RecordingMidiPortDirectory : public MidiPortDirectory
{
public:
    bool isMidiPortDisabled (const juce::String& name, bool isInput) override
    {
        return (isInput ? disabledInputs : disabledOutputs).contains (name);
    }
    bool isMidiOutputAvailable (const juce::String& name) override
    {
        return ! disabledOutputs.contains (name) && (availableOutputs.isEmpty() || availableOutputs.contains (name));
    }
    juce::String getRigAliasForMidiDevice (const juce::String& name) override   { return aliases[name]; }

    juce::StringArray disabledInputs, disabledOutputs, availableOutputs;
    juce::StringPairArray aliases;
};

/** RackspaceAttachments that attach nothing and count the requests. */
class RecordingRackspaceAttachments : public RackspaceAttachments
{
public:
    std::unique_ptr<RackPanelView> createPanelView (RackSpace&) override;
    std::unique_ptr<RackSpaceOSCCommands> createOSCCommands (RackSpace&) override;
    std::unique_ptr<RackSpaceParameterListeners> createParameterListeners (RackSpace&) override;
    juce::AudioProcessorEditor* createAudioBlockEditor (IOAudioProcessor&) override;

    int panelViews = 0, oscCommands = 0, parameterListeners = 0, audioBlockEditors = 0;
};

/**
    An engine context built from real objects for one test: a device manager (no
    device opened), the callback hub, a format manager, a broadcaster, MIDI learn's
    tables, an options set, the block windows, and the recording test implementations
    of the interfaces the layers above implement. The gig's parts are attached by the
    test that has them (context().attachGig).
*/
class TestEngineContext
{
public:
    TestEngineContext();
    ~TestEngineContext();

    EngineContext& context() noexcept   { return *engineContext; }

    juce::AudioDeviceManager deviceManager;
    AudioCallbackHub callbackHub { deviceManager };
    juce::AudioPluginFormatManager formatManager;
    juce::ActionBroadcaster broadcaster;
    MIDIControlListener midiControl;
    juce::PropertySet options;
    RecordingEngineHost host;
    RecordingMidiPortDirectory midiPorts;
    RecordingRackspaceAttachments attachments;

private:
    std::unique_ptr<EngineContext> engineContext;
};

} // namespace kvtest
