#include "engine/RackSpace.h"
#include "ui/ApplicationUndoManager.h"
#include "script/host/GigScript.h"

#include <set>

#include "base/KorvaneNotificationSystem.h"
#include "base/LifecycleTrace.h"
#include "engine/AudioCallbackHub.h"
#include "engine/EngineServices.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/IOAudioProcessor.h"
#include "engine/InternalPlugin.h"
#include "engine/MadeFromDescription.h"
#include "engine/RackSpacePreset.h"
#include "extensions/ExternalAPI.h"
#include "internalplugins/AudioMixerProcessor.h"
#include "internalplugins/ChameleonAudioProcessor.h"
#include "internalplugins/MidiChannelRemapperProcessor.h"
#include "midi/MIDIMessageReceiver.h"
#include "midi/MIDIMessageSender.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "midicontrol/PluginParamListenerManager.h"
#include "osc/RackSpaceOSCManager.h"
#include "plugins/PluginWindow.h"
#include "script/vm/RuntimeEngine.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "widgets/RackView.h"
#include "widgets/VantorButton.h"

namespace
{
    EngineServices& services()   { return EngineServices::getInstance(); }

    GigManager* gig()   { return services().gigManager; }

    bool isInterRackspaceBlock (juce::AudioProcessor* p)
    {
        return dynamic_cast<GlobalRackspace::LocalGlobalInterAudioMIDIProcessor*> (p) != nullptr;
    }
}

//==============================================================================
// The graph
//==============================================================================
namespace
{
    /** The rackspaces alive in the process, so that a part posted to the message
        thread can tell whether its rackspace still exists. */
    struct LiveRackspaces
    {
        juce::CriticalSection lock;
        std::set<const RackSpace*> all;
    };

    LiveRackspaces& liveRackspaces()
    {
        static LiveRackspaces live;
        return live;
    }

    /** Runs a part of activation or deactivation that belongs to the message thread:
        at once there, else posted to it (dropped when the rackspace is gone by then). */
    void runOnMessageThread (RackSpace& rackspace, std::function<void (RackSpace&)> part)
    {
        if (juce::MessageManager::existsAndIsCurrentThread() || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        {
            part (rackspace);
            return;
        }

        juce::MessageManager::callAsync ([r = &rackspace, part = std::move (part)]
        {
            auto& live = liveRackspaces();
            const juce::ScopedLock sl (live.lock);

            if (live.all.count (r) != 0)
                part (*r);
        });
    }
}

RackSpace::RackSpaceGraph::RackSpaceGraph (RackSpace& o)
    : owner (o)
{
}

RackSpace::RackSpaceGraph::~RackSpaceGraph() = default;

bool RackSpace::RackSpaceGraph::removeNode (NodeID nodeId)
{
    auto* node = getNodeForId (nodeId);

    if (node == nullptr)
        return false;

    // Connections go one by one through the counting removal, last first, so the
    // input block's connection counts stay exact.
    auto connections = getConnections();

    for (int i = (int) connections.size(); --i >= 0;)
    {
        const auto& c = connections[(size_t) i];

        if (c.source.nodeID == nodeId || c.destination.nodeID == nodeId)
            removeConnection (i);
    }

    auto* processor = node->getProcessor();
    juce::AudioProcessorGraph::Node::Ptr removed = juce::AudioProcessorGraph::removeNode (nodeId);

    if (removed != nullptr && services().getBoolOption ("dynamicLoading", false)
         && dynamic_cast<juce::AudioPluginInstance*> (processor) != nullptr
         && dynamic_cast<InternalPlugin*> (processor) == nullptr)
    {
        // With predictive loading an external plug-in is kept for reuse.
        if (auto* g = gig())
            g->parkPluginInstance (removed);
    }

    return removed != nullptr;
}

bool RackSpace::RackSpaceGraph::addConnection (const Connection& connection)
{
    if (! juce::AudioProcessorGraph::addConnection (connection))
        return false;

    if (connection.source.nodeID.uid == owner.audioInputNodeId && owner.audioInputBlock != nullptr)
        owner.audioInputBlock->connectionAdded (connection.source.channelIndex);

    return true;
}

bool RackSpace::RackSpaceGraph::addConnection (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel)
{
    return addConnection (Connection { { NodeID (srcNode), srcChannel }, { NodeID (dstNode), dstChannel } });
}

void RackSpace::RackSpaceGraph::removeConnection (int index)
{
    const auto connections = getConnections();

    if (! juce::isPositiveAndBelow (index, (int) connections.size()))
        return;

    const auto c = connections[(size_t) index];

    if (c.source.nodeID.uid == owner.audioInputNodeId && owner.audioInputBlock != nullptr)
        owner.audioInputBlock->connectionRemoved (c.source.channelIndex);

    juce::AudioProcessorGraph::removeConnection (c);
}

bool RackSpace::RackSpaceGraph::removeConnection (const Connection& connection)
{
    bool removed = false;
    const auto connections = getConnections();

    for (int i = (int) connections.size(); --i >= 0;)
    {
        if (connections[(size_t) i] == connection)
        {
            removeConnection (i);
            removed = true;
        }
    }

    return removed;
}

bool RackSpace::RackSpaceGraph::removeConnection (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel)
{
    return removeConnection (Connection { { NodeID (srcNode), srcChannel }, { NodeID (dstNode), dstChannel } });
}

void RackSpace::RackSpaceGraph::prepareToPlay (double sampleRate, int blockSize)
{
    outputMix.setSize (juce::jmax (1, getTotalNumOutputChannels()), juce::jmax (1, blockSize));
    outputMix.clear();
    pieceMidi.ensureSize (4096);
    juce::AudioProcessorGraph::prepareToPlay (sampleRate, blockSize);
}

void RackSpace::RackSpaceGraph::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();

    if (owner.drivesPlayHead)
        if (auto* g = gig())
            g->playHead.advance (numSamples);

    const int capacity = outputMix.getNumSamples();

    if (numSamples <= capacity)
    {
        renderPiece (buffer, midi);
        return;
    }

    // A longer block than prepared for: render it in pieces the buffers can hold.
    for (int start = 0; start < numSamples; start += capacity)
    {
        const int n = juce::jmin (capacity, numSamples - start);
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        pieceMidi.clear();
        pieceMidi.addEvents (midi, start, n, -start);
        renderPiece (piece, pieceMidi);
    }

    midi.clear();
}

void RackSpace::RackSpaceGraph::renderPiece (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    const int outs = juce::jmin (outputMix.getNumChannels(), getTotalNumOutputChannels());
    juce::AudioBuffer<float> mix (outputMix.getArrayOfWritePointers(), juce::jmax (1, outs), n);
    mix.clear();

    currentInput = &buffer;
    currentOutput = outs > 0 ? &mix : nullptr;

    juce::AudioProcessorGraph::processBlock (buffer, midi);

    currentInput = nullptr;
    currentOutput = nullptr;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        if (c < outs)
            buffer.copyFrom (c, 0, mix, c, 0, n);
        else
            buffer.clear (c, 0, n);
    }
}

//==============================================================================
// The player
//==============================================================================
RackSpace::RackSpaceProcessorPlayer::RackSpaceProcessorPlayer (RackSpace& o)
    : owner (o)
{
}

