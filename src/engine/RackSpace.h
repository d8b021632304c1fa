#pragma once

#include "engine/RackSpaceBlockNames.h"
#include "engine/RackSpaceLoading.h"
#include "engine/RackSpaceMidiBlocks.h"
#include "engine/InternalBlockOwner.h"
#include "engine/RackSpaceBlockNamesHost.h"
#include "engine/RackSpaceGraphOwner.h"
#include "engine/RackSpaceMidiBlocksHost.h"
#include "engine/RackSpaceScriptHost.h"
#include "engine/RackSpaceScriptOwner.h"
#include "engine/RackSpaceSettings.h"
#include "engine/RackSpaceVariations.h"
#include "engine/RackSpaceWidgets.h"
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
    (getPlayback().isRestingAfterFade): the player stays registered but leaves the graph out.
    Neither prepares, releases nor rebuilds the graph.

    Threads: the message thread, except activate(), deactivate(), the variation switch
    and the visits they make, which may also run on a MIDI input thread during a
    program change (the parts that touch the UI then take the message-manager lock).
    The audio thread only reaches the rackspace through its graph and player.
*/
class RackSpace : public juce::FileBasedDocument,
                  public KVScriptRackspace,
                  public InternalBlockOwner,
                  public RackSpaceGraphOwner,
                  public RackSpaceScriptHost,
                  public RackSpaceMidiBlocksHost,
                  public RackSpaceBlockNamesHost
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
    RackSpaceScriptOwner& getScriptOwner() noexcept override      { return scriptOwner; }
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

    /** The notices of an activation: "$activate" to the script and, for an ordinary
        rackspace, the extensions (at activation, or at the end of a load it waited for). */
    void deliverActivationNotices();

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
        wouldPlayOnlySilence and the rest after a fade can stay loads of flags. An ordinary
        rackspace notes here whether every block of its graph may rest when faded. */
    void graphTopologyChanged() override;

    /** Tells the player that what decides the rest after a fade has changed (a fade
        request, the graph's blocks), so that a player resting on the callback hub looks
        again in the next block. Any thread, after the change. */
    void wakeFromRest() noexcept override;

    //==============================================================================
    // Visits (message thread), in graph order
    void forEachPlugin (const std::function<void (juce::AudioProcessor*, juce::uint32)>& function) const override;
    void forEachGraphNode (const std::function<void (Node*)>& function) const override;
    void forEachInternalPlugin (const std::function<void (InternalPlugin*, juce::uint32)>& function) const;

    /** Removes every block but the audio input and output blocks. */
    void removeAllPlugins (bool keepInterRackspaceBlocks);

    /** The processor of a node, or null. */
    juce::AudioProcessor* getProcessorForNode (juce::uint32 nodeId) const override;

    //==============================================================================
    // Block operations
    int addPlugin (const juce::PluginDescription& description, juce::uint32 nodeId = 0);
    Node* addProcessorNode (std::unique_ptr<juce::AudioProcessor> processor, juce::uint32 nodeId = 0);
    bool addConnection (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel);
    bool removeConnection (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel);
    bool removeAllConnectionsOfNode (juce::uint32 nodeId);
    bool removePlugin (juce::uint32 nodeId, bool rebuildCache);
    juce::uint32 duplicatePlugin (const Node& node);
    bool replacePlugin (juce::uint32 nodeId, const juce::PluginDescription& description);
    void setPluginBypassed (juce::uint32 nodeId, bool bypass);

    /** True while the block's processing is suspended (bypassed). */
    bool isPluginBypassed (juce::uint32 nodeId) const;

    /** Changes a block's bus layout (with the processor suspended and prepared again). */
    bool setPluginBusesLayout (juce::uint32 nodeId, const juce::AudioProcessor::BusesLayout& layout);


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
    // Block handles: what the script reaches a block by (the names, handles, their
    // switches and their OSC side are blockNames()'s)
    juce::uint32 getNodeIdByHandleName (const juce::String& handle) const override;
    bool isNodeKVScriptEnabled (juce::uint32 nodeId) const override;

    /** True when the rackspace follows MIDI clock ("syncClock") and Link is off. */
    bool isSyncedToMidiClock() const;

    //==============================================================================
    // What the rackspace's script reaches of it.
    juce::String getRackspaceName() const override              { return name; }
    juce::AudioProcessorGraph::Node* getNodeForId (juce::uint32 nodeId) const override;
    bool containsNode (const void* node) const override;
    int getBlockKind (juce::uint32 nodeId) const override;
    VantorWidget* findWidgetByHandle (const juce::String& handle) const override;
    void setWidgetScriptTag (VantorWidget* widget, int tag) override;


    /** The rackspace's panels (null until its view is made). */
    RackPanelView* getPanelView() const noexcept;

    /** The node of the rackspace's audio input block (input) or audio output block. */
    juce::uint32 getAudioNodeId (bool input) const noexcept;


    /** The widget MIDI tables that a widget restored into this rackspace fills (both
        null without a rackspace). */
    struct MidiTables { MidiAssignmentTable* assignments = nullptr; ConsumedEventTable* consumed = nullptr; };
    static MidiTables getMidiTables (RackSpace* rackspace) noexcept;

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

    /** Its variations: the list, the current one, and adding, renaming, moving,
        deleting and switching them. */
    RackSpaceVariations& variations() noexcept               { return *variationList; }
    const RackSpaceVariations& variations() const noexcept   { return *variationList; }

    /** Its widgets as a whole: visits, link and radio groups, forgetting a widget. */
    RackSpaceWidgets& widgets() noexcept               { return *widgetPart; }
    const RackSpaceWidgets& widgets() const noexcept   { return *widgetPart; }

    /** What its blocks are called and shown as: captions, handles, their switches. */
    RackSpaceBlockNames& blockNames() noexcept override      { return *blockNamePart; }
    const RackSpaceBlockNames& blockNames() const noexcept   { return *blockNamePart; }

    /** The predictive loading of its blocks: the load state, unloading, loading. */
    RackSpaceLoading& loading() noexcept   { return *loadingPart; }

    /** Its MIDI In and MIDI Out blocks and the devices they are pointed at. */
    RackSpaceMidiBlocks& midiBlocks() noexcept   { return *midiBlockPart; }

    /** Its fixed blocks, panel view, MIDI tables and handle cache (inside src/engine). */
    RackSpaceState& getState() noexcept override      { return *state; }
    const RackSpaceState& getState() const noexcept   { return *state; }

    /** Its graph, player, activity and fade-out. */
    RackSpacePlayback& getPlayback() noexcept               { return *playback; }
    const RackSpacePlayback& getPlayback() const noexcept   { return *playback; }

    /** The plug-in graph (null only while the rackspace is torn down). */
    RackSpaceGraph* getGraph() const noexcept override;

    /** True from activation to the start of deactivation. Any thread. */
    bool isActive() const noexcept;

    /** The unique id that gig files, songs and OSC refer to the rackspace by. */
    const juce::String& getUid() const noexcept      { return uid; }
    void setUid (const juce::String& newUid)         { uid = newUid; }

    void setName (const juce::String& newName)       { name = newName; }

    /** The OSC commands of the rackspace (null without OSC or during start-up). */
    RackSpaceOSCCommands* getOSCCommands() const noexcept override   { return oscManager.get(); }

    /** The rackspace's one OSC resolution table: its commands, its blocks' and widgets'
        commands and its script's OSC callbacks, resolved as they register. */
    OSCAddressHandler& getOSCTable() noexcept   { return oscTable; }

    /** The parameter listeners of its blocks (null without them). */
    RackSpaceParameterListeners* getParameterListeners() const noexcept   { return paramListeners.get(); }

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

