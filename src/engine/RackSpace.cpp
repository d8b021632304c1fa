/*
 * Ties the parts of one rackspace together: the plug-in graph and its player, panels, variations,
 * script, OSC and the link to the gig. Most functions pass a job to one part and keep the others
 * in step, so removing a block also closes its windows, unmaps its widgets and frees its handle.
 * Blocks are addressed by node id, which a replacement keeps. A switch may run on a MIDI thread,
 * so work for the message thread is posted, and on arrival it looks the rackspace up again before
 * touching it.
 */
#include "engine/RackSpace.h"
#include "base/AudioThreadCode.h"
#include "ui/ApplicationUndoManager.h"
#include "scripthost/GigScript.h"

#include <optional>
#include <set>
#include <utility>

#include "base/KorvaneNotificationSystem.h"
#include "base/LifecycleTrace.h"
#include "base/NotificationNames.h"
#include "engine/AudioCallbackHub.h"
#include "engine/BlockWindows.h"
#include "engine/ChameleonAudioProcessor.h"
#include "engine/EngineContext.h"
#include "engine/EngineHost.h"
#include "engine/MidiPortDirectory.h"
#include "engine/RackspaceAttachments.h"
#include "engine/ExtensionEvents.h"
#include "engine/GigManager.h"
#include "engine/GigSetlists.h"
#include "engine/GlobalRackspace.h"
#include "engine/IOAudioProcessor.h"
#include "engine/InternalPlugin.h"
#include "engine/InternalPluginRegistry.h"
#include "engine/MadeFromDescription.h"
#include "engine/MidiDeviceBlock.h"
#include "engine/PanelWidget.h"
#include "engine/RackPanelView.h"
#include "engine/RackSpaceOSCCommands.h"
#include "engine/RackSpaceParameterListeners.h"
#include "engine/RackSpaceDocument.h"
#include "engine/RackSpacePlayback.h"
#include "engine/RackSpacePreset.h"
#include "engine/RackSpaceProcessorPlayer.h"
#include "engine/RackSpaceBlockNames.h"
#include "engine/RackSpaceGraphHold.h"
#include "engine/RackSpaceLoading.h"
#include "engine/RackSpaceMidiBlocks.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpaceVariations.h"
#include "engine/RackSpaceWidgets.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "script/vm/RuntimeEngine.h"
#include "script/vm/SymbolType.h"
#include "base/OptionKeys.h"
#include "base/ProgramChangeKey.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "ui/MessageBoxes.h"

namespace
{
    bool isAudioMixer (juce::AudioProcessor* processor)
    {
        // The cast yields null both for a null processor and for one that is not an internal
        // block, so either gives false.
        auto* internal = dynamic_cast<InternalPlugin*> (processor);
        return internal != nullptr
            && internal->getPluginDescription().fileOrIdentifier == InternalPluginRegistry::audioMixerIdentifier;
    }



    bool isInterRackspaceBlock (juce::AudioProcessor* p)
    {
        return dynamic_cast<GlobalRackspace::LocalGlobalInterAudioMIDIProcessor*> (p) != nullptr;
    }
}

//==============================================================================
// Rackspaces alive and parts for the message thread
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

    // Created on first use, so it exists before the first rackspace registers itself, whatever the
    // order of static initialisation.
    LiveRackspaces& liveRackspaces()
    {
        static LiveRackspaces live;
        return live;
    }

    /** Runs a part of activation or deactivation that belongs to the message thread:
        at once there, else posted to it (dropped when the rackspace is gone by then). */
    void runOnMessageThread (RackSpace& rackspace, std::function<void (RackSpace&)> part)
    {
        // Without a message manager nobody would ever deliver a posted part, so it runs here in
        // that case as well.
        if (juce::MessageManager::existsAndIsCurrentThread() || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        {
            part (rackspace);
            return;
        }

        juce::MessageManager::callAsync ([r = &rackspace, part = std::move (part)]
        {
            auto& live = liveRackspaces();
            // The lock stays held while the part runs. The destructor removes its entry under the
            // same lock, so it waits for a running part to finish, and until the entry is found
            // the captured pointer is only compared, not followed.
            const juce::ScopedLock sl (live.lock);

            if (live.all.count (r) != 0)
                part (*r);
        });
    }
}

// One lock for the whole process. The destructor sets beingDestroyed and then takes the write
// side, which it gets only once no reader is left.
juce::ReadWriteLock& RackSpace::getOSCDispatchLock() noexcept
{
    static juce::ReadWriteLock lock;
    return lock;
}

//==============================================================================
// Construction and destruction
//==============================================================================
RackSpace::RackSpace (EngineContext& engineContext, const juce::String& rackspaceName, const juce::String& prefix)
    : juce::FileBasedDocument (".rackspace", "*.rackspace", "Load a Rackspace", "Save a Rackspace"),
      scriptOwner (*this, rackspaceName),
      context (engineContext),
      name (rackspaceName),
      uid (juce::Uuid().toString()),
      oscPrefix (prefix),
      variationList (std::make_unique<RackSpaceVariations> (*this)),
      state (std::make_unique<RackSpaceState> (engineContext, [this]() -> juce::AudioProcessorGraph* { return getGraph(); })),
      midiBlockPart (std::make_unique<RackSpaceMidiBlocks> (*this)),
      loadingPart (std::make_unique<RackSpaceLoading> (*this)),
      blockNamePart (std::make_unique<RackSpaceBlockNames> (*this)),
      widgetPart (std::make_unique<RackSpaceWidgets> (*state, *variationList)),
      playback (std::make_unique<RackSpacePlayback> (*state, engineContext.getCallbackHub())),
      notifications (std::make_unique<KorvaneNotificationSystem> ("Rackspace:" + rackspaceName))
{
    LifecycleTrace::created ("RackSpace");
    state->getCachedObjects().clear();

    {
        auto& live = liveRackspaces();
        const juce::ScopedLock sl (live.lock);
        live.all.insert (this);
    }

    if (! context.state().initialising.load())
        oscManager = context.getAttachments().createOSCCommands (*this);

    state->setPanelView (context.getAttachments().createPanelView (*this));

    // The graph and the player have to be attached before the steps below, since getGraph() asks
    // playback for them. RackSpaceState was given a function instead of a pointer for the same
    // reason: no graph existed when it was made.
    playback->attach (std::make_unique<RackSpaceGraph> (*this), std::make_unique<RackSpaceProcessorPlayer> (*this));

    paramListeners = context.getAttachments().createParameterListeners (*this);

    auto* device = context.getCurrentDevice();
    // The set bits are the channels in use, so active channels 0, 1 and 4 count as 3. Without a
    // device the graph is laid out for no input and a stereo output.
    const int ins = device != nullptr ? device->getActiveInputChannels().countNumberOfSetBits() : 0;
    const int outs = device != nullptr ? device->getActiveOutputChannels().countNumberOfSetBits() : 2;
    const double sampleRate = context.getSampleRate();
    const int blockSize = context.getBlockSize();

    getGraph()->setPlayConfigDetails (ins, outs, sampleRate, blockSize);
    getGraph()->prepareToPlay (sampleRate, blockSize);

    if (auto* g = context.findGig())
        getGraph()->setPlayHead (&g->playHead);

    playback->getPlayer()->prepareForDevice (device);
    playback->getPlayer()->setProcessor (getGraph());

    createAudioBlocks();
    state->setOmniMidiInNodeId (midiBlockPart->addMidiInBlock ("OMNI"));
    // Follows createAudioBlocks because a graph without an output block is marked as not allowed
    // to rest.
    graphTopologyChanged();

    if (state->getAudioOutputBlock() != nullptr)
        state->getAudioOutputBlock()->setAllChannelGains (1.0f);

    changed();

    // Variation index 0 is valid from the start, as a new rackspace gets one variation and makes
    // it current.
    variationList->getList().add (new RackSpacePreset (this, variationList->makeUniqueVariationName ("Default")));
    variationList->setCurrentVariationIndex (0);

    if (state->getPanelView() != nullptr)
        state->getPanelView()->appendPanel (11, 12);

    // Clears the mark that changed() set during construction, so a new rackspace counts as
    // unmodified. The gig's own mark, which changed() may have raised too, stays.
    setChangedFlag (false);
}