void RackSpace::RackSpaceProcessorPlayer::prepareForDevice (juce::AudioIODevice* device)
{
    if (device == nullptr)
        return;

    preparedBlockSize = device->getCurrentBufferSizeSamples();
    juce::AudioProcessorPlayer::audioDeviceAboutToStart (device);

    const int channels = juce::jmax (owner.graph->getTotalNumInputChannels(), owner.graph->getTotalNumOutputChannels(),
                                     device->getActiveOutputChannels().countNumberOfSetBits());
    numChannelPointers = juce::jmax (1, channels);
    channelPointers.calloc ((size_t) numChannelPointers);
    spareChannels.setSize (numChannelPointers, juce::jmax (1, preparedBlockSize));
    blockMidi.ensureSize (4096);
}

void RackSpace::RackSpaceProcessorPlayer::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                                           float* const* outputChannelData, int numOutputChannels,
                                                                           int numSamples,
                                                                           const juce::AudioIODeviceCallbackContext& context)
{
    auto& graph = *owner.graph;
    const int graphIns = graph.getTotalNumInputChannels();
    const int graphOuts = graph.getTotalNumOutputChannels();
    const int total = juce::jmax (graphIns, graphOuts);

    // Anything this player was not prepared for goes the general way.
    if (total > numChannelPointers || numSamples > spareChannels.getNumSamples() || numSamples <= 0)
    {
        juce::AudioProcessorPlayer::audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels, outputChannelData,
                                                                     numOutputChannels, numSamples, context);
        return;
    }

    const juce::ScopedNoDenormals noDenormals;

    // The graph works in place: its output channels are the device's outputs where
    // there are some, spare buffers otherwise; its inputs are copied in first.
    for (int c = 0; c < total; ++c)
    {
        float* channel = c < graphOuts && c < numOutputChannels ? outputChannelData[c] : spareChannels.getWritePointer (c);
        channelPointers[c] = channel;

        if (c < graphIns && c < numInputChannels && inputChannelData[c] != nullptr)
        {
            if (inputChannelData[c] != channel)
                juce::FloatVectorOperations::copy (channel, inputChannelData[c], numSamples);
        }
        else
        {
            juce::FloatVectorOperations::clear (channel, numSamples);
        }
    }

    {
        const juce::ScopedLock sl (graph.getCallbackLock());

        if (graph.isSuspended())
        {
            for (int c = 0; c < total; ++c)
                juce::FloatVectorOperations::clear (channelPointers[c], numSamples);
        }
        else
        {
            juce::AudioBuffer<float> buffer (channelPointers.get(), total, numSamples);
            blockMidi.clear();
            graph.processBlock (buffer, blockMidi);
        }
    }

    // Device outputs the graph does not feed stay silent.
    for (int c = juce::jmin (graphOuts, numOutputChannels); c < numOutputChannels; ++c)
        if (outputChannelData[c] != nullptr)
            juce::FloatVectorOperations::clear (outputChannelData[c], numSamples);
}

void RackSpace::RackSpaceProcessorPlayer::audioDeviceAboutToStart (juce::AudioIODevice*)
{
}

void RackSpace::RackSpaceProcessorPlayer::audioDeviceStopped()
{
    if (owner.graph == nullptr)
        return;

    for (auto* node : owner.graph->getNodes())
        if (auto* p = node->getProcessor())
            p->reset();
}

//==============================================================================
// Construction and destruction
//==============================================================================
RackSpace::RackSpace (const juce::String& rackspaceName, const juce::String& prefix)
    : juce::FileBasedDocument (".rackspace", "*.rackspace", "Load a Rackspace", "Save a Rackspace"),
      KVScriptManager (rackspaceName, "Rackspace"),
      name (rackspaceName),
      uid (juce::Uuid().toString()),
      oscPrefix (prefix),
      notifications (std::make_unique<KorvaneNotificationSystem> ("Rackspace:" + rackspaceName)),
      cachedObjects (*this)
{
    LifecycleTrace::created ("RackSpace");
    cachedObjects.clear();

    {
        auto& live = liveRackspaces();
        const juce::ScopedLock sl (live.lock);
        live.all.insert (this);
    }

    if (! services().initialising.load())
        oscManager = std::make_unique<RackSpaceOSCManager> (*this);

    rackView = std::make_unique<RackView> (this);
    graph = std::make_unique<RackSpaceGraph> (*this);
    player = std::make_unique<RackSpaceProcessorPlayer> (*this);
    paramListeners = std::make_unique<PluginParamListenerManager> (this);

    auto* device = services().getCurrentDevice();
    const int ins = device != nullptr ? device->getActiveInputChannels().countNumberOfSetBits() : 0;
    const int outs = device != nullptr ? device->getActiveOutputChannels().countNumberOfSetBits() : 2;
    const double sampleRate = services().getSampleRate();
    const int blockSize = services().getBlockSize();

    graph->setPlayConfigDetails (ins, outs, sampleRate, blockSize);
    graph->prepareToPlay (sampleRate, blockSize);

    if (auto* g = gig())
        graph->setPlayHead (&g->playHead);

    player->prepareForDevice (device);
    player->setProcessor (graph.get());

    createAudioBlocks();
    omniMidiInNodeId = addMidiInBlock ("OMNI");

    if (audioOutputBlock != nullptr)
        audioOutputBlock->setAllChannelGains (1.0f);

    changed();

    variations.add (new RackSpacePreset (this, makeUniqueVariationName ("Default")));
    activePreset = 0;

    rackView->addPanel (11, 12);

    setChangedFlag (false);
}

void RackSpace::createAudioBlocks()
{
    auto input = std::make_unique<IOAudioProcessor> (IOAudioProcessor::audioInput, graph.get());
    auto output = std::make_unique<IOAudioProcessor> (IOAudioProcessor::audioOutput, graph.get());
    auto* in = input.get();
    auto* out = output.get();

    if (auto node = graph->addNode (std::move (input)))
    {
        audioInputBlock = in;
        audioInputNodeId = node->nodeID.uid;
        setNodeName (node.get(), in->getName());
        in->setOwningRackSpace (this);
    }

    if (auto node = graph->addNode (std::move (output)))
    {
        audioOutputBlock = out;
        audioOutputNodeId = node->nodeID.uid;
        setNodeName (node.get(), out->getName());
        out->setOwningRackSpace (this);
    }
}

juce::uint32 RackSpace::addMidiInBlock (const juce::String& deviceName)
{
    auto block = std::make_unique<MIDIMessageReceiver> (deviceName);
    auto* b = block.get();
    b->scriptEngine = static_cast<KVScriptManager*> (this);
    b->setRateAndBufferSizeDetails (graph->getSampleRate(), graph->getBlockSize());
    b->prepareToPlay (graph->getSampleRate(), graph->getBlockSize());

    auto node = graph->addNode (std::move (block));

    if (node == nullptr)
        return 0;

    setNodeName (node.get(), b->getName());
    b->setOwningRackSpace (this);
    changed();
    return node->nodeID.uid;
}