private:
    // What its internal blocks ask of the rackspace (InternalBlockOwner).
    RackSpace& getOwningRackSpace() noexcept override   { return *this; }
    void suspendBlockUnderGraphLock (juce::AudioProcessor& block) override;

    // What its graph asks of the rackspace beyond its public calls (RackSpaceGraphOwner).
    void keepRemovedPlugin (Node::Ptr node) override;
    void advanceGigPlayHead (int numSamples) noexcept override;

    // What its script owner asks of the rackspace beyond its public calls (RackSpaceScriptHost).
    KVScriptRackspace& asScriptRackspace() noexcept override   { return *this; }
    void markChanged() override                                { changed(); }
    juce::String getNodeHandleName (juce::uint32 nodeId) const override   { return blockNames().getNodeHandleName (nodeId); }

    // What its MIDI blocks and block names parts ask of the rackspace beyond its public
    // calls (RackSpaceMidiBlocksHost, RackSpaceBlockNamesHost).
    InternalBlockOwner& asBlockOwner() noexcept override   { return *this; }
    void forEachWidget (const std::function<bool (PanelWidget*)>& function) const override;

    void createAudioBlocks();


    juce::String name;
    juce::String uid;
    juce::String oscPrefix;
    juce::String lastDocumentPath;

    RackSpaceSettings settings;
    std::unique_ptr<RackSpaceVariations> variationList;   // destroyed after the state, as when the state held it
    std::unique_ptr<RackSpaceState> state;
    std::unique_ptr<RackSpaceMidiBlocks> midiBlockPart;
    std::unique_ptr<RackSpaceLoading> loadingPart;
    std::unique_ptr<RackSpaceBlockNames> blockNamePart;
    std::unique_ptr<RackSpaceWidgets> widgetPart;
    std::unique_ptr<RackSpacePlayback> playback;

    std::unique_ptr<RackSpaceParameterListeners> paramListeners;
    std::unique_ptr<RackSpaceOSCCommands> oscManager;
    std::unique_ptr<KorvaneNotificationSystem> notifications;

    std::atomic<bool> beingDestroyed { false };

    std::atomic<int> activationCount { 0 };
    Node* lastRestoredNode = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RackSpace)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackSpace)
};

// The graph and the player, in their own headers.
#include "engine/RackSpaceGraph.h"
#include "engine/RackSpaceProcessorPlayer.h"