RackSpace::RackSpaceGraph* RackSpace::getGraph() const noexcept   { return playback->getGraph(); }
bool RackSpace::isActive() const noexcept                       { return playback->isActive(); }
RackPanelView* RackSpace::getPanelView() const noexcept            { return state->getPanelView(); }
juce::uint32 RackSpace::getAudioNodeId (bool input) const noexcept
{
    return input ? state->getAudioInputNodeId() : state->getAudioOutputNodeId();
}

void RackSpace::graphTopologyChanged()
{
    // External plug-ins stop harmlessly with the faded graph; internal blocks say so.
    bool mayRest = state->getAudioOutputBlock() != nullptr;

    // One internal block that refuses is enough to keep the whole graph running; plug-ins that are
    // not internal have no say.
    forEachGraphNode ([&mayRest] (Node* node)
    {
        auto* internal = dynamic_cast<InternalPlugin*> (node->getProcessor());
        mayRest = mayRest && (internal == nullptr || internal->mayRestWhenFaded());
    });

    playback->setGraphMayRest (mayRest);
}

void RackSpace::wakeFromRest() noexcept
{
    if (playback != nullptr)
        playback->wake();
}

void RackSpace::createAudioBlocks()
{
    auto input = std::make_unique<IOAudioProcessor> (context, IOAudioProcessor::audioInput, getGraph());
    auto output = std::make_unique<IOAudioProcessor> (context, IOAudioProcessor::audioOutput, getGraph());
    // The plain pointers are taken before ownership moves to the graph, whose nodes keep the
    // blocks alive from then on. If a node cannot be added, its block is gone and the state keeps
    // no pointer to it.
    auto* in = input.get();
    auto* out = output.get();

    if (auto node = getGraph()->addNode (std::move (input)))
    {
        state->setAudioInputBlock (in, node->nodeID.uid);
        blockNamePart->setNodeName (node.get(), in->getName());
        in->setOwningRackSpace (this);
    }

    if (auto node = getGraph()->addNode (std::move (output)))
    {
        state->setAudioOutputBlock (out, node->nodeID.uid);
        blockNamePart->setNodeName (node.get(), out->getName());
        out->setOwningRackSpace (this);

        // The player reads the output block's fade in every block without going
        // through the rackspace.
        if (auto* player = playback->getPlayer())
            player->outputBlock = out;
    }
}

// Tears down from the outside in: callers on other threads are shut out first, then the gig, the
// listeners and the MIDI maps forget the rackspace, then the player leaves the audio callback, and
// after that the blocks are deleted. The graph is released at the end because most steps before it
// still reach it through getGraph().
RackSpace::~RackSpace()
{
    // A job on the script thread (a stop after a run-time error) may call this
    // rackspace's overrides: from here on none can reach it.
    scriptOwner.detachLifeline();
    beingDestroyed = true;

    // Waits for an OSC handler of this rackspace running on the receive thread; later
    // dispatches see the mark and pass it by.
    {
        const juce::ScopedWriteLock waitForHandlers (getOSCDispatchLock());
    }

    {
        auto& live = liveRackspaces();
        const juce::ScopedLock sl (live.lock);
        live.all.erase (this);
    }

    try
    {
        scriptOwner.stopScript (true);

        if (auto* scheduler = ScriptCallbackScheduler::getInstance())
            scheduler->setOwnerCallbacksStopped (true);
        playback->cancelFade();
        loadingPart->cancelDeferredLoad();

        if (auto* g = context.findGig())
        {
            const int index = g->getRackspaceIndex (this);

            if (index >= 0)
            {
                // The rackspace's own keys go first; the renumbering then moves those of the
                // rackspaces above it down into the free index. A negative index means the gig
                // does not list this rackspace, and its numbering is left alone.
                g->removeProgramChangesOfRackspace (index);
                g->renumberProgramChangesAfterDeletion (index);
            }
        }

        scriptOwner.removeAllScriptParameterListeners();
        blockNamePart->forgetOSCEchoes();
        removeAllChangeListeners();

        // A rackspace deleted while active must leave nothing pointing at it.
        if (notifications != nullptr)
            if (auto* broadcaster = (&context.getBroadcaster()))
                broadcaster->removeActionListener (notifications.get());

        if (auto* listener = (&context.getMidiControl()))
            if (listener->getActiveAssignments() == &state->getMidiAssignments())
                listener->setActiveRackspaceMaps (nullptr, nullptr);

        resetBlocksAndWidgets();

        {
            // Suspended under the graph's lock, so that the change does not fall into the middle
            // of an audio block.
            const RackSpaceGraph::LockScope locked (*getGraph());
            getGraph()->suspendProcessing (true);

            if (state->getAudioInputBlock() != nullptr)
                state->getAudioInputBlock()->suspendProcessing (true);
        }

        if (context.state().mainWindowExists.load())
        {
            clearUndoHistoryNow();
            context.broadcast (NotificationNames::undoUnsupported);

            if (state->getPanelView() != nullptr)
                state->getPanelView()->leaveEditMode();
        }

        // The player has to leave the hub before releasePlayer below, or the audio callback could
        // still call a player that no longer exists.
        if (auto* hub = (&context.getCallbackHub()))
            hub->removeAudioCallback (playback->getPlayer());

        if (auto* windows = (&context.getBlockWindows()))
            windows->closeAllWindows (*this);

        // With the view gone, the removePlugin calls below find no widgets to unmap.
        state->setPanelView (nullptr);
        playback->releasePlayer();
        oscManager.reset();

        removeAllPlugins (false);

        // removeAllPlugins passes over the audio input and output blocks, so they are removed here
        // one by one.
        if (state->getAudioInputNodeId() != 0)
            removePlugin (state->getAudioInputNodeId(), false);

        if (state->getAudioOutputNodeId() != 0)
            removePlugin (state->getAudioOutputNodeId(), false);

        state->setAudioInputBlock (nullptr, 0);
        state->setAudioOutputBlock (nullptr, 0);
        paramListeners.reset();
        playback->releaseGraph();
    }
    catch (...)
    {
        // A failing plug-in must not stop the tear-down of the others.
    }

    // Stands after the try block, so the callbacks stopped at its start are let go again even when
    // an exception cut the tear-down short.
    if (auto* scheduler = ScriptCallbackScheduler::getInstance())
        scheduler->setOwnerCallbacksStopped (false);

    LifecycleTrace::deleted ("RackSpace");
}