RackSpace::~RackSpace()
{
    // A job on the script thread (a stop after a run-time error) may call this
    // rackspace's overrides: from here on none can reach it.
    detachLifeline();
    beingDestroyed = true;

    {
        auto& live = liveRackspaces();
        const juce::ScopedLock sl (live.lock);
        live.all.erase (this);
    }

    try
    {
        stopScript (true);

        if (auto* scheduler = ScriptCallbackScheduler::getInstance())
            scheduler->setOwnerCallbacksStopped (true);
        stopTimer();
        cancelPendingUpdate();

        if (auto* g = gig())
        {
            const int index = g->getRackspaceIndex (this);

            if (index >= 0)
            {
                g->removeProgramChangesOfRackspace (index);
                g->renumberProgramChangesAfterDeletion (index);
            }
        }

        scriptParameterListeners.clear();
        removeAllChangeListeners();

        // A rackspace deleted while active must leave nothing pointing at it.
        if (notifications != nullptr)
            if (auto* broadcaster = services().broadcaster)
                broadcaster->removeActionListener (notifications.get());

        if (auto* listener = services().midiControlListener)
            if (listener->getActiveAssignments() == &midiAssignments)
                listener->setActiveRackspaceMaps (nullptr, nullptr);

        resetBlocksAndWidgets();
        graph->suspendProcessing (true);

        if (audioInputBlock != nullptr)
            audioInputBlock->suspendProcessing (true);

        if (services().mainWindowExists.load())
        {
            clearUndoHistoryNow();
            services().broadcast (undoUnsupportedMessage);

            if (rackView != nullptr)
                rackView->editMode = false;
        }

        if (auto* hub = services().callbackHub)
            hub->removeAudioCallback (player.get());

        PluginWindow::closeAllWindowsOf (this);
        rackView.reset();
        player->setProcessor (nullptr);
        player.reset();
        oscManager.reset();

        removeAllPlugins (false);

        if (audioInputNodeId != 0)
            removePlugin (audioInputNodeId, false);

        if (audioOutputNodeId != 0)
            removePlugin (audioOutputNodeId, false);

        audioInputBlock = audioOutputBlock = nullptr;
        paramListeners.reset();
        graph.reset();
    }
    catch (...)
    {
        // A failing plug-in must not stop the tear-down of the others.
    }

    if (auto* scheduler = ScriptCallbackScheduler::getInstance())
        scheduler->setOwnerCallbacksStopped (false);

    LifecycleTrace::deleted ("RackSpace");
}

//==============================================================================
// The document
//==============================================================================
void RackSpace::changed()
{
    juce::FileBasedDocument::changed();

    if (auto* g = gig())
        if (! g->hasChangedSinceSaved())
            g->setChangedFlag (true);
}

juce::String RackSpace::getDocumentTitle()   { return name; }

juce::File RackSpace::getLastDocumentOpened()                  { return juce::File (lastDocumentPath); }
void RackSpace::setLastDocumentOpened (const juce::File& file) { lastDocumentPath = file.getFullPathName(); }

int RackSpace::getLoadState() const
{
    const juce::ScopedLock sl (rackspaceLock);
    return loadState;
}

void RackSpace::setLoadState (int newState)
{
    const juce::ScopedLock sl (rackspaceLock);
    loadState = newState;
}

void RackSpace::handleAsyncUpdate()
{
}

//==============================================================================
// Activation
//==============================================================================
void RackSpace::activate (bool refreshWidgets)
{
    stopTimer();

    forEachInternalPlugin ([] (InternalPlugin* p, juce::uint32) { p->rackspaceAboutToActivate(); });

    graph->suspendProcessing (false);

    if (audioOutputBlock != nullptr)
        audioOutputBlock->resetFade();

    if (audioInputBlock != nullptr)
        audioInputBlock->resetFade();

    if (auto* hub = services().callbackHub)
        hub->addAudioCallback (player.get(), player->getPreparedBlockSize());

    applyActivationSetting (syncClock);

    juce::Array<juce::uint32> refreshNodes;

    forEachInternalPlugin ([&] (InternalPlugin* p, juce::uint32 nodeId)
    {
        p->rackspaceActivated();

        if (p->refreshWidgetsOnActivation)
            refreshNodes.add (nodeId);
    });

    if (! refreshNodes.isEmpty() && rackView != nullptr)
    {
        rackView->forEachWidget ([&] (VantorWidget* w)
        {
            if (refreshNodes.contains (w->getMappedNodeId()))
                w->applyStoredValue (w->getValue());

            return false;
        });
    }

    if (! isGlobalOrBackgroundRackspace())
        if (auto* listener = services().midiControlListener)
            listener->setActiveRackspaceMaps (&midiAssignments, &consumedMidiEvents);

    if (auto* broadcaster = services().broadcaster)
        broadcaster->addActionListener (notifications.get());

    // A switch on a MIDI input thread (which may hold the MIDI-callback lock) never
    // waits for the message thread: what belongs there is posted to it instead.
    runOnMessageThread (*this, [this] (RackSpace&)
    {
        if (isActive)
            if (auto* g = gig())
                addChangeListener (g);
    });

    if (refreshWidgets && rackView != nullptr)
    {
        rackView->forEachWidget ([] (VantorWidget* w)
        {
            w->forgetLastSentValues();

            if (w->ignoresVariations)
                w->notifyValueChanged (w->getValue());

            return false;
        });
    }

    isActive = true;

    if (! services().isLoadingGig() && getLoadState() == 0)
    {
        if (ExternalAPI::getInstanceIfExists() != nullptr && ! isTunerRackspace() && ! isGlobalOrBackgroundRackspace())
            ExternalAPI::getInstanceIfExists()->forEachLibrary ([] (ExternalAPI::Library&) {});

        // The address is parked while it is queued, so the callback cannot queue itself.
        queueCallback (activateCallback, "$activate");
    }

    reopenPluginWindowsOnActivate();
}

void RackSpace::deactivate (bool immediately, bool stopScriptToo)
{
    isActive = false;

    if (stopScriptToo)
    {
        stopGeneratorTimer();

        if (auto* scheduler = ScriptCallbackScheduler::getInstance())
            scheduler->clearQueues (false);

        runCallbackNow (sysCleanCallback, "$sysclean");

        resetVirtualMachine();
        unregisterOSCHandlers();
        releaseEventSources();
        resetVirtualMachine();
    }

    if (! services().isLoadingGig())
    {
        stopGeneratorTimer();

        queueCallback (deactivateCallback, "$deactivate");
    }

    if (! isGlobalOrBackgroundRackspace())
        if (auto* listener = services().midiControlListener)
            listener->setActiveRackspaceMaps (nullptr, nullptr);

    if (! services().setlistMode.load())
        if (auto* current = variations[activePreset])
            current->captureWidgetValues();

    if (auto* broadcaster = services().broadcaster)
        broadcaster->removeActionListener (notifications.get());

    // As in activate: off the message thread its parts are posted, never waited for.
    runOnMessageThread (*this, [this] (RackSpace&)
    {
        if (isActive)
            return;

        removeAllChangeListeners();

        if (rackView != nullptr)
        {
            rackView->selectWidget (nullptr, true);
            rackView->setCurrentPanel (nullptr);
        }
    });

    resetBlocksAndWidgets();

    if (immediately)
    {
        stopTimer();
        stopProcessingNow();
    }
    else
    {
        if (! (useHoldover && blocksStillActive))
        {
            if (audioInputBlock != nullptr)
                audioInputBlock->startFadeOut (maxDeactivationTimeIn);

            if (audioOutputBlock != nullptr)
                audioOutputBlock->startFadeOut (maxDeactivationTime);
        }

        silenceCountdown = silenceCountdownStart;
        startTimer (fadeOutTimerIntervalMs);
    }

    closePluginWindowsOnDeactivate();
}

