/*
 * Takes the plug-ins of a resting rackspace out of its graph, leaving placeholders, and brings
 * them back. The load state runs from loaded through unloadingBlocks, unloaded and loadingBlocks
 * to loaded again; one lock guards it and the flag for held-back activation notices, and
 * broadcasts go out with that lock released. Both directions swap a block alike: save its widgets,
 * XML and wires, remove it, restore it from the XML, then wire and bind it again. An activation
 * that arrives during an unload is looked for after the message loop has run and again at the end.
 */
#include "engine/RackSpaceLoading.h"

#include "base/NotificationNames.h"
#include "engine/ChameleonAudioProcessor.h"
#include "engine/EngineContext.h"
#include "engine/InternalPlugin.h"
#include "engine/PanelWidget.h"
#include "engine/RackPanelView.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceGraphHold.h"
#include "engine/RackSpacePlayback.h"
#include "engine/RackSpaceState.h"

#include <optional>
#include <set>
#include <utility>

RackSpaceLoading::RackSpaceLoading (RackSpace& owner)
    : rackspace (owner)
{
}

RackSpaceLoading::~RackSpaceLoading()
{
    // A deferred load still queued would otherwise call handleAsyncUpdate on a deleted object.
    cancelPendingUpdate();
}

// Tests the state and leaves the note in one locked step. A caller told false can therefore count
// on the flag being seen by whichever of unloadPlugins or loadPlugins next sets the state to
// loaded, since they take the flag under the same lock.
bool RackSpaceLoading::activationNoticesGoOutNow()
{
    const juce::ScopedLock sl (lock);

    if (loadState == loaded)
        return true;

    activationNoticesPending = true;
    return false;
}

void RackSpaceLoading::dropPendingActivationNotices()
{
    const juce::ScopedLock sl (lock);
    activationNoticesPending = false;
}

int RackSpaceLoading::getLoadState() const
{
    const juce::ScopedLock sl (lock);
    return loadState;
}

void RackSpaceLoading::setLoadState (int newState)
{
    {
        const juce::ScopedLock sl (lock);

        if (loadState == newState)
            return;

        loadState = newState;
    }

    // Sent after the scope above has closed, so that no listener is called with the lock held.
    rackspace.getContext().broadcast (NotificationNames::rackspaceLoadStateChanged);
}

void RackSpaceLoading::handleAsyncUpdate()
{
    loadPlugins (false);
}

//==============================================================================
// Unloading and reloading
//==============================================================================
namespace
{
    /** Lets the message loop run (on the message thread only); false when the
        rackspace was deleted meanwhile. */
    bool letMessageLoopRun (RackSpace& rackspace, int milliseconds)
    {
        if (! juce::MessageManager::existsAndIsCurrentThread())
            return true;

        // The loop may dispatch anything, the deletion of this rackspace included, so only the
        // weak reference is looked at afterwards. On false the callers return at once without
        // touching a member.
        juce::WeakReference<RackSpace> self (&rackspace);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
        return self != nullptr && ! self->isBeingDestroyed();
    }
}

// A block qualifies when it is a plug-in instance other than the two audio blocks; for an
// InternalPlugin its own unloadable flag then decides. A null processor fails the cast and gives
// false.
bool RackSpaceLoading::isUnloadableBlock (const Node& node) const
{
    const auto id = node.nodeID.uid;

    if (id == rackspace.getState().getAudioInputNodeId() || id == rackspace.getState().getAudioOutputNodeId())
        return false;

    auto* processor = node.getProcessor();

    if (dynamic_cast<juce::AudioPluginInstance*> (processor) == nullptr)
        return false;

    // Placeholders are internal blocks that are never unloaded.
    if (auto* internal = dynamic_cast<InternalPlugin*> (processor))
        return internal->unloadable;

    return true;
}

std::vector<RackSpaceLoading::SavedWidgetState> RackSpaceLoading::saveWidgetStates (juce::uint32 nodeId) const
{
    std::vector<SavedWidgetState> states;

    if (rackspace.getState().getPanelView() != nullptr)
        for (auto& [widget, parameter] : rackspace.getState().getPanelView()->findWidgetsMappedToNode (nodeId))
            states.push_back ({ widget, parameter, widget->getValue() });

    return states;
}