//==============================================================================
// The document
//==============================================================================
std::unique_ptr<juce::XmlElement> RackSpace::createProcessorXml (const Node& node, bool uncompressedState) const
{
    return RackSpaceDocument::createProcessorXml (*this, node, uncompressedState);
}

bool RackSpace::restoreProcessorFromXml (const juce::XmlElement& element, bool placeholders, bool newIds,
                                         const std::function<void (const juce::String&)>& progress)
{
    // The document reports the node it created through lastRestoredNode, which is how
    // duplicatePlugin gets hold of its copy.
    return RackSpaceDocument (*this).restoreProcessorFromXml (element, placeholders, newIds, progress, lastRestoredNode);
}

std::unique_ptr<juce::XmlElement> RackSpace::createXml (bool uncompressedState)
{
    return RackSpaceDocument (*this).createXml (uncompressedState);
}

void RackSpace::restoreFromXml (const juce::XmlElement& element, int& maxInputChannel, int& maxOutputChannel,
                                bool asCopy, bool placeholders,
                                const std::function<void (const juce::String&)>& progress)
{
    RackSpaceDocument (*this).restoreFromXml (element, maxInputChannel, maxOutputChannel, asCopy, placeholders, progress);
}

juce::Result RackSpace::loadDocument (const juce::File& file)   { return RackSpaceDocument (*this).load (file); }
juce::Result RackSpace::saveDocument (const juce::File& file)   { return RackSpaceDocument (*this).save (file); }

void RackSpace::changed()
{
    juce::FileBasedDocument::changed();

    // An edit to a rackspace is also an edit to the gig around it, so the gig's mark is raised
    // unless it already stands.
    if (auto* g = context.findGig())
        if (! g->hasChangedSinceSaved())
            g->setChangedFlag (true);
}

juce::String RackSpace::getDocumentTitle()   { return name; }

juce::File RackSpace::getLastDocumentOpened()                  { return juce::File (lastDocumentPath); }
void RackSpace::setLastDocumentOpened (const juce::File& file) { lastDocumentPath = file.getFullPathName(); }

void RackSpace::suspendBlockUnderGraphLock (juce::AudioProcessor& block)
{
    if (auto* graph = getGraph())
    {
        // Holding the graph's lock keeps the audio thread out of the blocks while the flag
        // changes. Without a graph there is nothing to lock and the flag is set directly.
        const RackSpaceGraph::LockScope locked (*graph);
        block.suspendProcessing (true);
        return;
    }

    block.suspendProcessing (true);
}

void RackSpace::keepRemovedPlugin (Node::Ptr node)
{
    // The counted pointer keeps the plug-in alive in the gig's cache after it has left the graph;
    // without a gig it goes with its last reference.
    if (auto* g = context.findGig())
        g->cachePluginInstance (node);
}

KV_AUDIO_THREAD_CODE void RackSpace::advanceGigPlayHead (int numSamples) noexcept
{
    if (auto* g = context.findGig())
        g->playHead.advance (numSamples);
}

//==============================================================================
// Activation
//==============================================================================
void RackSpace::activate (bool refreshWidgets)
{
    ++activationCount;
    playback->startPlaying();

    applyActivationSetting (settings.syncClock);

    // The ids are gathered first, so that the panels are walked once for all blocks together and
    // not once for each block.
    juce::Array<juce::uint32> refreshNodes;

    forEachInternalPlugin ([&] (InternalPlugin* p, juce::uint32 nodeId)
    {
        p->rackspaceActivated();

        if (p->refreshWidgetsOnActivation)
            refreshNodes.add (nodeId);
    });

    if (! refreshNodes.isEmpty() && state->getPanelView() != nullptr)
    {
        state->getPanelView()->visitWidgets ([&] (PanelWidget* w)
        {
            // The widget's own current value is applied again to bring its block in line. The
            // visitor returns false because true would end the visit.
            if (refreshNodes.contains (w->getMappedNodeId()))
                w->applyStoredValue (w->getValue());

            return false;
        });
    }

    // One pair of maps is active at a time and belongs to the rackspace the performer switched to.
    // A global or background rackspace plays beside it and must not push its maps aside;
    // deactivateBeforeFade makes the same exception.
    if (! isGlobalOrBackgroundRackspace())
        if (auto* listener = (&context.getMidiControl()))
            listener->setActiveRackspaceMaps (&state->getMidiAssignments(), &state->getConsumedMidiEvents());

    if (auto* broadcaster = (&context.getBroadcaster()))
        broadcaster->addActionListener (notifications.get());

    // A switch on a MIDI input thread (which may hold the MIDI-callback lock) never
    // waits for the message thread: what belongs there is posted to it instead.
    runOnMessageThread (*this, [this] (RackSpace&)
    {
        if (playback->isActive())
            if (auto* g = context.findGig())
                addChangeListener (g);
    });

    if (refreshWidgets && state->getPanelView() != nullptr)
    {
        state->getPanelView()->visitWidgets ([] (PanelWidget* w)
        {
            w->forgetLastSentValues();

            if (w->ignoresVariations)
                w->notifyValueChanged (w->getValue());

            return false;
        });
    }

    playback->setActive (true);

    if (! context.isLoadingGig())
    {
        // Blocks that are not loaded yet leave the notices to the end of their loading.
        if (loadingPart->activationNoticesGoOutNow())
            deliverActivationNotices();
    }

    reopenPluginWindowsOnActivate();
}