void RackSpace::stopProcessingNow()
{
    if (audioInputBlock != nullptr)
        audioInputBlock->suspendProcessing (true);

    if (audioOutputBlock != nullptr)
        audioOutputBlock->suspendProcessing (true);

    graph->suspendProcessing (true);

    if (auto* hub = services().callbackHub)
        hub->removeAudioCallback (player.get());

    forEachInternalPlugin ([] (InternalPlugin* p, juce::uint32) { p->rackspaceDeactivated(); });
}

void RackSpace::timerCallback()
{
    fadeOutTimerCallback();
}

void RackSpace::fadeOutTimerCallback()
{
    if (audioOutputBlock != nullptr && audioOutputBlock->outputLevel.load() >= silenceThreshold)
    {
        silenceCountdown = silenceCountdownStart;
        return;
    }

    if (--silenceCountdown > 0)
        return;

    stopTimer();

    // The order of the fade's end: output block, input block, graph.
    if (audioOutputBlock != nullptr)
        audioOutputBlock->suspendProcessing (true);

    if (audioInputBlock != nullptr)
        audioInputBlock->suspendProcessing (true);

    graph->suspendProcessing (true);

    if (auto* hub = services().callbackHub)
        hub->removeAudioCallback (player.get());

    forEachInternalPlugin ([] (InternalPlugin* p, juce::uint32) { p->rackspaceDeactivated(); });
}

void RackSpace::resetBlocksAndWidgets()
{
    blocksStillActive = false;

    forEachInternalPlugin ([this] (InternalPlugin* p, juce::uint32)
    {
        if (p->resetBlockState (useHoldover))
            blocksStillActive = true;
    });

    if (rackView != nullptr)
    {
        rackView->forEachWidget ([] (VantorWidget* w)
        {
            w->valueSetBySystem = true;
            w->forgetLastSentValues();
            return false;
        });
    }

    for (auto* variation : variations)
        for (auto& e : variation->entries)
            if (e.widget != nullptr && e.widget->updateOnActivateRackspace)
                e.value = e.onLoadValue;
}

void RackSpace::applyActivationSetting (bool followMidiClock)
{
    if (auto* g = gig())
    {
        const juce::ScopedLock sl (services().getAudioCallbackLock());
        g->playHead.midiClockSync = followMidiClock && ! g->isLinkEnabled();
    }

    // The next tempo from MIDI clock applies to this rackspace even when it equals the
    // last one reported.
    if (auto* devices = dynamic_cast<KVAudioDeviceManager*> (services().deviceManager))
        devices->forgetMidiClockTempo();
}

void RackSpace::closePluginWindowsOnDeactivate()
{
    const auto id = uid;

    juce::MessageManager::callAsync ([id]
    {
        auto* g = gig();

        if (g == nullptr || ! services().getBoolOption ("closePluginsAutomatically", false))
            return;

        if (auto* r = g->getRackspaceByUid (id))
        {
            r->forEachGraphNode ([r] (Node* node)
            {
                auto* window = PluginWindow::findWindowFor (r, node->nodeID.uid);

                if (window != nullptr && window->isVisible())
                {
                    node->properties.set ("WasClosedAutomatically", true);
                    window->setVisible (false);
                }
                else
                {
                    node->properties.remove ("WasClosedAutomatically");
                }
            });
        }
    });
}

void RackSpace::reopenPluginWindowsOnActivate()
{
    const auto id = uid;

    juce::MessageManager::callAsync ([id]
    {
        auto* g = gig();

        if (g == nullptr || ! services().getBoolOption ("closePluginsAutomatically", false))
            return;

        if (auto* r = g->getRackspaceByUid (id))
        {
            r->forEachGraphNode ([r] (Node* node)
            {
                if ((bool) node->properties["WasClosedAutomatically"])
                {
                    if (auto* window = PluginWindow::getWindowFor (r, node, PluginWindow::normal))
                    {
                        window->setVisible (true);
                        window->toFront (true);
                    }

                    node->properties.remove ("WasClosedAutomatically");
                }
            });
        }
    });
}

bool RackSpace::isPlayerRegistered() const
{
    auto* hub = services().callbackHub;
    return hub != nullptr && player != nullptr && hub->isRegistered (player.get());
}

//==============================================================================
// Visits
//==============================================================================
void RackSpace::forEachPlugin (const std::function<void (juce::AudioProcessor*, juce::uint32)>& function) const
{
    if (graph != nullptr)
        for (auto* node : graph->getNodes())
            function (node->getProcessor(), node->nodeID.uid);
}

void RackSpace::forEachGraphNode (const std::function<void (Node*)>& function) const
{
    if (graph != nullptr)
        for (auto* node : graph->getNodes())
            function (node);
}

void RackSpace::forEachInternalPlugin (const std::function<void (InternalPlugin*, juce::uint32)>& function) const
{
    if (graph != nullptr)
        for (auto* node : graph->getNodes())
            if (auto* p = dynamic_cast<InternalPlugin*> (node->getProcessor()))
                function (p, node->nodeID.uid);
}

void RackSpace::forEachWidget (const std::function<bool (VantorWidget*)>& function) const
{
    if (rackView != nullptr)
        rackView->forEachWidget (function);
}

void RackSpace::forEachSelectedWidget (const std::function<bool (VantorWidget*)>& function) const
{
    if (rackView != nullptr)
        rackView->forEachSelectedWidget (function);
}

void RackSpace::sendPanicToMidiBlocks()
{
    forEachGraphNode ([this] (Node* node)
    {
        auto* p = node->getProcessor();

        if (dynamic_cast<MIDIMessageReceiver*> (p) != nullptr)
        {
            if (! graph->isSuspended())
                p->reset();
        }
        else if (dynamic_cast<MIDIMessageSender*> (p) != nullptr)
        {
            p->reset();
        }
    });
}

void RackSpace::updateMidiOutBlocksForDevice (const juce::String& deviceName, bool available)
{
    forEachGraphNode ([&] (Node* node)
    {
        if (auto* sender = dynamic_cast<MIDIMessageSender*> (node->getProcessor()))
        {
            if (sender->getMidiOutputDevice() == deviceName && ! available)
            {
                const juce::ScopedLock sl (sender->outputLock);
                sender->output = nullptr;
            }
        }
    });
}

void RackSpace::removeAllPlugins (bool keepInterRackspaceBlocks)
{
    if (graph == nullptr)
        return;

    for (int i = graph->getNumNodes(); --i >= 2;)
    {
        auto node = graph->getNode (i);

        if (node == nullptr)
            continue;

        const auto id = node->nodeID.uid;

        if (id == audioInputNodeId || id == audioOutputNodeId)
            continue;

        if (keepInterRackspaceBlocks && isGlobalRackspace() && isInterRackspaceBlock (node->getProcessor()))
            continue;

        removePlugin (id, false);
    }

    changed();
}

juce::AudioProcessor* RackSpace::getProcessorForNode (juce::uint32 nodeId) const
{
    if (graph != nullptr)
        if (auto* node = graph->getNodeForId (NodeID (nodeId)))
            return node->getProcessor();

    return nullptr;
}

//==============================================================================
// Block operations
//==============================================================================
namespace
{
    bool isEditedRackspace (const RackSpace* r)
    {
        auto* g = gig();
        return g == nullptr || g->getEditedRackspace() == r;
    }
}