void RackSpaceLoading::reconnect (const juce::OwnedArray<Connection>& connections)
{
    for (auto* c : connections)
    {
        // The saved wires name node ids and channels, so they fit again only because the block
        // came back under its old id. A wire the graph refuses now is dropped.
        if (rackspace.getGraph()->canConnect (*c))
        {
            rackspace.getGraph()->addConnection (*c);
            rackspace.changed();
        }
    }
}

// Returns false when the rackspace is in use, is not fully loaded, was deleted or became active
// during the wait. Setting unloadingBlocks in the same locked step as the checks keeps a second
// call out while the message loop runs.
bool RackSpaceLoading::unloadPlugins()
{
    {
        const juce::ScopedLock sl (lock);

        // The audio thread must not be running the graph: inactive, no fade-out left.
        if (loadState != loaded || rackspace.getPlayback().isActive() || rackspace.getPlayback().isFading() || rackspace.getPlayback().isPlayerRegistered())
            return false;

        loadState = unloadingBlocks;
    }

    rackspace.getContext().broadcast (NotificationNames::rackspaceLoadStateChanged);

    if (! letMessageLoopRun (rackspace, loadStateDisplayMs))
        return false;

    // Made current while the state showed: it stays loaded.
    {
        bool stays = false, deliver = false;

        {
            // An activation during the wait found the state not loaded and left its notices
            // pending. The state goes back and the flag is taken together here; the notices follow
            // once the lock is free.
            const juce::ScopedLock sl (lock);
            stays = rackspace.getPlayback().isActive();

            if (stays)
            {
                loadState = loaded;
                deliver = std::exchange (activationNoticesPending, false);
            }
        }

        if (stays)
        {
            rackspace.getContext().broadcast (NotificationNames::rackspaceLoadStateChanged);

            if (deliver)
                rackspace.deliverActivationNotices();

            return false;
        }
    }

    // Each id is tried once. A block that gives no XML stays in the graph, and without this set
    // the search would pick it again forever.
    std::set<juce::uint32> passed;
    // One hold spans all the swaps; being optional, it can be ended before the state becomes
    // unloaded.
    std::optional<RackSpaceGraphHold> hold;
    hold.emplace (*rackspace.getGraph(), [this] { rackspace.getPlayback().getPlayer()->primeGraph(); }, [this] { return rackspace.getPlayback().isActive(); });

    for (;;)
    {
        const Node* next = nullptr;
        // Fetched again on each pass because the last swap changed the graph. The copy also keeps
        // the node behind next alive through its own removal.
        const auto nodes = rackspace.getGraph()->getNodes();

        for (int i = 2; i < nodes.size() && next == nullptr; ++i)
            if (passed.count (nodes[i]->nodeID.uid) == 0 && isUnloadableBlock (*nodes[i]))
                next = nodes[i];

        if (next == nullptr)
            break;

        const auto id = next->nodeID.uid;
        passed.insert (id);

        const auto widgets = saveWidgetStates (id);
        auto element = rackspace.createProcessorXml (*next, false);

        if (element == nullptr)
            continue;

        juce::OwnedArray<Connection> connections;
        rackspace.getGraph()->getConnectionsOfNode (id, connections);
        rackspace.removePlugin (id, false);

        rackspace.restoreProcessorFromXml (*element, true, false, {});

        // This mark is what loadPlugins searches for: a placeholder whose loading is 0 is not
        // reloaded.
        if (auto* node = rackspace.getGraph()->getNodeForId (NodeID (id)))
            if (auto* placeholder = dynamic_cast<ChameleonAudioProcessor*> (node->getProcessor()))
                placeholder->loading = 1;

        reconnect (connections);

        for (auto& w : widgets)
        {
            w.widget->setMappedNode (id);
            w.widget->setMappedParameter (w.parameter);
            w.widget->setWidgetValue (w.value, true);
        }
    }

    rackspace.getState().getCachedObjects().rebuild();

    // The graph moves on to a render sequence without the removed plug-ins (the end of
    // the hold renders one silent block), so that the instance cache may hand them out.
    hold.reset();

    bool activeNow = false;

    {
        const juce::ScopedLock sl (lock);
        loadState = unloaded;
        // Read in the same locked step that sets unloaded, the state loadPlugins requires. Pending
        // notices are left alone here, for that load to deliver.
        activeNow = rackspace.getPlayback().isActive();
    }

    rackspace.getContext().broadcast (NotificationNames::rackspaceLoadStateChanged);

    // Became current while it unloaded: the performer never stays on placeholders.
    if (activeNow)
        loadPlugins (false);

    return true;
}