void RackSpace::deliverActivationNotices()
{
    if (auto* extensions = context.state().extensionEvents.load(); extensions != nullptr && ! isTunerRackspace() && ! isGlobalOrBackgroundRackspace())
        extensions->rackspaceActivated (*this);

    // The address is parked while it is queued, so the callback cannot queue itself.
    scriptOwner.queueCallback (scriptOwner.activateCallback, "$activate");
}

void RackSpace::deactivate (bool immediately, bool stopScriptToo)
{
    // The bookkeeping comes first in both cases, so the rackspace already counts as inactive while
    // its sound is still fading.
    deactivateBeforeFade (stopScriptToo);

    if (immediately)
        playback->stopNow();
    else
        playback->startFade (settings);
}

void RackSpace::deactivateBeforeFade (bool stopScriptToo)
{
    playback->setActive (false);

    // A rackspace left before its blocks have finished loading must not be announced as activated
    // afterwards.
    loadingPart->dropPendingActivationNotices();

    if (stopScriptToo)
    {
        scriptOwner.stopGeneratorTimer();

        // The order matters here: the queues are emptied first, then $sysclean runs at once while
        // the virtual machine still holds the script's state, and only after that is the machine
        // reset.
        if (auto* scheduler = ScriptCallbackScheduler::getInstance())
            scheduler->clearQueues (false);

        scriptOwner.runCallbackNow (scriptOwner.sysCleanCallback, "$sysclean");

        scriptOwner.resetVirtualMachine();
        scriptOwner.unregisterOSCHandlers();
        scriptOwner.releaseEventSources();
        scriptOwner.resetVirtualMachine();
    }

    if (! context.isLoadingGig())
    {
        scriptOwner.stopGeneratorTimer();

        scriptOwner.queueCallback (scriptOwner.deactivateCallback, "$deactivate");
    }

    if (! isGlobalOrBackgroundRackspace())
        if (auto* listener = (&context.getMidiControl()))
            listener->setActiveRackspaceMaps (nullptr, nullptr);

    // Keeps the widget positions of the moment in the current variation, except in setlist mode.
    // It has to come before resetBlocksAndWidgets, which puts the on-load value over the captured
    // one for widgets that update on activation.
    if (! context.isSetlistMode())
        if (auto* current = variationList->getVariation (variationList->getCurrentVariationIndex()))
            current->captureWidgetValues();

    if (auto* broadcaster = (&context.getBroadcaster()))
        broadcaster->removeActionListener (notifications.get());

    // As in activate: off the message thread its parts are posted, never waited for.
    runOnMessageThread (*this, [this] (RackSpace&)
    {
        // A quick switch back can make the rackspace active again before a posted part runs; its
        // listeners and selection then have to stay.
        if (playback->isActive())
            return;

        removeAllChangeListeners();

        if (state->getPanelView() != nullptr)
        {
            state->getPanelView()->clearSelectionAndCurrentPanel();
        }
    });

    resetBlocksAndWidgets();
    closePluginWindowsOnDeactivate();
}

void RackSpace::resetBlocksAndWidgets()
{
    // The flag is cleared first and raised again by any block whose reset returns true, so a
    // single such block is enough to set it.
    playback->setBlocksStillActive (false);

    forEachInternalPlugin ([this] (InternalPlugin* p, juce::uint32)
    {
        if (p->resetBlockState (settings.useHoldover))
            playback->setBlocksStillActive (true);
    });

    if (state->getPanelView() != nullptr)
    {
        state->getPanelView()->visitWidgets ([] (PanelWidget* w)
        {
            w->valueSetBySystem = true;
            w->forgetLastSentValues();
            return false;
        });
    }

    // Goes through all variations and not just the current one, so whichever is recalled next
    // starts these widgets at their on-load value.
    for (auto* variation : variationList->getList())
        for (auto& e : variation->entries)
            if (e.widget != nullptr && e.widget->updateOnActivateRackspace)
                e.value = e.onLoadValue;
}

// Link takes precedence: MIDI clock is followed only when the setting asks for it and Link is off.
// isSyncedToMidiClock reports by the same rule.
void RackSpace::applyActivationSetting (bool followMidiClock)
{
    // An atomic the audio thread reads: stored without the audio-callback lock, so an
    // activation on a MIDI thread never holds a lock the audio thread waits for.
    if (auto* g = context.findGig())
        g->playHead.midiClockSync = followMidiClock && ! g->isLinkEnabled();

    // The next tempo from MIDI clock applies to this rackspace even when it equals the
    // last one reported.
    if (auto* devices = dynamic_cast<KVAudioDeviceManager*> ((&context.getDeviceManager())))
        devices->forgetMidiClockTempo();
}

void RackSpace::closePluginWindowsOnDeactivate()
{
    // The posted function takes the uid and a weak reference to the gig, not this rackspace,
    // because either can be deleted before it runs. It then looks the rackspace up by uid and does
    // nothing when none is found.
    const auto id = uid;

    juce::MessageManager::callAsync ([id, gig = juce::WeakReference<GigManager> (context.findGig())]
    {
        auto* g = gig.get();

        if (g == nullptr || ! g->getContext().getBoolOption (OptionKeys::closePluginsAutomatically))
            return;

        if (auto* r = g->getRackspaceByUid (id))
        {
            auto* windows = &g->getContext().getBlockWindows();

            r->forEachGraphNode ([r, windows] (Node* node)
            {
                // Only a window that was hidden here gets the mark. For every other block an old
                // mark is removed, so a window the user had closed does not come back on the next
                // activation.
                if (windows != nullptr && windows->hideWindow (*r, node->nodeID.uid))
                    node->properties.set ("WasClosedAutomatically", true);
                else
                    node->properties.remove ("WasClosedAutomatically");
            });
        }
    });
}