int RackSpace::addPlugin (const juce::PluginDescription& description, juce::uint32 nodeId)
{
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    if (auto* g = gig())
        instance = g->createPluginInstance (description, true, error);
    else if (auto* fm = services().formatManager)
        instance = fm->createPluginInstance (description, services().getSampleRate(), services().getBlockSize(), error);

    if (instance == nullptr)
        return -1;

    rememberMadeFromDescription (instance.get(), description);
    auto* node = addProcessorNode (std::move (instance), nodeId);

    if (node == nullptr)
        return -1;

    const auto id = node->nodeID.uid;

    if (description.pluginFormatName.equalsIgnoreCase (InternalPlugin::formatName) && isEditedRackspace (this))
    {
        if (auto* midiIn = dynamic_cast<MIDIMessageReceiver*> (node->getProcessor()))
        {
            midiIn->registerMidiInputCallback();
            midiIn->scriptEngine = static_cast<KVScriptManager*> (this);

            if (description.descriptiveName.equalsIgnoreCase ("OSC"))
            {
                setNodeHandleName (id, "midi_osc");
                setNodeOSCEnabled (id, getNodeHandleName (id), true);
            }
        }
    }

    changed();
    services().broadcast ("MSG_RACK_SPACE_MODIFIED");

    if (auto* g = gig(); g != nullptr && g->globalRackspaceSelected)
        services().broadcast ("MSG_SHOW_GLOBAL_RACK_SPACE");

    return (int) id;
}

RackSpace::Node* RackSpace::addProcessorNode (std::unique_ptr<juce::AudioProcessor> processor, juce::uint32 nodeId)
{
    if (processor == nullptr)
        return nullptr;

    if (nodeId != 0)
        removePlugin (nodeId, false);

    auto node = graph->addNode (std::move (processor), NodeID (nodeId));

    if (node == nullptr)
        return nullptr;

    setNodeName (node.get(), node->getProcessor()->getName());

    if (auto* internal = dynamic_cast<InternalPlugin*> (node->getProcessor()))
        internal->setOwningRackSpace (this);

    changed();
    return node.get();
}

bool RackSpace::addConnection (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel)
{
    if (graph->getNodeForId (NodeID (srcNode)) == nullptr || graph->getNodeForId (NodeID (dstNode)) == nullptr)
        return false;

    const bool result = graph->addConnection (srcNode, srcChannel, dstNode, dstChannel);
    changed();
    return result;
}

bool RackSpace::removeConnection (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel)
{
    if (graph->getNodeForId (NodeID (srcNode)) == nullptr || graph->getNodeForId (NodeID (dstNode)) == nullptr)
        return false;

    const bool result = graph->removeConnection (srcNode, srcChannel, dstNode, dstChannel);
    changed();
    return result;
}

bool RackSpace::removeAllConnectionsOfNode (juce::uint32 nodeId)
{
    bool removed = false;
    const auto connections = graph->getConnections();

    for (int i = (int) connections.size(); --i >= 0;)
    {
        const auto& c = connections[(size_t) i];

        if (c.source.nodeID.uid == nodeId || c.destination.nodeID.uid == nodeId)
        {
            graph->removeConnection (i);
            removed = true;
        }
    }

    changed();
    return removed;
}

void RackSpace::getConnectionsOfNode (juce::uint32 nodeId, juce::OwnedArray<Connection>& out) const
{
    out.clear();

    for (const auto& c : graph->getConnections())
        if (c.source.nodeID.uid == nodeId || c.destination.nodeID.uid == nodeId)
            out.add (new Connection (c));
}

void RackSpace::forEachConnectionOfNode (juce::uint32 nodeId, const std::function<bool (const Connection&)>& function,
                                         bool incoming, bool outgoing) const
{
    juce::OwnedArray<Connection> connections;
    getConnectionsOfNode (nodeId, connections);

    for (auto* c : connections)
    {
        const bool starts = c->source.nodeID.uid == nodeId;
        const bool ends = c->destination.nodeID.uid == nodeId;

        if ((outgoing && starts) || (incoming && ends && ! (outgoing && starts)))
            if (function (*c))
                return;
    }
}

bool RackSpace::removePlugin (juce::uint32 nodeId, bool rebuildCache)
{
    auto* node = graph != nullptr ? graph->getNodeForId (NodeID (nodeId)) : nullptr;

    if (node == nullptr)
        return false;

    PluginWindow::closeCurrentlyOpenWindowsFor (this, nodeId);
    unregisterBlockOSCHandle (node, getNodeHandleName (nodeId));

    if (rackView != nullptr)
    {
        rackView->forEachWidget ([nodeId] (VantorWidget* w)
        {
            if (w->getMappedNodeId() == nodeId)
                w->setMappedNode (0);

            return false;
        });
    }

    removeScriptParameterListener (node->getProcessor());

    const bool removed = graph->removeNode (NodeID (nodeId));

    if (rebuildCache)
        cachedObjects.rebuild();

    if (removed)
        changed();

    return removed;
}

juce::uint32 RackSpace::duplicatePlugin (const Node& node)
{
    auto xml = createProcessorXml (node, false);

    if (xml == nullptr)
        return 0;

    const auto sourceName = getNodeName (&node);
    lastRestoredNode = nullptr;
    restoreProcessorFromXml (*xml, false, true, {});

    auto* copy = lastRestoredNode;

    if (copy == nullptr)
        return 0;

    setNodeName (copy, sourceName);

    if (auto* internal = dynamic_cast<InternalPlugin*> (copy->getProcessor()))
        if (isEditedRackspace (this))
            internal->blockDuplicated();

    return copy->nodeID.uid;
}

bool RackSpace::replacePlugin (juce::uint32 nodeId, const juce::PluginDescription& description)
{
    cachedObjects.clear();
    bool result = false;

    if (auto* node = graph->getNodeForId (NodeID (nodeId)))
    {
        auto* oldProcessor = node->getProcessor();

        if ((dynamic_cast<MIDIMessageReceiver*> (oldProcessor) != nullptr && description.name.startsWith ("MIDI In"))
             || (dynamic_cast<MIDIMessageSender*> (oldProcessor) != nullptr && description.name.startsWith ("MIDI Out")))
        {
            setMidiBlockDevice (nodeId, description.descriptiveName);
            result = false;
        }
        else
        {
            const bool mixerToMixer = dynamic_cast<AudioMixerProcessor*> (oldProcessor) != nullptr
                                       && description.fileOrIdentifier == "424210";
            juce::MemoryBlock mixerState;
            juce::AudioProcessor::BusesLayout mixerLayout;
            std::vector<std::pair<VantorWidget*, int>> mixerWidgets;

            if (mixerToMixer)
            {
                oldProcessor->getStateInformation (mixerState);
                mixerLayout = oldProcessor->getBusesLayout();

                if (rackView != nullptr)
                    mixerWidgets = rackView->getWidgetsMappedToNode (nodeId);
            }

            juce::OwnedArray<Connection> connections;
            getConnectionsOfNode (nodeId, connections);
            const auto properties = node->properties;

            // A plug-in that cannot be created leaves the old block as it was.
            juce::String error;
            std::unique_ptr<juce::AudioPluginInstance> instance;

            if (auto* g = gig())
                instance = g->createPluginInstance (description, true, error);
            else if (auto* fm = services().formatManager)
                instance = fm->createPluginInstance (description, services().getSampleRate(), services().getBlockSize(), error);

            if (instance != nullptr)
            {
                auto* newNode = addProcessorNode (std::move (instance), nodeId);

                if (newNode != nullptr && newNode->nodeID.uid == nodeId)
                {
                    auto* newProcessor = newNode->getProcessor();

                    if (mixerToMixer && dynamic_cast<AudioMixerProcessor*> (newProcessor) != nullptr)
                    {
                        newProcessor->setStateInformation (mixerState.getData(), (int) mixerState.getSize());

                        if (! mixerLayout.inputBuses.isEmpty())
                        {
                            auto layout = newProcessor->getBusesLayout();
                            const int shared = juce::jmin (mixerLayout.inputBuses.size(), layout.inputBuses.size());

                            for (int i = 0; i < shared; ++i)
                                layout.inputBuses.set (i, mixerLayout.inputBuses[i]);

                            setPluginBusesLayout (nodeId, layout);
                        }

                        const int numParameters = newProcessor->getParameters().size();

                        for (auto& wp : mixerWidgets)
                        {
                            if (wp.second < numParameters)
                            {
                                wp.first->setMappedNode (nodeId);
                                wp.first->setMappedParameter (wp.second);
                            }
                        }
                    }

                    newNode->properties = properties;
                    setNodeName (newNode, newProcessor->getName());

                    const auto handle = properties["nodeHandleName"].toString();

                    if (isInterRackspaceBlock (newProcessor))
                    {
                        setNodeHandleName (nodeId, {});
                    }
                    else if (handle.isNotEmpty())
                    {
                        newNode->properties.set ("nodeHandleName", juce::String());
                        setNodeHandleName (nodeId, handle);
                    }

                    for (auto* c : connections)
                    {
                        if (graph->canConnect (*c))
                        {
                            graph->addConnection (*c);
                            changed();
                        }
                    }

                    result = true;
                }
            }
        }
    }

    changed();
    cachedObjects.rebuild();
    return result;
}

