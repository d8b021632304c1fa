#pragma once

#include "ManualAudioDevice.h"
#include "ScriptCallbackJournal.h"
#include "engine/AudioCallbackHub.h"
#include "TestEngineContext.h"
#include "engine/GigSetlists.h"
#include "engine/GigManager.h"
#include "engine/InternalPluginFormat.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "internalplugins/EngineAttachments.h"
#include "internalplugins/SubsystemRackspaceAttachments.h"
#include "scripthost/GigScript.h"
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
    audio device on a device manager of its own, the engine context (TestEngineContext)
    with the callback hub, the plug-in formats (VST, VST3 and Internal), the broadcaster,
    the MIDI control listener, the plug-in windows and the panels, OSC commands and
    parameter listeners the application attaches to every rackspace; a gig manager built
    with the context and attached to it; the script callback thread with a journal of
    the owners' callbacks.
*/
class EngineTestEnvironment
{
public:
    /** devices: the context's device manager instead of the manual device's (null: the
        manual device's; the audio blocks are still run through the manual device). */
    EngineTestEnvironment (double sampleRate = 48000.0, int blockSize = 512, int numInputs = 2, int numOutputs = 2,
                           juce::AudioDeviceManager* devices = nullptr)
        : audio (sampleRate, blockSize, numInputs, numOutputs),
          engine (makePieces (devices))
    {
        // The internal blocks of the application.
        attachSubsystemsToEngine();

        formatManager.addDefaultFormats();
        formatManager.addFormat (new InternalPluginFormat());

        broadcaster.addActionListener (&messages);

        // The listener is the application's: MIDI learn's callbacks, the parameter
        // listeners and the MIDI tools reach the context through it, as in the program.
        midiControlListener.attachContext (context());

        gig = std::make_unique<GigManager> (context());
        context().attachGig (*gig, setlists, gigScript);
    }

    ~EngineTestEnvironment()
    {
        gig.reset();
        midiControlListener.detachContext();
        broadcaster.removeActionListener (&messages);
    }

    /** The engine context of the test. */
    EngineContext& context()   { return engine.context(); }

    /** Attaches the gig with other setlists or another gig script (null: the
        environment's own). */
    void attachGigParts (GigSetlists* otherSetlists, GigScript* otherScript)
    {
        context().attachGig (*gig, otherSetlists != nullptr ? *otherSetlists : setlists,
                             otherScript != nullptr ? *otherScript : gigScript);
    }

    /** Runs one device block. */
    bool process (int numSamples)   { return audio.process (numSamples); }

    ManualAudioIODevice& device()   { return *audio.getDevice(); }

    /** Delivers the named messages sent so far. */
    void deliverMessages()   { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    /** The setlists of the gig: none. */
    struct NoSetlists : GigSetlists
    {
        std::unique_ptr<juce::XmlElement> createXml() const override   { return {}; }
        void restoreFromXml (const juce::XmlElement&) override          {}
        void reset() override                                           {}
    };

    ScriptCallbackScheduler scheduler;
    ScriptCallbackJournal journal;
    ManualAudioSetup audio;
    MIDIControlListener midiControlListener;
    SubsystemRackspaceAttachments attachments;
    TestEngineContext engine;
    juce::AudioPluginFormatManager& formatManager = engine.formatManager;
    AudioCallbackHub* hub = &engine.callbackHub();
    juce::ActionBroadcaster& broadcaster = engine.broadcaster;
    MessageCounter messages;
    juce::PropertySet& options = engine.options;
    NoSetlists setlists;
    GigScript gigScript;
    std::unique_ptr<GigManager> gig;

private:
    TestEngineContext::Pieces makePieces (juce::AudioDeviceManager* devices)
    {
        TestEngineContext::Pieces p;
        p.deviceManager = devices != nullptr ? devices : &audio.deviceManager;
        p.midiControl = &midiControlListener;
        p.blockWindows = &PluginWindow::getBlockWindows();
        p.attachments = &attachments;
        p.parameterFeedback = &SubsystemRackspaceAttachments::sendParameterFeedback;
        return p;
    }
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
    if (id == 0 || ! rackspace.blockNames().setNodeHandleName (id, handle))
        return 0;
    rackspace.blockNames().setNodeOSCEnabled (id, handle, true);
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