void RackSpace::reopenPluginWindowsOnActivate()
{
    const auto id = uid;

    juce::MessageManager::callAsync ([id, gig = juce::WeakReference<GigManager> (context.findGig())]
    {
        auto* g = gig.get();
        auto* r = g != nullptr ? g->getRackspaceByUid (id) : nullptr;

        if (r == nullptr)
            return;

        auto* windows = &g->getContext().getBlockWindows();

        // Without the option the other rackspaces' windows stay open; the ones this
        // rackspace kept open come in front of them (unless another rackspace has been
        // switched to meanwhile), so that the performer sees the editors of what plays.
        if (! g->getContext().getBoolOption (OptionKeys::closePluginsAutomatically))
        {
            if (windows != nullptr && r->isActive())
                windows->bringWindowsToFront (*r);
            return;
        }

        r->forEachGraphNode ([r, windows] (Node* node)
        {
            // The mark is used up once the window is shown, so one automatic close leads to one
            // reopening.
            if ((bool) node->properties["WasClosedAutomatically"])
            {
                if (windows != nullptr)
                    windows->showWindow (*r, *node);

                node->properties.remove ("WasClosedAutomatically");
            }
        });
    });
}

//==============================================================================
// Visits
//==============================================================================
void RackSpace::forEachPlugin (const std::function<void (juce::AudioProcessor*, juce::uint32)>& function) const
{
    // Walks the graph's own node list, so the function must not add or remove blocks during the
    // visit. removeAllPlugins uses an index loop for that reason.
    if (getGraph() != nullptr)
        for (auto* node : getGraph()->getNodes())
            function (node->getProcessor(), node->nodeID.uid);
}

void RackSpace::forEachWidget (const std::function<bool (PanelWidget*)>& function) const
{
    widgets().forEachWidget (function);
}

void RackSpace::forEachGraphNode (const std::function<void (Node*)>& function) const
{
    if (getGraph() != nullptr)
        for (auto* node : getGraph()->getNodes())
            function (node);
}

void RackSpace::forEachInternalPlugin (const std::function<void (InternalPlugin*, juce::uint32)>& function) const
{
    if (getGraph() != nullptr)
        for (auto* node : getGraph()->getNodes())
            if (auto* p = dynamic_cast<InternalPlugin*> (node->getProcessor()))
                function (p, node->nodeID.uid);
}

void RackSpace::removeAllPlugins (bool keepInterRackspaceBlocks)
{
    if (getGraph() == nullptr)
        return;

    // Counts down because each removal shortens the list and moves the later nodes. The audio
    // input and output blocks are recognised by their ids and passed over, as the rackspace needs
    // them.
    for (int i = getGraph()->getNumNodes(); --i >= 2;)
    {
        auto node = getGraph()->getNode (i);

        if (node == nullptr)
            continue;

        // The id is copied before the removal, which takes the node out of the graph.
        const auto id = node->nodeID.uid;

        if (id == state->getAudioInputNodeId() || id == state->getAudioOutputNodeId())
            continue;

        // Only the global rackspace keeps its inter-rackspace blocks, and only when the caller
        // asks for it; elsewhere the argument changes nothing.
        if (keepInterRackspaceBlocks && isGlobalRackspace() && isInterRackspaceBlock (node->getProcessor()))
            continue;

        removePlugin (id, false);
    }

    changed();
}

juce::AudioProcessor* RackSpace::getProcessorForNode (juce::uint32 nodeId) const
{
    // Null for an unknown id, and also once the graph has been released, so callers have to test
    // the result.
    if (auto* graph = playback->getGraph())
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
        // Without a gig there is no other rackspace that could be the edited one, so the answer is
        // true.
        auto* g = r->getContext().findGig();
        return g == nullptr || g->getEditedRackspace() == r;
    }
}

int RackSpace::addPlugin (const juce::PluginDescription& description, juce::uint32 nodeId)
{
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    // The gig makes the instance when there is one; otherwise it comes straight from the format
    // manager, at the engine's sample rate and block size. Either way a null instance ends in -1,
    // with the rackspace unchanged.
    if (auto* g = context.findGig())
        instance = g->createPluginInstance (description, true, error);
    else if (auto* fm = (&context.getFormatManager()))
        instance = fm->createPluginInstance (description, context.getSampleRate(), context.getBlockSize(), error);

    if (instance == nullptr)
        return -1;

    // Has to happen before the next line, which moves the instance into the graph.
    rememberMadeFromDescription (instance.get(), description);
    auto* node = addProcessorNode (std::move (instance), nodeId);

    if (node == nullptr)
        return -1;

    const auto id = node->nodeID.uid;

    if (description.pluginFormatName.equalsIgnoreCase (InternalPlugin::formatName) && isEditedRackspace (this))
    {
        if (auto* midiIn = dynamic_cast<MidiDeviceBlock*> (node->getProcessor()); midiIn != nullptr && midiIn->isMidiInputBlock())
        {
            midiIn->addedToEditedRackspace();
            midiIn->setScriptOwner (&scriptOwner);

            if (description.descriptiveName.equalsIgnoreCase ("OSC"))
            {
                // The handle is set before OSC is enabled, because enabling is given the handle
                // that the block has by then.
                blockNamePart->setNodeHandleName (id, "midi_osc");
                blockNamePart->setNodeOSCEnabled (id, blockNamePart->getNodeHandleName (id), true);
            }
        }
    }

    changed();
    context.broadcast (NotificationNames::rackSpaceModified);

    if (auto* g = context.findGig(); g != nullptr && g->globalRackspaceSelected)
        context.broadcast (NotificationNames::showGlobalRackSpace);

    return (int) id;
}

RackSpace::Node* RackSpace::addProcessorNode (std::unique_ptr<juce::AudioProcessor> processor, juce::uint32 nodeId)
{
    if (processor == nullptr)
        return nullptr;

    // An id of 0 lets the graph choose a new one. With any other id the block that now has it is
    // removed first, so the new block takes its place under the same id.
    if (nodeId != 0)
    {
        removePlugin (nodeId, false);

        // The graph prepares only node ids it has never prepared, so a block put under
        // an id a removed block had (a replacement, a rebuilt block) would play its first
        // block unprepared, and a plug-in may crash there. It is prepared here, before
        // the audio thread can reach it.
        if (getGraph()->getSampleRate() > 0.0 && getGraph()->getBlockSize() > 0)
        {
            processor->setRateAndBufferSizeDetails (getGraph()->getSampleRate(), getGraph()->getBlockSize());
            processor->prepareToPlay (getGraph()->getSampleRate(), getGraph()->getBlockSize());
        }
    }

    auto node = getGraph()->addNode (std::move (processor), NodeID (nodeId));

    if (node == nullptr)
        return nullptr;

    blockNamePart->setNodeName (node.get(), node->getProcessor()->getName());

    if (auto* internal = dynamic_cast<InternalPlugin*> (node->getProcessor()))
        internal->setOwningRackSpace (this);

    graphTopologyChanged();
    changed();
    // The plain pointer stays valid after the local reference ends because the graph holds one of
    // its own; it lasts until the node is removed.
    return node.get();
}