void RackSpace::setPluginBypassed (juce::uint32 nodeId, bool bypass)
{
    auto* node = graph->getNodeForId (NodeID (nodeId));

    if (node == nullptr)
        return;

    auto* processor = node->getProcessor();
    auto* internal = dynamic_cast<InternalPlugin*> (processor);

    if (internal != nullptr && ! internal->bypassable)
        return;

    if (processor->isSuspended() == bypass)
        return;

    if (internal != nullptr || ! bypass)
        processor->reset();

    if (auto* midiIn = dynamic_cast<MIDIMessageReceiver*> (processor); midiIn != nullptr && bypass)
    {
        const juce::ScopedLock sl (processor->getCallbackLock());
        midiIn->pendingBypass = true;
        changed();
        return;
    }

    if (auto* constrainer = dynamic_cast<MidiChannelRemapperProcessor*> (processor); constrainer != nullptr && bypass)
    {
        const juce::ScopedLock sl (processor->getCallbackLock());
        constrainer->pendingBypass = true;
        constrainer->pendingAllNotesOff = true;
        changed();
        return;
    }

    processor->suspendProcessing (bypass);

    if (! applyingVariation.load())
        services().broadcast ("MSG_PLUGIN_BYPASS_CHANGED");

    changed();
}

bool RackSpace::isPluginBypassed (juce::uint32 nodeId) const
{
    auto* p = getProcessorForNode (nodeId);
    return p != nullptr && p->isSuspended();
}

bool RackSpace::setPluginBusesLayout (juce::uint32 nodeId, const juce::AudioProcessor::BusesLayout& layout)
{
    auto* processor = getProcessorForNode (nodeId);

    if (processor == nullptr)
        return false;

    const bool wasSuspended = processor->isSuspended();
    processor->suspendProcessing (true);
    processor->releaseResources();
    const bool ok = processor->setBusesLayout (layout);
    processor->prepareToPlay (services().getSampleRate(), services().getBlockSize());
    processor->suspendProcessing (wasSuspended);

    // Connections to channels that are gone are dropped (one by one, so the input
    // block's counts stay exact); the graph then rebuilds for the new channel map.
    const auto connections = graph->getConnections();

    for (int i = (int) connections.size(); --i >= 0;)
        if (! graph->isConnectionLegal (connections[(size_t) i]))
            graph->removeConnection (i);

    graph->removeIllegalConnections();
    changed();
    return ok;
}

void RackSpace::rebuildInterRackspaceBlocks (int pairCount)
{
    cachedObjects.clear();
    const auto nodes = graph->getNodes();

    for (int i = nodes.size(); --i >= 0;)
    {
        auto* old = dynamic_cast<GlobalRackspace::LocalGlobalInterAudioMIDIProcessor*> (nodes[i]->getProcessor());

        if (old == nullptr)
            continue;

        const auto nodeId = nodes[i]->nodeID.uid;
        const bool isSender = old->isSender();
        juce::OwnedArray<Connection> connections;
        getConnectionsOfNode (nodeId, connections);
        const auto properties = nodes[i]->properties;
        const auto widgets = rackView != nullptr ? rackView->getWidgetsMappedToNode (nodeId)
                                                 : std::vector<std::pair<VantorWidget*, int>>();

        auto block = std::make_unique<GlobalRackspace::LocalGlobalInterAudioMIDIProcessor> (pairCount,
                                                                                           ! isGlobalOrBackgroundRackspace(),
                                                                                           isSender);
        block->setRateAndBufferSizeDetails (graph->getSampleRate(), graph->getBlockSize());
        block->prepareToPlay (graph->getSampleRate(), graph->getBlockSize());

        auto* node = addProcessorNode (std::move (block), nodeId);

        if (node == nullptr)
            continue;

        node->properties = properties;
        const auto handle = properties["nodeHandleName"].toString();

        if (handle.isNotEmpty())
        {
            node->properties.set ("nodeHandleName", juce::String());
            setNodeHandleName (nodeId, handle);
        }

        const int numParameters = node->getProcessor()->getParameters().size();

        for (auto& wp : widgets)
        {
            if (wp.second < numParameters)
            {
                wp.first->setMappedNode (nodeId);
                wp.first->setMappedParameter (wp.second);
            }
        }

        for (auto* c : connections)
        {
            if (graph->canConnect (*c))
            {
                graph->addConnection (*c);
                changed();
            }
        }

        changed();
    }

    cachedObjects.rebuild();
    services().broadcast ("MSG_RACK_SPACE_MODIFIED");

    if (auto* g = gig(); g != nullptr && g->globalRackspaceSelected)
        services().broadcast ("MSG_SHOW_GLOBAL_RACK_SPACE");
}

bool RackSpace::usesInterRackspaceChannelAbove (int channelCount) const
{
    bool uses = false;

    forEachGraphNode ([&] (Node* node)
    {
        if (uses || ! isInterRackspaceBlock (node->getProcessor()))
            return;

        for (const auto& c : graph->getConnections())
        {
            if ((c.source.nodeID == node->nodeID && c.source.channelIndex >= channelCount)
                 || (c.destination.nodeID == node->nodeID && c.destination.channelIndex >= channelCount))
            {
                uses = true;
                return;
            }
        }
    });

    return uses;
}

void RackSpace::setMidiBlockDevice (juce::uint32 nodeId, const juce::String& deviceName)
{
    auto* node = graph->getNodeForId (NodeID (nodeId));

    if (node == nullptr)
        return;

    if (auto* midiIn = dynamic_cast<MIDIMessageReceiver*> (node->getProcessor()))
    {
        midiIn->setMidiInputDevice (deviceName);
        setNodeName (node, midiIn->getName());
    }
    else if (auto* midiOut = dynamic_cast<MIDIMessageSender*> (node->getProcessor()))
    {
        midiOut->setMidiOutputDevice (deviceName);
        setNodeName (node, midiOut->getName());
        midiOut->midiDeviceChanged();
    }

    changed();
}


