#pragma once

#include "engine/InternalBlockOwner.h"
#include "engine/RackSpaceGraphOwner.h"
#include "engine/RackSpaceScriptHost.h"
#include "engine/RackSpaceScriptOwner.h"
#include "engine/RackSpaceSettings.h"
#include "script/vm/KVScriptRackspace.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <functional>
#include <map>
#include <vector>

class EngineContext;
class InternalPlugin;
class KorvaneNotificationSystem;
class ConsumedEventTable;
class MidiAssignmentTable;
class PanelWidget;
class RackPanelView;
class RackSpaceOSCCommands;
class RackSpaceParameterListeners;
class RackSpacePlayback;
class RackSpacePreset;
class RackSpaceState;
class VantorButton;
class OSCPluginParameterListener;
class RackSpaceGraph;
class RackSpaceProcessorPlayer;

/**
    One rackspace: a plug-in graph with its own player, a panel view of widgets, an
    ordered list of variations, a script, MIDI assignment tables and the time settings
    it may impose on the gig.

    The graph always starts with the audio input block and the audio output block
    (list positions 0 and 1); a new rackspace also holds a MIDI In block for "OMNI",
    one panel and the variation "Default".

    A rackspace sounds only while its player is registered with the callback hub.
    activate() registers it; deactivate() either unregisters it at once or lets it
    fade until its output has stayed below 0.001 for five ticks of a 100 ms timer.
    Once the fade has reached silence the graph rests for the rest of that countdown
    (isRestingAfterFade): the player stays registered but leaves the graph out.
    Neither prepares, releases nor rebuilds the graph.

    Threads: the message thread, except activate(), deactivate(), switchToVariation()
    and the visits they make, which may also run on a MIDI input thread during a
    program change (the parts that touch the UI then take the message-manager lock).
    The audio thread only reaches the rackspace through its graph and player.
*/
class RackSpace : public juce::FileBasedDocument,
                  private juce::AsyncUpdater,
                  public KVScriptRackspace,
                  public InternalBlockOwner,
                  public RackSpaceGraphOwner,
                  public RackSpaceScriptHost
{
public:
    //==============================================================================
    /** The plug-in graph of a rackspace and the player that feeds it from the audio
        device: the audio-thread side of a rackspace (RackSpaceGraph.h,
        RackSpaceProcessorPlayer.h). */
    using RackSpaceGraph = ::RackSpaceGraph;
    using RackSpaceProcessorPlayer = ::RackSpaceProcessorPlayer;

    using Node = juce::AudioProcessorGraph::Node;
    using NodeID = juce::AudioProcessorGraph::NodeID;
    using Connection = juce::AudioProcessorGraph::Connection;

    /** The MIDI channel index of every graph node. */
    static constexpr int midiChannelIndex = juce::AudioProcessorGraph::midiChannelIndex;

    //==============================================================================
    RackSpace (EngineContext& context, const juce::String& name, const juce::String& oscPrefix = {});
    ~RackSpace() override;

    /** What the engine reaches of the application (handed over by whoever builds it). */
    EngineContext& getContext() const noexcept override   { return context; }

    //==============================================================================
    // Kinds of rackspace
    virtual bool isTunerRackspace() const                { return false; }
    virtual bool isGlobalOrBackgroundRackspace() const   { return false; }
    virtual bool isBackgroundRackspace() const           { return false; }
    bool isGlobalRackspace() const                       { return isGlobalOrBackgroundRackspace() && ! isBackgroundRackspace(); }

    /** Marks the rackspace and the gig changed. */
    void changed() override;

    /** The owner of the rackspace's script: its source, program, engine and callbacks. */
    RackSpaceScriptOwner& getScriptOwner() noexcept               { return scriptOwner; }
    const RackSpaceScriptOwner& getScriptOwner() const noexcept   { return scriptOwner; }

    juce::String getDocumentTitle() override;
    juce::Result loadDocument (const juce::File& file) override;
    juce::Result saveDocument (const juce::File& file) override;
    juce::File getLastDocumentOpened() override;
    void setLastDocumentOpened (const juce::File& file) override;

    //==============================================================================
    // Activation
    /** Makes the rackspace sound and react (its player joins the device callbacks). */
    virtual void activate (bool refreshWidgets);

    /** How many times activate() has run on this rackspace (a gig load activates
        each rackspace at most once). Any thread. */
    int getActivationCount() const noexcept   { return activationCount.load(); }

    /** Stops the rackspace: at once, or by a fade that ends when its output has been
        quiet for five timer ticks; with stopScript the script is stopped and unloaded. */
    virtual void deactivate (bool immediately, bool stopScript);

    /** The first step of a switch's deactivation: the rackspace stops reacting at once
        but sounds on until the switch has made the next one play; the switch then
        starts its fade (getPlayback().startFade). A device block that runs in between
        hears the old rackspace, never neither. On the switching thread. */
    void deactivateBeforeFade (bool stopScript);

    /** The block and widget reset that deactivation and destruction run. */
    void resetBlocksAndWidgets();

    /** Stores whether the play head follows external MIDI clock. */
    virtual void applyActivationSetting (bool followMidiClock);

    /** Hides the plug-in windows of this rackspace (option "closePluginsAutomatically"). */
    virtual void closePluginWindowsOnDeactivate();

    /** Shows again the plug-in windows hidden on deactivation. */
    virtual void reopenPluginWindowsOnActivate();


    //==============================================================================
    // Graphs that would only make silence

    /** True when playing the graph in this block would only make silence, so that the
        player leaves it out (its outputs silent). Audio thread. */
    bool wouldPlayOnlySilence() const noexcept override   { return false; }

    /** What a block left out still does besides silence. Audio thread. */
    void playSilentBlock (int /*numSamples*/) noexcept override {}

    /** Told after every change of the graph's blocks or wires (message thread), so that
        wouldPlayOnlySilence and isRestingAfterFade can stay loads of flags. An ordinary
        rackspace notes here whether every block of its graph may rest when faded. */
    void graphTopologyChanged() override;

    /** True while the rackspace deactivates, its output block's fade-out has reached
        silence (a whole block at gain 0 has run, no fade request waits) and every block
        of its graph may stop there (external plug-ins, and internal blocks that say so):
        the player of an ordinary rackspace then leaves the graph out, its outputs
        silent, until an activation resets the fade or the fade timer unregisters it.
        Holdover starts no fade and never rests. Any thread; the audio thread asks. */
    bool isRestingAfterFade() const noexcept;

    /** Tells the player that what decides isRestingAfterFade has changed (a fade
        request, the graph's blocks), so that a player resting on the callback hub looks
        again in the next block. Any thread, after the change. */
    void wakeFromRest() noexcept override;

    //==============================================================================
    // Visits (message thread), in graph order
    void forEachPlugin (const std::function<void (juce::AudioProcessor*, juce::uint32)>& function) const;
    void forEachGraphNode (const std::function<void (Node*)>& function) const;
    void forEachInternalPlugin (const std::function<void (InternalPlugin*, juce::uint32)>& function) const;
    void forEachWidget (const std::function<bool (PanelWidget*)>& function) const;
    void forEachSelectedWidget (const std::function<bool (PanelWidget*)>& function) const;

    /** Resets the MIDI Out blocks, and the MIDI In blocks while the graph runs. */
    void sendPanicToMidiBlocks();

    /** Points the MIDI Out blocks of that device at the open output, or at none. */
    void updateMidiOutBlocksForDevice (const juce::String& deviceName, bool available);

    /** After a rig change: a MIDI In block still captioned in the default form
        "MIDI In (device)" shows the rig's alias of its device. Other captions stay. */
    void refreshMidiInBlockNames();

    /** Points every MIDI block whose device is oldDevice (letter case ignored) at newDevice. */
    void replaceMidiDevice (const juce::String& oldDevice, const juce::String& newDevice);

    /** Points every MIDI In (MIDI Out) block whose caption starts with blockName (letter
        case ignored) at the device. */
    void setMidiInDeviceForBlocksNamed (const juce::String& blockName, const juce::String& deviceName);
    void setMidiOutDeviceForBlocksNamed (const juce::String& blockName, const juce::String& deviceName);

    /** How a MIDI input is shown: the current rig's alias of it, else its own name. */
    juce::String shownMidiInputName (const juce::String& deviceName) const;

    /** Removes every block but the audio input and output blocks. */
    void removeAllPlugins (bool keepInterRackspaceBlocks);

    /** The processor of a node, or null. */
    juce::AudioProcessor* getProcessorForNode (juce::uint32 nodeId) const;

    /** Runs the function with the block of that handle (null when none has it) under
        the handle cache's read lock; the function must not change the graph. Any
        thread. True when a block has the handle. */
    bool withNodeForHandle (const juce::String& handle, const std::function<void (Node*)>& function) const;

    /** True for the node of the "OMNI" MIDI In block every rackspace starts with. */
    bool isOmniMidiInNode (juce::uint32 nodeId) const noexcept;

    //==============================================================================
    // Block operations
    int addPlugin (const juce::PluginDescription& description, juce::uint32 nodeId = 0);
    Node* addProcessorNode (std::unique_ptr<juce::AudioProcessor> processor, juce::uint32 nodeId = 0);
    bool addConnection (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel);
    bool removeConnection (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel);
    bool removeAllConnectionsOfNode (juce::uint32 nodeId);
    void getConnectionsOfNode (juce::uint32 nodeId, juce::OwnedArray<Connection>& out) const;
    void forEachConnectionOfNode (juce::uint32 nodeId, const std::function<bool (const Connection&)>& function,
                                  bool incoming, bool outgoing) const;
    bool removePlugin (juce::uint32 nodeId, bool rebuildCache);
    juce::uint32 duplicatePlugin (const Node& node);
    bool replacePlugin (juce::uint32 nodeId, const juce::PluginDescription& description);
    void setPluginBypassed (juce::uint32 nodeId, bool bypass);

    /** True while the block's processing is suspended (bypassed). */
    bool isPluginBypassed (juce::uint32 nodeId) const;

    /** Changes a block's bus layout (with the processor suspended and prepared again). */
    bool setPluginBusesLayout (juce::uint32 nodeId, const juce::AudioProcessor::BusesLayout& layout);

    /** Replaces every inter-rackspace block by one of the pair count in force, under
        the same node id, with its properties, handle, connections (those the new block
        can take) and widget bindings (those below its parameter count). The caller
        holds the audio-callback lock. */
    void rebuildInterRackspaceBlocks (int pairCount);

    /** True when a connection of an inter-rackspace block uses a channel index at or
        above the count (a MIDI connection always does). */
    bool usesInterRackspaceChannelAbove (int channelCount) const;

    /** Switches a MIDI In or MIDI Out block to another device. The caption keeps the
        performer's words: the old device's name in it (for a MIDI In block as the rig
        shows it) is replaced by the new one's. A MIDI Out block takes "OSC" or a listed
        output only; another name changes neither its device nor its caption. */
    void setMidiBlockDevice (juce::uint32 nodeId, const juce::String& deviceName);

    //==============================================================================
    // The PROCESSOR element of one block
    std::unique_ptr<juce::XmlElement> createProcessorXml (const Node& node, bool uncompressedState) const;
    virtual bool restoreProcessorFromXml (const juce::XmlElement& element, bool placeholders, bool newIds,
                                          const std::function<void (const juce::String&)>& progress);

    //==============================================================================
    // The RACKSPACE element and the rackspace file
    /** The rackspace as a "RACKSPACE" element ("GLOBALRACKSPACE" for the global
        rackspace). Outside setlist mode the current variation first captures the
        widget values. */
    std::unique_ptr<juce::XmlElement> createXml (bool uncompressedState);

    /** Rebuilds the rackspace in place from its element. maxInputChannel and
        maxOutputChannel are raised to one more than the highest audio input (output)
        channel its connections use (at most AudioCallbackHub::maxChannels). asCopy
        keeps the rackspace's own uid and registers no program changes; placeholders
        defers the loading of external plug-ins. */
    virtual void restoreFromXml (const juce::XmlElement& element, int& maxInputChannel, int& maxOutputChannel,
                                 bool asCopy, bool placeholders,
                                 const std::function<void (const juce::String&)>& progress);

    /** The version written into rackspace and gig documents (4.2 as a float). */
    static constexpr float documentVersion = 4.2f;

    /** The newer-file notice and the texts of the rackspace file. */
    static const char* const newerVersionMessage;

    /** The node restored last by restoreProcessorFromXml (null when it added none). */
    Node* getLastRestoredNode() const noexcept   { return lastRestoredNode; }

    //==============================================================================
    // Block names, handles and flags
    void setNodeName (Node* node, const juce::String& name);
    juce::String getNodeName (const Node* node) const;
    juce::String getPluginName (juce::uint32 nodeId) const;
    juce::uint32 getNodeIdByName (const juce::String& name) const;
    juce::String makeUniqueNodeName (const juce::String& wanted, juce::uint32 ownNodeId) const;
    juce::String getNodeHandleName (juce::uint32 nodeId) const;
    juce::uint32 getNodeIdByHandleName (const juce::String& handle) const override;

    /** Empties the table and enters every block whose handle is not blank, under its
        handle as stored (of two blocks with one handle, the later in the graph); the
        number of blocks entered. Message thread. */
    int getBlocksByHandle (juce::HashMap<juce::String, juce::AudioProcessor*>& out) const;
    juce::String makeUniqueHandleName (const juce::String& wanted) const;
    bool setNodeHandleName (juce::uint32 nodeId, const juce::String& handle);
    void setNodeOSCEnabled (juce::uint32 nodeId, juce::String handle, bool enabled);
    bool isNodeOSCEnabled (juce::uint32 nodeId) const;
    void setNodeKVScriptEnabled (juce::uint32 nodeId, bool enabled);
    bool isNodeKVScriptEnabled (juce::uint32 nodeId) const override;
    void registerBlockOSCHandle (const Node* node, const juce::String& handle, const juce::String& oldHandle);

    /** What the wiring view shows of a block: its category code (the PluginBlockLook
        categories: 0 none or unknown, 1 effect, 2 instrument, 3 MIDI, 4 utility, 5 the
        audio input block, 6 the audio output block, 7 global, 8 comment), its
        information text (name, type, format and, with a device open, latency), and
        whether it holds the placeholder of a missing or not yet loaded plug-in. */
    int getPluginCategory (juce::uint32 nodeId) const;
    juce::AttributedString getPluginInfoText (juce::uint32 nodeId) const;
    bool isPluginMissing (juce::uint32 nodeId) const;

    /** True when the rackspace follows MIDI clock ("syncClock") and Link is off. */
    bool isSyncedToMidiClock() const;
    void unregisterBlockOSCHandle (const Node* node, juce::String handle);
    void convertLegacyBlockPositions();

    /** Queues the widget's script callback with the widget, its tag and the value, when
        the script has one for it. Any thread but the audio thread. */
    void queueWidgetScriptCallback (PanelWidget& widget, double newValue);


    //==============================================================================
    // What the rackspace's script reaches of it.
    juce::String getRackspaceName() const override              { return name; }
    juce::AudioProcessorGraph::Node* getNodeForId (juce::uint32 nodeId) const override;
    bool containsNode (const void* node) const override;
    int getBlockKind (juce::uint32 nodeId) const override;
    VantorWidget* findWidgetByHandle (const juce::String& handle) const override;
    void setWidgetScriptTag (VantorWidget* widget, int tag) override;

    /** Compiles the rackspace's script again after something it binds to changed
        (block handles, script switches, a reload) and starts it. A script that does
        not compile leaves the rackspace without a running script; with showErrors the
        performer is told in one "Check script" box. True when the script compiled or
        is empty. Message thread. */
    bool compileScript (bool showErrors);

    /** Registers the OSC commands of a block under its handle. */
    void registerPluginOSCHandle (const Node* node, const juce::String& handle);

    //==============================================================================
    // Variations
    int getVariationIndexByName (const juce::String& name) const;
    juce::String makeUniqueVariationName (const juce::String& wanted) const;
    juce::String getVariationName (int index) const;
    void renameVariation (int index, const juce::String& name);
    bool deleteCurrentVariation();
    void switchToVariation (int index, bool storeCurrent, bool rackspaceActivation, RackSpacePreset* snapshot);
    int getNumVariations() const noexcept;
    RackSpacePreset* getVariation (int index) const noexcept;

    /** The index of the variation shown now (-1: none). */
    int getCurrentVariationIndex() const noexcept;

    /** The rackspace's panels (null until its view is made). */
    RackPanelView* getPanelView() const noexcept;

    /** The node of the rackspace's audio input block (input) or audio output block. */
    juce::uint32 getAudioNodeId (bool input) const noexcept;

    /** Appends a variation that captures the current widget values; returns its index. */
    int addVariation (const juce::String& wantedName);

    /** The index of that variation (-1 when it is not one of this rackspace's). */
    int indexOfVariation (const RackSpacePreset* variation) const noexcept;

    /** Removes that variation, as deleteCurrentVariation does once it is made current;
        false, with the current variation unchanged, for the only one or a stranger. */
    bool deleteVariation (RackSpacePreset* variation);

    /** Moves a variation to another place in the list; the current variation stays
        current (its index follows it). False for an index outside the list. */
    bool moveVariation (int from, int to);

    /** The widget MIDI tables that a widget restored into this rackspace fills (both
        null without a rackspace). */
    struct MidiTables { MidiAssignmentTable* assignments = nullptr; ConsumedEventTable* consumed = nullptr; };
    static MidiTables getMidiTables (RackSpace* rackspace) noexcept;

    /** The buttons of a radio group (1 to VantorButton::maxRadioGroup): each member but
        except is visited; a button joins at most once, leaves wherever it is. */
    void forEachRadioGroupMember (int group, const VantorButton* except, const std::function<void (VantorButton*)>& function);
    int getRadioGroupSize (int group);
    void joinRadioGroup (int group, VantorButton* button);
    void leaveRadioGroup (int group, VantorButton* button);

    /** Forgets a widget that is being destroyed. */
    void removeWidget (PanelWidget* widget);

    /** Appends a widget to a link group (created when missing) unless it is in it. */
    void addWidgetToLinkGroup (const juce::String& group, PanelWidget* widget);

    /** The members of a link group (none while it is missing): each but except is
        visited (every one for null). */
    void forEachLinkGroupMember (const juce::String& group, const PanelWidget* except, const std::function<void (PanelWidget*)>& function);

    /** True when a member of the link group answers true (the visit stops there). */
    bool anyLinkGroupMember (const juce::String& group, const std::function<bool (PanelWidget*)>& predicate);

    /** The first member of a link group, null when it has none. */
    PanelWidget* getFirstLinkGroupMember (const juce::String& group);

    /** Takes a widget out of a link group; a missing group is not created. */
    void removeWidgetFromLinkGroup (const juce::String& group, PanelWidget* widget);

    /** The callbacks of its own that a kind of rackspace looks up in the compiled
        script (or forgets), after the script owner has done so for "$variation" and
        "$tempochanged"; none for an ordinary rackspace. */
    virtual void resolveOwnerCallbacks();
    virtual void clearOwnerCallbacks();

    //==============================================================================
    // The parts of a rackspace
    /** Its stored settings: tempo, time signature, fade-out, view. */
    RackSpaceSettings& getSettings() noexcept               { return settings; }
    const RackSpaceSettings& getSettings() const noexcept   { return settings; }

    /** Its fixed blocks, variations, panels and MIDI tables. */
    RackSpaceState& getState() noexcept override      { return *state; }
    const RackSpaceState& getState() const noexcept   { return *state; }

    /** Its graph, player, activity and fade-out. */
    RackSpacePlayback& getPlayback() noexcept               { return *playback; }
    const RackSpacePlayback& getPlayback() const noexcept   { return *playback; }

    /** The plug-in graph (null only while the rackspace is torn down). */
    RackSpaceGraph* getGraph() const noexcept;

    /** True from activation to the start of deactivation. Any thread. */
    bool isActive() const noexcept;

    /** The unique id that gig files, songs and OSC refer to the rackspace by. */
    const juce::String& getUid() const noexcept      { return uid; }
    void setUid (const juce::String& newUid)         { uid = newUid; }

    void setName (const juce::String& newName)       { name = newName; }

    /** The OSC commands of the rackspace (null without OSC or during start-up). */
    RackSpaceOSCCommands* getOSCCommands() const noexcept   { return oscManager.get(); }

    /** The rackspace's one OSC resolution table: its commands, its blocks' and widgets'
        commands and its script's OSC callbacks, resolved as they register. */
    OSCAddressHandler& getOSCTable() noexcept   { return oscTable; }

    /** The parameter listeners of its blocks (null without them). */
    RackSpaceParameterListeners* getParameterListeners() const noexcept   { return paramListeners.get(); }

    /** Predictive-loading state of the blocks: 0 loaded, 1 placeholders waiting,
        2 loading, 3 unloading; read and written under rackspaceLock. */
    enum LoadState { loaded = 0, unloaded = 1, loadingBlocks = 2, unloadingBlocks = 3 };
    int getLoadState() const;
    void setLoadState (int newState);

    //==============================================================================
    // Unloading and reloading (predictive loading; message thread)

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

    /** The rackspace's own notification bus. */
    KorvaneNotificationSystem& getNotificationSystem() noexcept   { return *notifications; }
    const juce::String& getName() const noexcept   { return name; }

    /** The text in front of every OSC address the rackspace registers ("" for an
        ordinary rackspace, "/GlobalRackspace" for the global one). */
    const juce::String& getOSCPrefix() const noexcept   { return oscPrefix; }

    /** Held shared by the OSC receive thread while it picks the current or global
        rackspace and runs its handlers; a rackspace being destroyed takes it exclusively
        once, after it is marked, so no handler of it still runs and none starts. */
    static juce::ReadWriteLock& getOSCDispatchLock() noexcept;

    /** True from the start of the destructor. Any thread. */
    bool isBeingDestroyed() const noexcept   { return beingDestroyed.load(); }

private:
    // Built before every other part and destroyed after them: blocks and listeners
    // hold it while they exist (the MIDI In blocks, the script's parameter listeners).
    // The script owner registers its OSC callbacks in the table, which outlives it.
    OSCAddressHandler oscTable;
    RackSpaceScriptOwner scriptOwner;

protected:
    EngineContext& context;

    /** Adds the MIDI In block for "OMNI" (the constructor's seventh step). */
    juce::uint32 addMidiInBlock (const juce::String& deviceName);

    /** What the player does besides playing the graph: advance the play head before
        each block (the background rackspace), and ask wouldPlayOnlySilence whether to
        leave the graph out. The player keeps both, so an ordinary rackspace's block
        costs neither. A rackspace that sets its duties keeps its own rules and does not
        rest after a fade. Constructor of the rackspace kinds that need them (the
        background, global and tuner rackspaces). */
    void setPlayerDuties (bool drivesPlayHead, bool mayPlayOnlySilence) noexcept;

private:
    void handleAsyncUpdate() override;

    // What its internal blocks ask of the rackspace (InternalBlockOwner).
    RackSpace& getOwningRackSpace() noexcept override   { return *this; }
    void suspendBlockUnderGraphLock (juce::AudioProcessor& block) override;

    // What its graph asks of the rackspace beyond its public calls (RackSpaceGraphOwner).
    void keepRemovedPlugin (Node::Ptr node) override;
    void advanceGigPlayHead (int numSamples) noexcept override;

    // What its script owner asks of the rackspace beyond its public calls (RackSpaceScriptHost).
    KVScriptRackspace& asScriptRackspace() noexcept override   { return *this; }
    void markChanged() override                                { changed(); }

    void createAudioBlocks();
    void applyVariationToSongParts (int rackspaceIndex, int deletedIndex, int newCurrent);

    void deliverActivationNotices();
    bool isUnloadableBlock (const Node& node) const;

    struct SavedWidgetState { PanelWidget* widget; int parameter; float value; };
    std::vector<SavedWidgetState> saveWidgetStates (juce::uint32 nodeId) const;
    void reconnect (const juce::OwnedArray<Connection>& connections);

    juce::String name;
    juce::String uid;
    juce::String oscPrefix;
    juce::String lastDocumentPath;

    RackSpaceSettings settings;
    std::unique_ptr<RackSpaceState> state;
    std::unique_ptr<RackSpacePlayback> playback;

    std::unique_ptr<RackSpaceParameterListeners> paramListeners;
    std::unique_ptr<RackSpaceOSCCommands> oscManager;
    std::unique_ptr<KorvaneNotificationSystem> notifications;
    std::map<juce::AudioProcessor*, std::unique_ptr<OSCPluginParameterListener>> oscParameterListeners;   ///< the "/SetParam" echoes

    std::atomic<bool> beingDestroyed { false };

    int loadState = 0;
    bool activationNoticesPending = false;   // guarded by rackspaceLock
    std::atomic<int> activationCount { 0 };
    mutable juce::CriticalSection rackspaceLock;
    Node* lastRestoredNode = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RackSpace)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackSpace)
};

// The graph and the player, in their own headers.
#include "engine/RackSpaceGraph.h"
#include "engine/RackSpaceProcessorPlayer.h"