bool RackSpace::addConnection (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel)
{
    // Both ends have to exist. An unknown node gives false before anything is marked as changed.
    if (getGraph()->getNodeForId (NodeID (srcNode)) == nullptr || getGraph()->getNodeForId (NodeID (dstNode)) == nullptr)
        return false;

    const bool result = getGraph()->addConnection (srcNode, srcChannel, dstNode, dstChannel);
    changed();
    return result;
}

bool RackSpace::removeConnection (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel)
{
    if (getGraph()->getNodeForId (NodeID (srcNode)) == nullptr || getGraph()->getNodeForId (NodeID (dstNode)) == nullptr)
        return false;

    const bool result = getGraph()->removeConnection (srcNode, srcChannel, dstNode, dstChannel);
    changed();
    return result;
}

bool RackSpace::removeAllConnectionsOfNode (juce::uint32 nodeId)
{
    bool removed = false;
    const auto connections = getGraph()->getConnections();

    // The graph removes by index and its list shrinks each time. Going down keeps the lower
    // indices matched to the list copied above; going up would remove the wrong connections.
    for (int i = (int) connections.size(); --i >= 0;)
    {
        const auto& c = connections[(size_t) i];

        if (c.source.nodeID.uid == nodeId || c.destination.nodeID.uid == nodeId)
        {
            getGraph()->removeConnection (i);
            removed = true;
        }
    }

    changed();
    return removed;
}

// Everything that refers to the block lets go of it before the node leaves the graph: its windows,
// its OSC handle, the widgets mapped to it and the script's parameter listener. After removeNode
// the node pointer must not be used, since the block may be deleted by then.
bool RackSpace::removePlugin (juce::uint32 nodeId, bool rebuildCache)
{
    auto* node = getGraph() != nullptr ? getGraph()->getNodeForId (NodeID (nodeId)) : nullptr;

    if (node == nullptr)
        return false;

    if (auto* windows = (&context.getBlockWindows()))
        windows->closeWindows (*this, nodeId);
    blockNamePart->unregisterBlockOSCHandle (node, blockNamePart->getNodeHandleName (nodeId));

    if (state->getPanelView() != nullptr)
    {
        state->getPanelView()->visitWidgets ([nodeId] (PanelWidget* w)
        {
            if (w->getMappedNodeId() == nodeId)
                w->setMappedNode (0);

            return false;
        });
    }

    scriptOwner.removeScriptParameterListener (node->getProcessor());

    const bool removed = getGraph()->removeNode (NodeID (nodeId));

    // A caller with more changes to come passes false and rebuilds the cached objects once at its
    // end, as replacePlugin does.
    if (rebuildCache)
        state->getCachedObjects().rebuild();

    if (removed)
        changed();

    return removed;
}

// Copies a block by writing it to XML and restoring that under a new id, so the copy starts with
// the saved state of the source. Returns 0 when the block could not be written or restored.
juce::uint32 RackSpace::duplicatePlugin (const Node& node)
{
    auto xml = createProcessorXml (node, false);

    if (xml == nullptr)
        return 0;

    const auto sourceName = blockNamePart->getNodeName (&node);
    // Cleared first, so that a node left from an earlier restore is not taken for the copy when
    // this restore fails.
    lastRestoredNode = nullptr;
    restoreProcessorFromXml (*xml, false, true, {});

    auto* copy = lastRestoredNode;

    if (copy == nullptr)
        return 0;

    blockNamePart->setNodeName (copy, sourceName);

    if (auto* internal = dynamic_cast<InternalPlugin*> (copy->getProcessor()))
        if (isEditedRackspace (this))
            internal->blockDuplicated();

    return copy->nodeID.uid;
}