//==============================================================================
// Block names, handles and flags
//==============================================================================
void RackSpace::setNodeName (Node* node, const juce::String& wanted)
{
    if (node == nullptr)
        return;

    node->properties.set ("nodeName", makeUniqueNodeName (wanted, node->nodeID.uid));

    if (! services().isLoadingGig())
        services().broadcast ("MSG_PLUGIN_BLOCK_CAPTION_CHANGED");

    changed();
}

juce::String RackSpace::getNodeName (const Node* node) const
{
    if (node == nullptr)
        return {};

    auto text = node->properties["nodeName"].toString();

    if (auto* placeholder = dynamic_cast<ChameleonAudioProcessor*> (node->getProcessor()))
        text << (placeholder->loading != 0 ? " (LOADING...)" : " (MISSING)");

    return text;
}

juce::String RackSpace::getPluginName (juce::uint32 nodeId) const
{
    if (auto* p = getProcessorForNode (nodeId))
        return p->getName();

    return {};
}

juce::uint32 RackSpace::getNodeIdByName (const juce::String& wanted) const
{
    if (graph != nullptr)
        for (auto* node : graph->getNodes())
            if (node->properties["nodeName"].toString().equalsIgnoreCase (wanted))
                return node->nodeID.uid;

    return 0;
}

juce::String RackSpace::makeUniqueNodeName (const juce::String& wanted, juce::uint32 ownNodeId) const
{
    auto result = wanted;
    auto base = wanted;

    if (wanted.contains ("(") && wanted.endsWith (")"))
    {
        const int open = wanted.lastIndexOfChar ('(');
        const auto inside = wanted.substring (open + 1, wanted.length() - 1);

        if (inside.getIntValue() > 0)
            base = wanted.substring (0, open).trim();
    }

    for (int counter = 1;; ++counter)
    {
        const auto existing = getNodeIdByName (result);

        if (existing == 0 || existing == ownNodeId)
            break;

        result = base + " (" + juce::String (counter) + ")";
    }

    return result;
}

juce::String RackSpace::getNodeHandleName (juce::uint32 nodeId) const
{
    if (graph != nullptr)
        if (auto* node = graph->getNodeForId (NodeID (nodeId)))
            return node->properties["nodeHandleName"].toString();

    return {};
}

juce::uint32 RackSpace::getNodeIdByHandleName (const juce::String& handle) const
{
    if (graph != nullptr)
        for (auto* node : graph->getNodes())
            if (node->properties["nodeHandleName"].toString() == handle)
                return node->nodeID.uid;

    return 0;
}

juce::String RackSpace::makeUniqueHandleName (const juce::String& wanted) const
{
    const auto trimmed = wanted.trim();

    if (trimmed.isEmpty())
        return trimmed;

    auto isTaken = [this] (const juce::String& candidate)
    {
        if (getNodeIdByHandleName (candidate) != 0)
            return true;

        bool usedByWidget = false;

        forEachWidget ([&] (VantorWidget* w)
        {
            usedByWidget = w->handle.equalsIgnoreCase (candidate);
            return usedByWidget;
        });

        return usedByWidget;
    };

    auto candidate = trimmed;

    for (int n = 1; isTaken (candidate); ++n)
        candidate = trimmed + "_" + juce::String (n);

    return candidate;
}

bool RackSpace::setNodeHandleName (juce::uint32 nodeId, const juce::String& handle)
{
    cachedObjects.clear();

    if (auto* node = graph->getNodeForId (NodeID (nodeId)))
    {
        const auto current = node->properties["nodeHandleName"].toString();

        if (! handle.equalsIgnoreCase (current))
        {
            node->properties.remove ("nodeHandleName");
            const auto unique = makeUniqueHandleName (handle);
            const auto old = current;

            if (unique.isNotEmpty())
            {
                node->properties.set ("nodeHandleName", unique);

                if (isNodeOSCEnabled (nodeId))
                    registerBlockOSCHandle (node, unique, old);

                if (isNodeKVScriptEnabled (nodeId))
                {
                    removeScriptParameterListener (node->getProcessor());
                    attachScriptParameterListener (node->getProcessor(), unique);
                }
                else
                {
                    setNodeKVScriptEnabled (nodeId, false);
                }
            }
            else
            {
                node->properties.remove ("nodeOSCHandle");
                node->properties.remove ("nodeObjectScriptingName");
                setNodeOSCEnabled (nodeId, old, false);
                setNodeKVScriptEnabled (nodeId, false);
            }

            changed();
        }
    }

    cachedObjects.rebuild();
    return true;
}

void RackSpace::setNodeOSCEnabled (juce::uint32 nodeId, juce::String handle, bool enabled)
{
    auto* node = graph->getNodeForId (NodeID (nodeId));

    if (handle.isEmpty() || node == nullptr)
        return;

    if (enabled)
        registerBlockOSCHandle (node, handle, {});
    else
        unregisterBlockOSCHandle (node, handle);

    node->properties.set ("nodeOSCEnabled", enabled);
    changed();
}

bool RackSpace::isNodeOSCEnabled (juce::uint32 nodeId) const
{
    if (auto* node = graph->getNodeForId (NodeID (nodeId)))
        return (bool) node->properties["nodeOSCEnabled"];

    return false;
}

void RackSpace::setNodeKVScriptEnabled (juce::uint32 nodeId, bool enabled)
{
    auto* node = graph->getNodeForId (NodeID (nodeId));

    if (node == nullptr)
        return;

    removeScriptParameterListener (node->getProcessor());

    if (enabled)
        bindScriptCallbacksForBlock (node->properties["nodeHandleName"].toString(), node->getProcessor());

    node->properties.set ("nodeKVScriptEnabled", enabled);
    changed();
}

bool RackSpace::isNodeKVScriptEnabled (juce::uint32 nodeId) const
{
    if (auto* node = graph->getNodeForId (NodeID (nodeId)))
        return (bool) node->properties["nodeKVScriptEnabled"];

    return false;
}

void RackSpace::registerBlockOSCHandle (const Node* node, const juce::String& handle, const juce::String& oldHandle)
{
    if (oscManager == nullptr)
        return;

    if (oldHandle.trim().isNotEmpty())
        oscManager->removeWidgetHandle (oldHandle);

    registerPluginOSCHandle (node, handle);
}

void RackSpace::unregisterBlockOSCHandle (const Node*, juce::String handle)
{
    if (oscManager != nullptr)
        oscManager->removeWidgetHandle (handle);
}

void RackSpace::registerPluginOSCHandle (const Node* node, const juce::String& handle)
{
    if (node == nullptr || handle.isEmpty())
        return;

    if (auto* internal = dynamic_cast<InternalPlugin*> (node->getProcessor()))
        if (internal->registerOSCHandlers (handle))
            return;

    if (oscManager != nullptr)
        oscManager->registerBlockHandle (handle);
}

void RackSpace::convertLegacyBlockPositions()
{
    // The conversion needs the wiring view's visible area; without a main window the
    // positions are left as they are.
    if (! services().mainWindowExists.load())
        return;

    forEachGraphNode ([this] (Node* node)
    {
        if (node->nodeID.uid == audioInputNodeId || node->nodeID.uid == audioOutputNodeId)
        {
            node->properties.set ("x", 0);
            node->properties.set ("y", 0);
        }
        else
        {
            node->properties.set ("x", juce::jlimit (0.0, 1.0, (double) node->properties["x"]));
            node->properties.set ("y", juce::jlimit (0.0, 1.0, (double) node->properties["y"]));
        }
    });

    changed();
}

