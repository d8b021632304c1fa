#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <vector>

class PanelWidget;
class RackSpace;

/**
    The predictive loading of a rackspace's blocks: whether they are loaded, unloading
    them into placeholders that keep their element, wires, widget mappings and values,
    loading them back (at once or from the message loop), reloading one block, and the
    activation notices that an activation of a rackspace still unloaded leaves to the
    end of its loading.

    The load state and the pending notices are read and written under its lock, which
    guards nothing else.

    Threads: the message thread, except getLoadState, loadPlugins (true) and the
    activation calls, which may also run on a MIDI input thread during a switch.
*/
class RackSpaceLoading : private juce::AsyncUpdater
{
public:
    using Node = juce::AudioProcessorGraph::Node;
    using NodeID = juce::AudioProcessorGraph::NodeID;
    using Connection = juce::AudioProcessorGraph::Connection;

    /** 0 loaded, 1 placeholders waiting, 2 loading, 3 unloading. */
    enum LoadState { loaded = 0, unloaded = 1, loadingBlocks = 2, unloadingBlocks = 3 };

    explicit RackSpaceLoading (RackSpace& owner);
    ~RackSpaceLoading() override;

    int getLoadState() const;

    /** Sets the state (a rackspace read from a file with placeholders is unloaded) and
        tells the listeners when it changed. */
    void setLoadState (int newState);

    /** Replaces every external plug-in, and every internal block that may be unloaded,
        by a placeholder " (LOADING...)" under the same node id that keeps its element,
        connections, widget mappings and widget values. Only a loaded rackspace that
        the audio thread does not play (inactive, any fade-out over) is unloaded; false
        otherwise.
        The message loop runs for loadStateDisplayMs first. A rackspace that became
        active meanwhile is loaded again at once. */
    bool unloadPlugins();

    /** Brings the placeholders of an unload back to their plug-ins (deferred: from the
        message loop, later; any thread). Only an unloaded rackspace is loaded; false
        otherwise. A playing rackspace takes its current variation again; the script is
        recompiled without error boxes, and the activation notices ("$activate", the
        extensions) that its activation left out are delivered once. */
    bool loadPlugins (bool deferred);

    /** One placeholder back to its plug-in (or to a missing-plug-in placeholder), under
        the same node id, with its connections and widget mappings and values. */
    void reloadPlugin (juce::uint32 nodeId);

    /** How long unloading and loading let the message loop run, so that the state shows. */
    static constexpr int loadStateDisplayMs = 100;

    //==============================================================================
    /** An activation asks whether its notices go out now: true when the blocks are
        loaded; otherwise they wait for the end of the loading. */
    bool activationNoticesGoOutNow();

    /** A deactivation drops notices still waiting. */
    void dropPendingActivationNotices();

    /** A deferred load still waiting is dropped (the rackspace is being destroyed). */
    void cancelDeferredLoad()   { cancelPendingUpdate(); }

private:
    void handleAsyncUpdate() override;

    bool isUnloadableBlock (const Node& node) const;

    struct SavedWidgetState { PanelWidget* widget; int parameter; float value; };
    std::vector<SavedWidgetState> saveWidgetStates (juce::uint32 nodeId) const;
    void reconnect (const juce::OwnedArray<Connection>& connections);

    RackSpace& rackspace;
    int loadState = loaded;
    bool activationNoticesPending = false;   // guarded by lock
    mutable juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (RackSpaceLoading)
};