bool RackSpace::replacePlugin (juce::uint32 nodeId, const juce::PluginDescription& description)
{
    // The cached objects may refer to the old block, so they are dropped before the exchange and
    // rebuilt at the end on every path.
    state->getCachedObjects().clear();
    bool result = false;

    if (auto* node = getGraph()->getNodeForId (NodeID (nodeId)))
    {
        auto* oldProcessor = node->getProcessor();

        auto* oldMidiBlock = dynamic_cast<MidiDeviceBlock*> (oldProcessor);

        if (oldMidiBlock != nullptr
             && description.name.startsWith (oldMidiBlock->isMidiInputBlock() ? InternalPluginRegistry::midiInBaseName
                                                                              : InternalPluginRegistry::midiOutBaseName))
        {
            // A MIDI block asked to become another of the same direction just changes its device
            // and keeps its node, connections and widgets. The result is false here because no
            // block was replaced.
            midiBlockPart->setMidiBlockDevice (nodeId, description.descriptiveName);
            result = false;
        }
        else
        {
            const bool mixerToMixer = isAudioMixer (oldProcessor)
                                       && description.fileOrIdentifier == InternalPluginRegistry::audioMixerIdentifier;
            juce::MemoryBlock mixerState;
            juce::AudioProcessor::BusesLayout mixerLayout;
            std::vector<std::pair<PanelWidget*, int>> mixerWidgets;

            if (mixerToMixer)
            {
                // State, layout and widget mappings are read now because addProcessorNode removes
                // the old mixer, and removePlugin sets its widgets to node 0.
                oldProcessor->getStateInformation (mixerState);
                mixerLayout = oldProcessor->getBusesLayout();

                if (state->getPanelView() != nullptr)
                    mixerWidgets = state->getPanelView()->findWidgetsMappedToNode (nodeId);
            }

            juce::OwnedArray<Connection> connections;
            // Connections and properties belong to the old node too, so they are copied before it
            // goes and put back on the new one below.
            getGraph()->getConnectionsOfNode (nodeId, connections);
            const auto properties = node->properties;

            // A plug-in that cannot be created leaves the old block as it was.
            juce::String error;
            std::unique_ptr<juce::AudioPluginInstance> instance;

            if (auto* g = context.findGig())
                instance = g->createPluginInstance (description, true, error);
            else if (auto* fm = (&context.getFormatManager()))
                instance = fm->createPluginInstance (description, context.getSampleRate(), context.getBlockSize(), error);

            if (instance != nullptr)
            {
                auto* newNode = addProcessorNode (std::move (instance), nodeId);

                if (newNode != nullptr && newNode->nodeID.uid == nodeId)
                {
                    auto* newProcessor = newNode->getProcessor();

                    if (mixerToMixer && isAudioMixer (newProcessor))
                    {
                        newProcessor->setStateInformation (mixerState.getData(), (int) mixerState.getSize());

                        if (! mixerLayout.inputBuses.isEmpty())
                        {
                            auto layout = newProcessor->getBusesLayout();
                            // Only the buses both mixers have are carried over: from eight inputs
                            // to four, the first four take the old sets and the rest are dropped;
                            // from four to eight, the last four keep what the new mixer came with.
                            const int shared = juce::jmin (mixerLayout.inputBuses.size(), layout.inputBuses.size());

                            for (int i = 0; i < shared; ++i)
                                layout.inputBuses.set (i, mixerLayout.inputBuses[i]);

                            setPluginBusesLayout (nodeId, layout);
                        }

                        const int numParameters = newProcessor->getParameters().size();

                        for (auto& wp : mixerWidgets)
                        {
                            // A smaller mixer has fewer parameters, so a widget whose index lies
                            // beyond them stays unmapped.
                            if (wp.second < numParameters)
                            {
                                wp.first->setMappedNode (nodeId);
                                wp.first->setMappedParameter (wp.second);
                            }
                        }
                    }

                    // The copied properties overwrite what addProcessorNode had stored on the
                    // node, so the name is set again on the next line.
                    newNode->properties = properties;
                    blockNamePart->setNodeName (newNode, newProcessor->getName());

                    const auto handle = properties["nodeHandleName"].toString();

                    if (isInterRackspaceBlock (newProcessor))
                    {
                        blockNamePart->setNodeHandleName (nodeId, {});
                    }
                    else if (handle.isNotEmpty())
                    {
                        // removePlugin has unregistered the old handle. The copied property is
                        // emptied first, so that setNodeHandleName starts from a block without one
                        // and gives it the handle afresh.
                        newNode->properties.set ("nodeHandleName", juce::String());
                        blockNamePart->setNodeHandleName (nodeId, handle);
                    }

                    for (auto* c : connections)
                    {
                        // The new block may have fewer channels or no MIDI, so a connection it
                        // cannot take is left out.
                        if (getGraph()->canConnect (*c))
                        {
                            getGraph()->addConnection (*c);
                            changed();
                        }
                    }

                    result = true;
                }
            }
        }
    }

    changed();
    state->getCachedObjects().rebuild();
    return result;
}

void RackSpace::setPluginBypassed (juce::uint32 nodeId, bool bypass)
{
    auto* node = getGraph()->getNodeForId (NodeID (nodeId));

    if (node == nullptr)
        return;

    auto* processor = node->getProcessor();
    auto* internal = dynamic_cast<InternalPlugin*> (processor);

    if (internal != nullptr && ! internal->bypassable)
        return;

    // Nothing happens when the block is already in the wanted state, so it is not reset and no
    // notice goes out for it.
    if (processor->isSuspended() == bypass)
        return;

    {
        const RackSpaceGraph::LockScope locked (*getGraph());

        // An internal block is reset in both directions, any other plug-in only when it comes
        // back, so that it does not resume with old sound in its buffers.
        if (internal != nullptr || ! bypass)
            processor->reset();

        // A block that defers its bypass is not suspended here, so isPluginBypassed still answers
        // from its old state when this returns, and no bypass notice is sent from here.
        if (internal != nullptr && bypass && internal->deferBypass())
        {
            changed();
            return;
        }

        processor->suspendProcessing (bypass);
    }

    // Applying a variation can switch many blocks, so no notice goes out for each of them then.
    if (! playback->isApplyingVariation())
        context.broadcast (NotificationNames::pluginBypassChanged);

    changed();
}

bool RackSpace::isPluginBypassed (juce::uint32 nodeId) const
{
    auto* p = getProcessorForNode (nodeId);
    // Bypass is read from the suspended state and has no flag of its own, so a block suspended for
    // another reason also counts as bypassed. An unknown id gives false.
    return p != nullptr && p->isSuspended();
}

namespace
{
    /** Where a channel of a block's buses on one side goes when the buses change: the
        same position in the bus of the same index, counted across the new buses; -1
        when that bus is gone or is now too narrow for it. */
    int channelAfterLayoutChange (int channel, const juce::Array<juce::AudioChannelSet>& oldBuses,
                                  const juce::Array<juce::AudioChannelSet>& newBuses)
    {
        int oldStart = 0, newStart = 0;

        // With old buses of 2 and 2 channels and new ones of 1 and 2, channel 3 is position 1 of
        // bus 1, which now starts at 1, and becomes channel 2. Channel 1 is position 1 of bus 0,
        // which has a single channel left, and gives -1.
        for (int bus = 0; bus < oldBuses.size(); ++bus)
        {
            const int oldSize = oldBuses.getReference (bus).size();

            if (channel < oldStart + oldSize)
            {
                const int position = channel - oldStart;

                if (bus >= newBuses.size() || newBuses.getReference (bus).size() <= position)
                    return -1;

                return newStart + position;
            }

            oldStart += oldSize;

            if (bus < newBuses.size())
                newStart += newBuses.getReference (bus).size();
        }

        return -1;
    }
} // namespace