void RackSpace::removeScriptParameterListener (juce::AudioProcessor* processor)
{
    scriptParameterListeners.erase (processor);
}

void RackSpace::attachScriptParameterListener (juce::AudioProcessor* processor, const juce::String& handle)
{
    scriptParameterListeners.erase (processor);

    // A listener is made only when the rackspace script declares a parameter callback
    // for the handle; the script hosts supply that knowledge.
    juce::ignoreUnused (handle);
}

void RackSpace::bindScriptCallbacksForBlock (const juce::String& handle, juce::AudioProcessor* processor)
{
    attachScriptParameterListener (processor, handle);
}

//==============================================================================
// Variations
//==============================================================================
int RackSpace::getVariationIndexByName (const juce::String& wanted) const
{
    for (int i = 0; i < variations.size(); ++i)
        if (variations.getUnchecked (i)->name == wanted)
            return i;

    return -1;
}

juce::String RackSpace::makeUniqueVariationName (const juce::String& wanted) const
{
    auto base = wanted.trim();
    auto result = base;

    if (result.isEmpty())
        base = result = "Variation";

    if (result == "Variation")
        result << " 1";

    for (int n = 1; getVariationIndexByName (result) >= 0; ++n)
        result = base + " " + juce::String (n);

    return result;
}

juce::String RackSpace::getVariationName (int index) const
{
    if (auto* v = variations[index])
        return v->name;

    return {};
}

void RackSpace::renameVariation (int index, const juce::String& newName)
{
    auto* v = variations[index];

    if (v == nullptr || v->name == newName)
        return;

    v->name = makeUniqueVariationName (newName).trim();
    services().broadcast ("MSG_PRESET_CHANGED");
    services().broadcast ("MSG_VARIATION_SWITCHED");
    changed();
}

int RackSpace::addVariation (const juce::String& wantedName)
{
    variations.add (new RackSpacePreset (this, makeUniqueVariationName (wantedName)));
    changed();
    return variations.size() - 1;
}

bool RackSpace::deleteCurrentVariation()
{
    int current = activePreset;

    if (current < 0 || current >= variations.size() || variations.size() <= 1)
        return false;

    auto* g = gig();
    const int rackspaceIndex = g != nullptr ? g->getRackspaceIndex (this) : -1;

    if (g != nullptr && rackspaceIndex >= 0)
    {
        g->assignProgramChange (rackspaceIndex, current, -1, 0, 0, false);

        for (int i = current + 1; i < variations.size(); ++i)
        {
            const int key = g->getProgramChangeForVariation (rackspaceIndex, i);

            if (key >= 0)
            {
                g->assignProgramChange (rackspaceIndex, i, -1, 0, 0, true);
                const int bank = key >> 8;
                g->assignProgramChange (rackspaceIndex, i - 1, key & 0xff, bank / 128, bank % 128, true);
            }
        }
    }

    const int deleted = current;
    variations.remove (current, true);

    if (current >= variations.size())
        current = variations.size() - 1;

    activePreset = current;

    if (auto* v = variations[current])
        v->apply (false);

    services().broadcast ("MSG_PRESET_CHANGED");
    changed();

    applyVariationToSongParts (rackspaceIndex, deleted, current);
    return true;
}

void RackSpace::applyVariationToSongParts (int rackspaceIndex, int deletedIndex, int newCurrent)
{
    // Song parts that use this rackspace follow the renumbering; they come with the
    // setlists, which hold none yet.
    juce::ignoreUnused (rackspaceIndex, deletedIndex, newCurrent);
}

void RackSpace::switchToVariation (int index, bool storeCurrent, bool rackspaceActivation, RackSpacePreset* snapshot)
{
    if (services().getCurrentDevice() == nullptr)
        return;

    const bool currentValid = juce::isPositiveAndBelow (activePreset, variations.size());

    if (! juce::isPositiveAndBelow (index, variations.size()))
    {
        if (currentValid && rackspaceActivation)
        {
            if (snapshot != nullptr)
                snapshot->apply (false);
            else
                variations[activePreset]->apply (true);
        }

        return;
    }

    if (storeCurrent && index != activePreset && currentValid)
        variations[activePreset]->captureWidgetValues();

    auto* scheduler = ScriptCallbackScheduler::getInstance();

    if (scheduler != nullptr)
        scheduler->setHolding (true);

    const int old = activePreset;
    activePreset = index;

    if (snapshot != nullptr)
        snapshot->apply (false);
    else
        variations[index]->apply (rackspaceActivation);

    if (! services().isLoadingGig())
    {
        services().broadcast ("MSG_PRESET_CHANGED");
        services().broadcast ("MSG_VARIATION_SWITCHED");
    }

    // Callbacks queued while the variation was applied stay held until the variation
    // callbacks below have been queued.
    if (scheduler != nullptr)
        scheduler->setHolding (false);

    if (auto* script = services().gigScript)
        script->fireVariationChanged (old, index);

    if (auto* g = gig())
        if (auto* global = g->getGlobalRackspace())
            if (global != this)
                global->runVariationChangedCallback (old, index);

    runVariationChangedCallback (old, index);

    if (auto* extensions = ExternalAPI::getInstanceIfExists())
        extensions->forEachLibrary ([] (ExternalAPI::Library&) {});

    if (scheduler != nullptr)
        scheduler->releaseHeldJobs();

    changed();
}

void RackSpace::runVariationChangedCallback (int oldIndex, int newIndex)
{
    queueCallback (variationChangedCallback, { "$variation", oldIndex, newIndex },
                   [oldIndex, newIndex] (RuntimeEngine& engine, int address)
    {
        using Argument = RuntimeEngine::CallbackArgument;
        return engine.makeCallbackJob (address, { Argument::integer (oldIndex), Argument::integer (newIndex) });
    });
}

void RackSpace::runTempoChangedCallback (double tempo)
{
    queueCallback (tempoChangedCallback, { "$tempochanged", tempo }, [tempo] (RuntimeEngine& engine, int address)
    {
        return engine.makeCallbackJob (address, { RuntimeEngine::CallbackArgument::real (tempo) });
    });
}

void RackSpace::resolveOwnerCallbacks()
{
    auto& engine = getRuntimeEngine();

    for (auto [slot, name] : { std::pair<CallbackSlot*, const char*> { &variationChangedCallback, "$variation" },
                               std::pair<CallbackSlot*, const char*> { &tempoChangedCallback, "$tempochanged" } })
    {
        int address = -1, extraData = 0;

        if (! engine.findCallbackFunction (name, address, extraData))
            address = -1;

        *slot = address;
    }
}

void RackSpace::clearOwnerCallbacks()
{
    variationChangedCallback = -1;
    tempoChangedCallback = -1;
}

void RackSpace::removeWidget (VantorWidget* widget)
{
    for (auto* v : variations)
        v->removeWidget (widget);

    if (rackView != nullptr)
        rackView->forgetWidget (widget);
}

void RackSpace::addWidgetToLinkGroup (const juce::String& group, VantorWidget* widget)
{
    if (group.isEmpty())
        return;

    auto& items = widgetGroups.getGroup (group);
    items.addIfNotAlreadyThere (widget);
}

void RackSpace::refreshMidiInBlockNames()
{
    // There are no MIDI In blocks yet.
}