// A deferred call returns true for a load merely queued; handleAsyncUpdate runs it later, and
// several requests before then become one. A direct call does nothing and returns false unless the
// state is unloaded.
bool RackSpaceLoading::loadPlugins (bool deferred)
{
    if (deferred)
    {
        triggerAsyncUpdate();
        return true;
    }

    {
        const juce::ScopedLock sl (lock);

        if (loadState != unloaded)
            return false;

        loadState = loadingBlocks;
    }

    rackspace.getContext().broadcast (NotificationNames::rackspaceLoadStateChanged);

    if (! letMessageLoopRun (rackspace, loadStateDisplayMs))
        return false;

    std::set<juce::uint32> passed;

    for (;;)
    {
        juce::uint32 next = 0;
        const auto nodes = rackspace.getGraph()->getNodes();

        for (int i = 2; i < nodes.size() && next == 0; ++i)
            if (auto* placeholder = dynamic_cast<ChameleonAudioProcessor*> (nodes[i]->getProcessor()))
                if (placeholder->loading != 0 && passed.count (nodes[i]->nodeID.uid) == 0)
                    next = nodes[i]->nodeID.uid;

        if (next == 0)
            break;

        // Noted before the reload, which may leave the marked placeholder where it is (when it
        // gives no XML); the search then moves on instead of repeating it.
        passed.insert (next);
        reloadPlugin (next);
    }

    rackspace.getState().getCachedObjects().rebuild();

    // A rackspace that plays takes its variation again, now that its blocks are there.
    if (rackspace.getPlayback().isActive())
        rackspace.variations().switchToVariation (rackspace.variations().getCurrentVariationIndex(), true, true, nullptr);

    bool deliver = false;

    {
        const juce::ScopedLock sl (lock);
        loadState = loaded;
        // Example: an activation while blocks load sets the flag; the exchange gives true and
        // clears it, so the notices go out once. Later activations find loaded and send their own.
        deliver = std::exchange (activationNoticesPending, false);
    }

    // A script that cannot run leaves the blocks loaded; its editor shows why.
    if (rackspace.getScriptOwner().compileEnabled.load() && ! rackspace.getContext().state().scriptingDisabled.load())
        rackspace.getScriptOwner().compileScript (false);

    rackspace.getContext().broadcast (NotificationNames::rackspaceLoadStateChanged);

    // The rackspace may have been left again by now; its notices are then dropped, as the flag is
    // already cleared.
    if (deliver && rackspace.getPlayback().isActive())
        rackspace.deliverActivationNotices();

    return true;
}

// Swaps one placeholder for its block under a hold of its own, so a playing rackspace can sound
// between two reloads. Widgets, XML and wires must be read first, since the removal takes the node
// away; after it only the id is used.
void RackSpaceLoading::reloadPlugin (juce::uint32 nodeId)
{
    auto* node = rackspace.getGraph()->getNodeForId (NodeID (nodeId));

    if (node == nullptr)
        return;

    const auto widgets = saveWidgetStates (nodeId);
    auto element = rackspace.createProcessorXml (*node, false);

    if (element == nullptr)
        return;

    juce::OwnedArray<Connection> connections;
    rackspace.getGraph()->getConnectionsOfNode (nodeId, connections);

    {
        // The rackspace may be playing: it stays silent (its placeholder was) until the
        // block is back with its wires.
        const RackSpaceGraphHold hold (*rackspace.getGraph(), [this] { rackspace.getPlayback().getPlayer()->primeGraph(); }, [this] { return rackspace.getPlayback().isActive(); });
        rackspace.removePlugin (nodeId, false);
        rackspace.restoreProcessorFromXml (*element, false, false, {});
        reconnect (connections);
    }

    for (auto& w : widgets)
    {
        w.widget->setMappedNode (nodeId);
        w.widget->setMappedParameter (w.parameter);

        // Such a widget is bound again but not given its saved value, unlike in unloadPlugins,
        // which restores the value of every saved widget.
        if (! w.widget->ignoresVariations)
            w.widget->setWidgetValue (w.value, true);
    }
}

