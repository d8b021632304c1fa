#pragma once

#include "ManualAudioDevice.h"
#include "ScriptCallbackJournal.h"
#include "engine/AudioCallbackHub.h"
#include "engine/EngineServices.h"
#include "engine/GigManager.h"
#include "engine/InternalPluginFormat.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "internalplugins/EngineAttachments.h"
#include "midicontrol/MIDIControlListener.h"
#include "pluginwindows/PluginWindow.h"
#include "scripthost/KVScriptManager.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "widgets/RackView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace kvtest
{

/** Counts the named messages sent through the broadcaster, as the bus would see them. */
class MessageCounter : public juce::ActionListener
{
public:
    void actionListenerCallback (const juce::String& message) override   { ++counts[message]; }
    int count (const juce::String& message) const
    {
        auto it = counts.find (message);
        return it != counts.end() ? it->second : 0;
    }
    void clear()   { counts.clear(); }

private:
    std::map<juce::String, int> counts;
};

/**
    Everything the engine reaches of the application, built for one test: a manual
    audio device on a device manager of its own, the callback hub, the plug-in formats
    (VST, VST3 and Internal), a gig manager, the broadcaster and the MIDI control
    listener, the plug-in windows; the script callback thread with a journal of the owners' callbacks. The
    engine's service registry points at them until the environment goes.
*/
class EngineTestEnvironment
{
public:
    EngineTestEnvironment (double sampleRate = 48000.0, int blockSize = 512, int numInputs = 2, int numOutputs = 2)
        : audio (sampleRate, blockSize, numInputs, numOutputs)
    {
        auto& s = EngineServices::getInstance();
        previousOptions = s.options;

        // The internal blocks, panels, OSC commands and parameter listeners of the
        // application.
        attachSubsystemsToEngine();

        formatManager.addDefaultFormats();
        formatManager.addFormat (new InternalPluginFormat());

        hub = std::make_unique<AudioCallbackHub> (audio.deviceManager);
        broadcaster.addActionListener (&messages);

        s.deviceManager = &audio.deviceManager;
        s.callbackHub = hub.get();
        s.formatManager = &formatManager;
        s.broadcaster = &broadcaster;
        s.midiControlListener = &midiControlListener;
        s.blockWindows = &PluginWindow::getBlockWindows();
        s.options = &options;
        s.masterGain = 1.0f;
        s.setlistMode = false;
        s.initialising = false;
        s.virtualInputChannels = 0;
        s.virtualOutputChannels = 0;
        s.routeVirtualOutputs = false;

        gig = std::make_unique<GigManager>();
        s.gigManager = gig.get();
    }

    ~EngineTestEnvironment()
    {
        auto& s = EngineServices::getInstance();
        gig.reset();
        s.gigManager = nullptr;
        hub.reset();
        s.callbackHub = nullptr;
        s.deviceManager = nullptr;
        s.formatManager = nullptr;
        s.broadcaster = nullptr;
        s.midiControlListener = nullptr;
        s.blockWindows = nullptr;
        s.options = previousOptions;
        s.masterGain = 1.0f;
        s.virtualInputChannels = 0;
        s.virtualOutputChannels = 0;
        s.routeVirtualOutputs = false;
        broadcaster.removeActionListener (&messages);
    }

    /** Runs one device block. */
    bool process (int numSamples)   { return audio.process (numSamples); }

    ManualAudioIODevice& device()   { return *audio.getDevice(); }

    /** Delivers the named messages sent so far. */
    void deliverMessages()   { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    ScriptCallbackScheduler scheduler;
    ScriptCallbackJournal journal;
    ManualAudioSetup audio;
    juce::AudioPluginFormatManager formatManager;
    std::unique_ptr<AudioCallbackHub> hub;
    juce::ActionBroadcaster broadcaster;
    MessageCounter messages;
    MIDIControlListener midiControlListener;
    juce::PropertySet options;
    std::unique_ptr<GigManager> gig;

private:
    juce::PropertySet* previousOptions = nullptr;
};

/** The internal format's description of a block by its table row. */
inline juce::PluginDescription internalDescription (const juce::String& name)
{
    InternalPluginFormat format;

    for (int i = 0; i < InternalPluginFormat::numDescriptions; ++i)
        if (auto* d = format.getDescription (i); d != nullptr && d->name == name)
            return *d;

    juce::PluginDescription none;
    none.name = name;
    none.pluginFormatName = "Internal";
    return none;
}

/** The description of the "OSC" kind of a MIDI block ("MIDI In" or "MIDI Out"). */
inline juce::PluginDescription oscBlockDescription (const juce::String& name)
{
    auto d = internalDescription (name);
    d.descriptiveName = "OSC";
    d.name << " (OSC)";
    return d;
}

/** Adds a MIDI In (OSC) block answering OSC under the handle; its node id, 0 when the
    block or the handle could not be had. */
inline juce::uint32 addOSCMidiIn (RackSpace& rackspace, const juce::String& handle)
{
    const auto id = (juce::uint32) rackspace.addPlugin (oscBlockDescription ("MIDI In"));
    if (id == 0 || ! rackspace.setNodeHandleName (id, handle))
        return 0;
    rackspace.setNodeOSCEnabled (id, handle, true);
    return id;
}

/** The rackspace's panel view as the widgets build it. */
inline RackView& panelsOf (RackSpace& rackspace)
{
    auto* view = dynamic_cast<RackView*> (rackspace.getState().getPanelView());
    jassert (view != nullptr);
    return *view;
}

} // namespace kvtest