// A new bus layout, the block and the graph suspended meanwhile; the block's connections
// are re-wired bus by bus: a channel keeps its place in its bus, one whose bus is gone or
// now too narrow loses its connections, and MIDI connections stay as they are.
bool RackSpace::setPluginBusesLayout (juce::uint32 nodeId, const juce::AudioProcessor::BusesLayout& layout)
{
    auto* processor = getProcessorForNode (nodeId);

    if (processor == nullptr)
        return false;

    // Every block plays under its callback lock until the block is back.
    const RackSpaceGraph::LockScope locked (*getGraph());
    // Remembered so that a block the user had bypassed is still bypassed after the change.
    const bool wasSuspended = processor->isSuspended();

    if (! wasSuspended)
    {
        processor->suspendProcessing (true);
        processor->releaseResources();
    }

    bool ok = false;

    {
        // The audio thread stays out of the graph until the new channel map is wired
        // and its render sequence primed.
        const RackSpaceGraphHold hold (*getGraph(), [this] { playback->getPlayer()->primeGraph(); }, [this] { return playback->isActive(); });

        // The old layout has to be read before setBusesLayout, since it tells which bus each old
        // channel number belonged to. The connections come off first because their channel numbers
        // are valid only for that layout.
        const auto oldLayout = processor->getBusesLayout();
        juce::OwnedArray<Connection> connections;
        getGraph()->getConnectionsOfNode (nodeId, connections);

        for (auto* c : connections)
            getGraph()->removeConnection (*c);

        ok = processor->setBusesLayout (layout);

        // What the processor took, which is the old layout when it refused the new one.
        const auto newLayout = processor->getBusesLayout();

        for (auto* c : connections)
        {
            auto rewired = *c;

            // A MIDI connection uses one fixed channel index that belongs to no bus, so the bus
            // arithmetic must not touch it.
            if (c->source.channelIndex != juce::AudioProcessorGraph::midiChannelIndex
                && c->destination.channelIndex != juce::AudioProcessorGraph::midiChannelIndex)
            {
                if (c->source.nodeID.uid == nodeId)
                    rewired.source.channelIndex = channelAfterLayoutChange (c->source.channelIndex,
                                                                            oldLayout.outputBuses, newLayout.outputBuses);

                if (c->destination.nodeID.uid == nodeId)
                    rewired.destination.channelIndex = channelAfterLayoutChange (c->destination.channelIndex,
                                                                                 oldLayout.inputBuses, newLayout.inputBuses);

                // A negative channel means that its place is gone, so the connection is not made
                // again.
                if (rewired.source.channelIndex < 0 || rewired.destination.channelIndex < 0)
                    continue;
            }

            if (getGraph()->canConnect (rewired) && getGraph()->addConnection (rewired))
                changed();
        }

        // A processor that was never prepared reports 0 for these, and the engine's own values
        // stand in.
        const double rate = processor->getSampleRate() > 0.0 ? processor->getSampleRate() : context.getSampleRate();
        const int blockSize = processor->getBlockSize() > 0 ? processor->getBlockSize() : context.getBlockSize();
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);

        // Resumed only after prepareToPlay, so the block does not play with resources sized for
        // the old layout.
        if (! wasSuspended)
            processor->suspendProcessing (false);

        // The render sequence is built again for the block's new channel count, even
        // when the block had no connections to re-wire.
        if (getGraph()->getSampleRate() > 0.0 && getGraph()->getBlockSize() > 0)
            getGraph()->prepareToPlay (getGraph()->getSampleRate(), getGraph()->getBlockSize());
    }

    changed();
    return ok;
}

//==============================================================================
// Block names, handles and flags
//==============================================================================
juce::uint32 RackSpace::getNodeIdByHandleName (const juce::String& handle) const
{
    // The first block in node order with this handle wins. No block has the id 0, which
    // addProcessorNode takes to mean a new id, so it can stand for "not found".
    if (getGraph() != nullptr)
        for (auto* node : getGraph()->getNodes())
            if (node->properties["nodeHandleName"].toString() == handle)
                return node->nodeID.uid;

    return 0;
}

bool RackSpace::isNodeKVScriptEnabled (juce::uint32 nodeId) const
{
    // A block that never had the property gives an empty value, which converts to false.
    if (auto* node = getGraph()->getNodeForId (NodeID (nodeId)))
        return (bool) node->properties["nodeKVScriptEnabled"];

    return false;
}

bool RackSpace::isSyncedToMidiClock() const
{
    auto* g = context.findGig();
    return settings.syncClock && ! (g != nullptr && g->isLinkEnabled());
}

juce::AudioProcessorGraph::Node* RackSpace::getNodeForId (juce::uint32 nodeId) const
{
    return getGraph() != nullptr ? getGraph()->getNodeForId (NodeID (nodeId)) : nullptr;
}

// The pointer is compared and never followed, so a caller can ask about a node that may have been
// deleted.
bool RackSpace::containsNode (const void* node) const
{
    if (getGraph() != nullptr && node != nullptr)
        for (auto* n : getGraph()->getNodes())
            if (static_cast<const void*> (n) == node)
                return true;

    return false;
}

int RackSpace::getBlockKind (juce::uint32 nodeId) const
{
    auto* node = getNodeForId (nodeId);
    auto* processor = node != nullptr ? node->getProcessor() : nullptr;

    if (auto* block = dynamic_cast<MidiDeviceBlock*> (processor))
        return block->isMidiInputBlock() ? ST_MidiInBlock : ST_MidiOutBlock;

    if (processor != nullptr)
    {
        // Mixers and file players are told apart by the start or the whole of their names, so a
        // change to those names changes the kind reported here. A missing block falls through to
        // ST_PluginBlock.
        const auto processorName = processor->getName();

        if (processorName.startsWith ("Audio Mixer ("))
            return ST_AudioMixerBlock;

        if (processorName == "Streaming Audio File Player")
            return ST_StreamingFilePlayerBlock;
    }

    return ST_PluginBlock;
}

VantorWidget* RackSpace::findWidgetByHandle (const juce::String& wanted) const
{
    VantorWidget* found = nullptr;

    if (state->getPanelView() != nullptr)
        state->getPanelView()->visitWidgets ([&] (PanelWidget* w)
        {
            if (w->handle != wanted)
                return false;

            found = w->asScriptWidget();
            // A widget with the right handle but no script side does not end the search; a later
            // one with the same handle can still be found.
            return found != nullptr;
        });

    return found;
}

void RackSpace::setWidgetScriptTag (VantorWidget* widget, int tag)
{
    if (widget == nullptr || state->getPanelView() == nullptr)
        return;

    // The caller knows just the script side of a widget, so the panel widget that holds the tag is
    // found by comparing script sides. The visit ends at the first match.
    state->getPanelView()->visitWidgets ([widget, tag] (PanelWidget* w)
    {
        if (w->asScriptWidget() != widget)
            return false;

        w->scriptTag = tag;
        return true;
    });
}

void RackSpace::resolveOwnerCallbacks()   {}
void RackSpace::clearOwnerCallbacks()     {}

RackSpace::MidiTables RackSpace::getMidiTables (RackSpace* rackspace) noexcept
{
    if (rackspace == nullptr)
        return {};

    // The pointers lead into the rackspace's own state, so they are valid only as long as the
    // rackspace lives.
    return { &rackspace->state->getMidiAssignments(), &rackspace->state->getConsumedMidiEvents() };
}
