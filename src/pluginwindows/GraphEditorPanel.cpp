/*
 * Keeps the wiring canvas in step with the rackspace it shows and turns menus, keys, drags and
 * pasted text into graph changes. updateComponents() is the hub: it compares the child components
 * with the graph's nodes and connections, deletes stale ones and creates missing ones. Block
 * positions live in the graph nodes as fractions of the canvas size from 0 to 1, not in the
 * components. Removing and pasting several blocks take the canvas off the rackspace's listener
 * list, then rebuild once at the end. Work that continues after a menu or question looks its
 * targets up again by node id, as they may have gone meanwhile.
 */
#include "pluginwindows/GraphEditorPanel.h"
#include "base/DocumentNames.h"
#include "base/XmlFileReader.h"
#include "pluginwindows/BaseGraphPanelComponent.h"

#include "base/DialogService.h"
#include "base/UserFolders.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "engine/EngineContext.h"
#include "engine/FixedBlockKinds.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/IOAudioProcessor.h"
#include "engine/ChameleonAudioProcessor.h"
#include "engine/InternalPlugin.h"
#include "engine/MidiDeviceBlock.h"
#include "engine/PluginPresetFiles.h"
#include "engine/PresetMenus.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpaceGraph.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "plugins/KnownPluginSettings.h"
#include "pluginwindows/BusArrangementComponent.h"
#include "pluginwindows/ConnectorComponent.h"
#include "pluginwindows/PinComponent.h"
#include "pluginwindows/PluginComponent.h"
#include "pluginwindows/PluginWindow.h"
#include "pluginwindows/WiringHost.h"
#include "pluginwindows/WiringNodeRef.h"
#include "pluginwindows/WiringView.h"
#include "ui/ApplicationUndoManager.h"
#include "ui/DontShowAgain.h"
#include "ui/MessageBoxes.h"
#include "ui/VantorLookAndFeel.h"
#include "ui/WebLinks.h"

#include <set>

// Both pointers are static, so all canvases share them. They do not own their target and have to
// be cleared whenever it is deleted, which deleteBlockComponents() does for a whole canvas.
ConnectorComponent* GraphEditorPanel::hoveredConnector = nullptr;
// The pin that would take the loose end if the mouse were released now: dragConnector() sets it
// and endDraggingConnector() connects to it.
PinComponent* GraphEditorPanel::highlightedPin = nullptr;

namespace
{
    GigManager* gigManager (const EngineContext& context)   { return context.findGig(); }

    // Gives false when there is no gig at all, so callers still have to check the gig for null
    // before they use it.
    bool gigLoading (const EngineContext& context)
    {
        auto* gig = gigManager (context);
        return gig != nullptr && gig->isLoadInProgress();
    }

    // The undo state of a removed connection. The rackspace is looked up by its uid when
    // the step runs, so that a step outliving its rackspace does nothing.
    struct ConnectionUndoState : public KVUndoSharedState
    {
        // Used without a null check when the step runs, so the context has to live as long as the
        // undo history that holds this state.
        EngineContext* context = nullptr;
        WiringConnector connection;
        juce::String rackspaceUid;
        // Chosen over the uid: the global rackspace is fetched through its own getter.
        bool global = false;

        RackSpace* findRackspace() const
        {
            auto* gig = gigManager (*context);

            if (gig == nullptr)
                return nullptr;

            if (global)
                return gig->getGlobalRackspace();

            return gig->getRackspaceByUid (rackspaceUid);
        }

        // Makes the connection again or removes it, when its rackspace is still there.
        void setConnected (bool connected) const
        {
            if (auto* r = findRackspace())
            {
                const auto& c = connection;

                if (connected)
                    r->addConnection (c.sourceNode, c.sourceChannel, c.destinationNode, c.destinationChannel);
                else
                    r->removeConnection (c.sourceNode, c.sourceChannel, c.destinationNode, c.destinationChannel);
            }

            // Either direction changes which connections exist. Forgetting the hovered connector
            // keeps the next Delete key from acting on one that this step has just taken away.
            GraphEditorPanel::hoveredConnector = nullptr;
        }
    };

    // Sub-menus of the internal blocks by category, in the menu's order.
    struct InternalGroup { const char* category; const char* menuName; };

    // The category has to equal the category of the block's description exactly; a block whose
    // category has no row here gets no menu entry. The row number is also the index of the
    // sub-menu in fillInsertPluginMenu().
    constexpr InternalGroup internalGroups[] = {
        { "Gain Control", "Gain Controls" },
        { "Audio Mixer", "Audio Mixers" },
        { "Global", "Global Processing" },
        { "MIDI IN Processor", "MIDI Inputs" },
        { "MIDI OUT Processor", "MIDI Outputs" },
        { "MIDI Utility", "MIDI Processing and Monitoring" },
        { "Media Player", "Media Players" },
        { "System and Miscellaneous", "Miscellaneous" },
    };
}

//==============================================================================
GraphEditorPanel::GraphEditorPanel (EngineContext& context)
    : engineContext (context)
{
    setOpaque (false);

    instructions.setName ("lblInstructions");
    instructions.setText ("Right click or CTRL+P to insert a new plugin.\nHold ALT to zoom/position", juce::dontSendNotification);
    instructions.setJustificationType (juce::Justification::centred);
    instructions.setAlpha (0.5f);
    instructions.setInterceptsMouseClicks (false, false);
    instructions.setColour (juce::Label::textColourId, juce::Colours::white);
    instructions.setSize (320, 64);
    // The three parts are added hidden: updateComponents() shows the label while there are just
    // start blocks, a drag on the canvas shows the lasso, and showBubbleFor() shows the bubble.
    addChildComponent (instructions);
    addChildComponent (lasso);
    addChildComponent (bubble);

    if (auto* lf = VantorLookAndFeel::getDefault())
        backgroundTile = lf->getBackgroundImage();

    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
    {
        // Serves two notifications, as hiding the global rackspace also leads back to the current
        // one. While a gig loads it does nothing; paint() later notices when the canvas shows the
        // wrong rackspace.
        const auto toCurrent = [this]
        {
            if (! gigLoading (engineContext))
                if (auto* gig = gigManager (engineContext))
                    setRackSpace (gig->getCurrentRackspace (false));
        };

        bus->subscribe (NotificationNames::rackSpaceSwitched, this, toCurrent);
        bus->subscribe (NotificationNames::hideGlobalRackSpace, this, toCurrent);
        bus->subscribe (NotificationNames::showGlobalRackSpace, this, [this]
        {
            if (! gigLoading (engineContext))
                if (auto* gig = gigManager (engineContext); gig != nullptr && gig->getGlobalRackspace() != nullptr)
                    setRackSpace (gig->getGlobalRackspace());
        });
        bus->subscribe (NotificationNames::pluginBypassChanged, this, [this] { if (! gigLoading (engineContext)) repaint(); });

        // A block whose settings show on the canvas (a channel constrainer's channels)
        // changed.
        bus->subscribe (NotificationNames::updateConnectionsView, this, [this] { if (! gigLoading (engineContext)) repaint(); });
    }

    // Node positions are fractions of this size, so the canvas must have it before positions are
    // turned into pixels or back.
    setSize (canvasSize, canvasSize);
    setWantsKeyboardFocus (true);
}

GraphEditorPanel::~GraphEditorPanel()
{
    // The subscribed lambdas hold a bare pointer to this canvas and the rackspace holds it as a
    // listener. Both ties are cut before the children go, so that no callback arrives at a
    // half-destroyed canvas.
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
        bus->unsubscribeAll (this);

    if (rackSpace != nullptr)
        rackSpace->removeChangeListener (this);

    // A JUCE component does not delete its children when it is destroyed, so blocks and connectors
    // would leak without this call.
    deleteBlockComponents();
}

void GraphEditorPanel::deleteBlockComponents()
{
    // The canvas's own parts are taken out first: they are members, not to be deleted.
    removeChildComponent (&instructions);
    removeChildComponent (&lasso);
    removeChildComponent (&bubble);
    // The dragged connector has to leave the child list before deleteAllChildren(): its deletion
    // is posted to the message queue, and it would otherwise be deleted twice.
    deleteDraggingConnector();
    deleteAllChildren();
    hoveredConnector = nullptr;
    highlightedPin = nullptr;
}

//==============================================================================
void GraphEditorPanel::setRackSpace (RackSpace* r)
{
    // updateComponents() matches blocks by node id alone. Blocks kept from the old rackspace would
    // be taken for blocks of the new one that happen to have the same id, so the canvas is emptied
    // first.
    deleteBlockComponents();
    bubble.setVisible (false);
    // Puts back the canvas's own parts, which deleteBlockComponents() took out of the child list
    // to save them from deletion.
    addChildComponent (instructions);
    addChildComponent (lasso);
    addChildComponent (bubble);

    if (rackSpace != nullptr)
        rackSpace->removeChangeListener (this);

    rackSpace = r;

    if (rackSpace != nullptr)
    {
        rackSpace->addChangeListener (this);

        // Comes before updateComponents(), which reads the visible area to place new blocks and
        // the instructions.
        if (auto* view = findParentComponentOfClass<WiringView>())
            view->restoreViewOf (*rackSpace);
    }

    updateComponents();
}

void GraphEditorPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateComponents();
}

bool GraphEditorPanel::hasWiringView() const
{
    return findParentComponentOfClass<WiringView>() != nullptr;
}

juce::Rectangle<int> GraphEditorPanel::getVisibleArea() const
{
    if (auto* view = findParentComponentOfClass<WiringView>())
        return view->getVisibleCanvasArea();

    // A canvas outside a WiringView has no scroll position to ask for, so a fixed area at the top
    // left stands in.
    return { 0, 0, 1200, 800 };
}

// The order of the steps matters. Stale blocks and connectors go first, then new blocks are made,
// and new connectors come last because they read their end points from the pins of blocks that
// must already be on the canvas. Running it with an unchanged graph creates and deletes nothing
// for blocks whose update() succeeds.
void GraphEditorPanel::updateComponents()
{
    const double H = getHeight();
    const auto visible = getVisibleArea();
    const auto visibleCentre = juce::Point<double> (juce::jlimit (0.0, 1.0, visible.getCentreX() / (double) getWidth()),
                                                    juce::jlimit (0.0, 1.0, visible.getCentreY() / H));
    const bool haveView = hasWiringView();
    // The spot for the next block that has no position, as fractions. A negative value means that
    // no block has suggested a spot yet.
    double cx = -1.0, cy = -1.0;
    bool startBlocksOnly = true;

    const auto advance = [&] (double x, double y)
    {
        // The next spot lies about 84 pixels below the block just seen. On a canvas 2000 pixels
        // high, a block at y 0.5 suggests 0.542 in the same column.
        cy = y + 83.99999856948853 / H;

        // Closer than 120 pixels to the bottom edge the column is given up for the centre of the
        // visible area. At a height of 2000 the limit is 0.94, so a block at y 0.9 suggests 0.942
        // and triggers the jump. Without a view the column simply goes on.
        if (cy > (H - 120.0) / H && haveView)
        {
            cx = visibleCentre.x;
            cy = visibleCentre.y;
        }
        else
        {
            cx = x;
        }
    };

    // Existing blocks.
    for (int i = getNumChildComponents(); --i >= 0;)
    {
        // The index runs backwards because deleting a block also takes it out of the child list;
        // the children still to be visited keep their indexes.
        auto* block = dynamic_cast<PluginComponent*> (getChildComponent (i));

        if (block == nullptr)
            continue;

        if (! block->update (false))
        {
            delete block;
            continue;
        }
    }

    for (auto* child : getChildren())
    {
        if (auto* block = dynamic_cast<PluginComponent*> (child))
        {
            // Ids up to 3 count as start blocks. One block with a higher id is enough to hide the
            // instructions.
            if (block->getNodeId() > 3)
                startBlocksOnly = false;

            // Blocks 1 and 2 do not steer where new blocks go, while block 3 does. Each block that
            // gets past this point overwrites the spot, so the last one in child order decides.
            if (block->getNodeId() < 3)
                continue;

            double x = 0, y = 0;
            getNodePosition (block->getNodeId(), x, y);
            advance (x, y);
        }
    }

    // Connectors whose connection is gone.
    for (int i = getNumChildComponents(); --i >= 0;)
    {
        auto* connector = dynamic_cast<ConnectorComponent*> (getChildComponent (i));

        // The dragged connector has node number 0 at its loose end, so the graph would report it
        // as not connected and it would be deleted in the middle of the drag.
        if (connector == nullptr || connector == draggingConnector)
            continue;

        const bool exists = rackSpace != nullptr
            && rackSpace->getGraph()->isConnected ({ { RackSpace::NodeID (connector->sourceNode), connector->sourceChannel },
                                                { RackSpace::NodeID (connector->destinationNode), connector->destinationChannel } });

        if (exists)
            connector->update();
        else
            delete connector;
    }

    // New blocks.
    int created = 0;
    PluginComponent* lastCreated = nullptr;

    if (rackSpace != nullptr)
    {
        for (auto* node : rackSpace->getGraph()->getNodes())
        {
            const auto id = node->nodeID.uid;

            if (getComponentForPlugin (id) != nullptr)
                continue;

            auto* block = new PluginComponent (this, id);
            addAndMakeVisible (block);
            ++created;
            lastCreated = block;

            if (id >= 4)
                startBlocksOnly = false;

            if (id >= 3)
            {
                // In the global rackspace these two blocks are neither given an automatic position
                // nor used to suggest a spot for the next block.
                if (! (rackSpace->isGlobalRackspace() && (block->isFromRackspacesBlock() || block->isToRackspacesBlock())))
                {
                    double x = 0, y = 0;
                    getNodePosition (id, x, y);

                    // getNodePosition() also gives (0, 0) for a node without stored properties, so
                    // this pair is read as "not placed yet". Blocks 1 to 3 are left where they
                    // are.
                    if (x == 0.0 && y == 0.0 && id > 3)
                    {
                        // With no spot suggested so far, the first new block goes to the centre of
                        // the visible area. Without a view the spot stays negative and the node
                        // keeps (0, 0).
                        if (cx < 0.0 && haveView)
                        {
                            cx = visibleCentre.x;
                            cy = visibleCentre.y;
                        }

                        if (cx >= 0.0)
                            setNodePosition (id, cx, cy);
                    }

                    // Read again because the position may have been set just above. Each placed
                    // block then suggests the spot below it, so several new blocks form a column
                    // instead of a pile.
                    getNodePosition (id, x, y);
                    advance (x, y);
                }
            }

            block->update (true);
        }
    }

    // Only a single new block becomes selected here. When a switch or a paste brings several, this
    // step leaves the selection alone.
    if (created == 1 && lastCreated != nullptr)
        lastCreated->setSelected (true);

    // New connectors.
    if (rackSpace != nullptr)
    {
        const auto connections = rackSpace->getGraph()->getConnections();

        // Each new connector is sent to the very back, so walking the list backwards keeps the
        // graph's order on screen: for connections A, B and C, C is added first and A ends up
        // lowest.
        for (auto it = connections.rbegin(); it != connections.rend(); ++it)
        {
            const WiringConnector c { it->source.nodeID.uid, it->source.channelIndex,
                                      it->destination.nodeID.uid, it->destination.channelIndex };

            if (getComponentForConnection (c) != nullptr)
                continue;

            // Connectors lie under the blocks, so that pins take the clicks.
            auto* connector = new ConnectorComponent (this);
            addAndMakeVisible (connector);
            connector->toBack();
            connector->setConnection (c);
            connector->resizeToFit();
        }
    }

    if (startBlocksOnly && rackSpace != nullptr)
    {
        // Uses the visible area measured at the start, so the text appears where the performer is
        // looking and not in the middle of the whole canvas.
        instructions.setCentrePosition (visible.getCentre());
        instructions.setVisible (true);
        instructions.toFront (false);
    }
    else
    {
        instructions.setVisible (false);
    }

    repaint();
}

// Searches the children one by one. A null result means that the node has no block on the canvas,
// which updateComponents() takes as the sign to create one.
PluginComponent* GraphEditorPanel::getComponentForPlugin (juce::uint32 nodeId) const
{
    for (int i = getNumChildComponents(); --i >= 0;)
        if (auto* block = dynamic_cast<PluginComponent*> (getChildComponent (i)))
            if (block->getNodeId() == nodeId)
                return block;

    return nullptr;
}

ConnectorComponent* GraphEditorPanel::getComponentForConnection (const WiringConnector& c) const
{
    // The dragged connector is passed over, so that it is not mistaken for the drawing of a
    // connection that exists in the graph.
    for (int i = getNumChildComponents(); --i >= 0;)
        if (auto* connector = dynamic_cast<ConnectorComponent*> (getChildComponent (i)))
            if (connector != draggingConnector && connector->sameAs (c))
                return connector;

    return nullptr;
}

juce::Array<PluginComponent*> GraphEditorPanel::getSelectedPluginComponents() const
{
    juce::Array<PluginComponent*> result;

    for (auto* child : getChildren())
        if (auto* block = dynamic_cast<PluginComponent*> (child))
            if (block->isSelected())
                result.add (block);

    return result;
}

void GraphEditorPanel::deselectAllExcept (juce::Component* keep)
{
    // Connectors are covered as well as blocks, and a deselected connector also gives up its place
    // as the hovered one. Passing null deselects everything.
    for (auto* child : getChildren())
        if (auto* element = dynamic_cast<BaseGraphPanelComponent*> (child))
            if (element != keep)
                element->setSelected (false);
}

void GraphEditorPanel::deselectAudioIOBlocks (bool warn)
{
    bool any = false;

    // The loop walks a copy of the selection, so deselecting blocks on the way does not disturb
    // it.
    for (auto* block : getSelectedPluginComponents())
    {
        if (block->isAudioInputBlock() || block->isAudioOutputBlock())
        {
            block->setSelected (false);
            any = true;
        }
    }

    // Warns only if this call really took something out. copySelectionToClipboard() and
    // copyBlocksAsXmlText() both call the method, but the second call finds no audio block left
    // and stays quiet.
    if (any && warn)
        warnWithDontShowAgain ("CantCopyAudioIOPlugins", "Audio I/O plugins cannot be copied or saved",
                               "The Audio I/O plugins will be removed from the selection");
}

void GraphEditorPanel::rememberSelectedBlockPositions()
{
    for (auto* block : getSelectedPluginComponents())
        block->rememberDragOrigin();
}

// The blocks that removing, bypassing, copying and renaming leave out. Audio blocks and the two
// blocks that link to the rackspaces are treated alike.
bool GraphEditorPanel::isFixedBlock (const PluginComponent& block) const
{
    return block.isAudioInputBlock() || block.isAudioOutputBlock()
        || block.isFromRackspacesBlock() || block.isToRackspacesBlock();
}

void GraphEditorPanel::removeSelectedBlocks (bool ask)
{
    const auto selected = getSelectedPluginComponents();

    if (rackSpace == nullptr || selected.isEmpty())
        return;

    // The answer is the index of the button: 0 is OK, and any other value leaves the blocks alone.
    if (ask && DialogService::show ({ DialogService::Icon::question, "Are you sure?",
                                      "Are you sure you want to remove the selected block(s)?", { "OK", "Cancel" } }) != 0)
        return;

    // While the canvas is not listening, a change message cannot run updateComponents() and delete
    // blocks that this loop still has to visit.
    rackSpace->removeChangeListener (this);

    bool notRemovable = false, scriptEnabled = false;

    for (auto* block : selected)
    {
        if (isFixedBlock (*block))
        {
            notRemovable = true;
            continue;
        }

        const auto id = block->getNodeId();

        // Has to be asked before the plug-in goes, while its node still exists. One scripted block
        // is enough, and the script is compiled once after the loop instead of once per block.
        if (! scriptEnabled)
            scriptEnabled = rackSpace->isNodeKVScriptEnabled (id);

        rackSpace->removePlugin (id, true);
        delete block;
    }

    if (scriptEnabled)
        rackSpace->getScriptOwner().compileScript (true);

    // Also clears away the connectors that were attached to the removed nodes. The canvas starts
    // listening again only after this rebuild.
    updateComponents();
    rackSpace->addChangeListener (this);

    if (notRemovable)
        warnWithDontShowAgain ("CantDeleteSomeBlocks", "Cannot remove some of the selected blocks",
                               "The Audio I/O blocks and the To/From rackspaces blocks within the global rackspace cannot be removed.");
}

// Lines the blocks up on one horizontal line (a shared y) or one vertical line (a shared x). Note
// that "horizontally" therefore changes y here, while in distributeSelectedBlocks() it changes x.
void GraphEditorPanel::centerSelectedBlocks (bool horizontally)
{
    const auto selected = getSelectedPluginComponents();

    if (selected.isEmpty())
        return;

    // Start values outside the range of centres, so that the first block replaces both.
    double lo = 1.0e9, hi = -1.0e9;

    for (auto* block : selected)
    {
        const double c = horizontally ? block->getY() + block->getHeight() / 2.0 : block->getX() + block->getWidth() / 2.0;
        lo = juce::jmin (lo, c);
        hi = juce::jmax (hi, c);
    }

    const double size = horizontally ? getHeight() : getWidth();
    // The target is midway between the outermost centres, not the average: centres at 100, 200 and
    // 600 give 350, where the average would be 300.
    const double target = juce::jlimit (0.0, 1.0, ((hi - lo) * 0.5 + lo) / size);

    for (auto* block : selected)
    {
        double x = 0, y = 0;
        getNodePosition (block->getNodeId(), x, y);
        (horizontally ? y : x) = target;
        // The node keeps the lasting position as a fraction, then the component is moved to the
        // matching pixels at once, and its connectors have to follow because their ends sit on its
        // pins.
        setNodePosition (block->getNodeId(), x, y);
        block->setCentrePosition (juce::roundToInt (x * getWidth()), juce::roundToInt (y * getHeight()));
        block->updateConnectors();
    }

    // The remembered drag origins still hold the old places, so they are refreshed after the move.
    rememberSelectedBlockPositions();
}

void GraphEditorPanel::distributeSelectedBlocks (bool horizontally)
{
    auto selected = getSelectedPluginComponents();
    const int n = selected.size();

    // With two blocks or fewer there is none in between that could be moved.
    if (n <= 2)
        return;

    const auto centreOf = [horizontally] (PluginComponent* b)
    {
        return horizontally ? b->getX() + b->getWidth() / 2 : b->getY() + b->getHeight() / 2;
    };

    int lo = std::numeric_limits<int>::max(), hi = std::numeric_limits<int>::min();

    for (auto* block : selected)
    {
        lo = juce::jmin (lo, centreOf (block));
        hi = juce::jmax (hi, centreOf (block));
    }

    // Equal steps between the outermost centres, in whole pixels: four blocks from 100 to 200 give
    // a step of 33, and the two inner centres go to 133 and 166.
    const int step = (hi - lo) / (n - 1);

    std::sort (selected.begin(), selected.end(), [horizontally] (PluginComponent* a, PluginComponent* b)
    {
        return horizontally ? a->getX() < b->getX() : a->getY() < b->getY();
    });

    const int first = centreOf (selected.getFirst());
    const double size = horizontally ? getWidth() : getHeight();

    // Starts at 1 and stops before the last entry, so the first and last blocks of the sorted
    // selection stay where they are.
    for (int j = 1; j < n - 1; ++j)
    {
        auto* block = selected[j];
        double x = 0, y = 0;
        getNodePosition (block->getNodeId(), x, y);
        (horizontally ? x : y) = juce::jlimit (0.0, 1.0, (j * step + first) / size);
        setNodePosition (block->getNodeId(), x, y);
        block->setCentrePosition (juce::roundToInt (x * getWidth()), juce::roundToInt (y * getHeight()));
        block->updateConnectors();
    }

    rememberSelectedBlockPositions();
}

void GraphEditorPanel::selectAllBlocks()
{
    // Audio blocks are actively deselected, because they could not be copied or saved with the
    // rest. The blocks that link to the rackspaces do become selected.
    for (auto* child : getChildren())
        if (auto* block = dynamic_cast<PluginComponent*> (child))
            block->setSelected (! block->isAudioInputBlock() && ! block->isAudioOutputBlock());
}

// Writes only to the node, clamped to the canvas. An existing component does not move by this
// alone: callers that need it moved at once also set its centre, as centerSelectedBlocks() does.
// An unknown id is ignored.
void GraphEditorPanel::setNodePosition (juce::uint32 nodeId, double x, double y)
{
    if (rackSpace == nullptr)
        return;

    if (auto* node = rackSpace->getGraph()->getNodeForId (RackSpace::NodeID (nodeId)))
    {
        node->properties.set ("x", juce::jlimit (0.0, 1.0, x));
        node->properties.set ("y", juce::jlimit (0.0, 1.0, y));
    }
}

// Without a rackspace x and y are left as they came, so callers give them a start value. With one,
// an unknown node or a node without a stored position yields (0, 0).
void GraphEditorPanel::getNodePosition (juce::uint32 nodeId, double& x, double& y) const
{
    if (rackSpace == nullptr)
        return;

    x = 0;
    y = 0;

    if (auto* node = rackSpace->getGraph()->getNodeForId (RackSpace::NodeID (nodeId)))
    {
        x = juce::jlimit (0.0, 1.0, (double) node->properties.getWithDefault ("x", 0.0));
        y = juce::jlimit (0.0, 1.0, (double) node->properties.getWithDefault ("y", 0.0));
    }
}

//==============================================================================
// Connections

void GraphEditorPanel::deleteDraggingConnector()
{
    if (draggingConnector == nullptr)
        return;

    auto* connector = draggingConnector;
    // Cleared at once, so that nothing reaches the connector through this pointer between now and
    // its posted deletion.
    draggingConnector = nullptr;
    removeChildComponent (connector);

    // The connector may be the component whose mouse event is running.
    juce::MessageManager::callAsync ([connector] { delete connector; });
}

void GraphEditorPanel::beginConnectorDrag (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel,
                                           const juce::MouseEvent& e)
{
    deselectAllExcept (nullptr);

    // A drag that began on an existing connector goes on using that component, because JUCE keeps
    // sending the mouse events to the component that was pressed. A drag that began elsewhere gets
    // a new connector.
    auto* fromEvent = dynamic_cast<ConnectorComponent*> (e.originalComponent);
    auto* connector = fromEvent != nullptr ? fromEvent : new ConnectorComponent (this);

    // Drops a connector left over from an earlier drag, but not the one that is about to be used.
    if (draggingConnector != nullptr && draggingConnector != connector)
        deleteDraggingConnector();

    draggingConnector = connector;
    // Has to come before dragConnector(), which reads the node numbers to tell the fixed end from
    // the loose one. The end with node number 0 is the loose one.
    connector->setConnection ({ srcNode, srcChannel, dstNode, dstChannel });

    if (connector->getParentComponent() != this)
        addAndMakeVisible (connector);

    connector->toFront (false);
    dragConnector (e);
}

void GraphEditorPanel::dragConnector (const juce::MouseEvent& e)
{
    if (draggingConnector == nullptr)
        return;

    draggingConnector->setTooltip ({});

    // The event comes from whichever component was pressed, so its position is first converted to
    // canvas coordinates.
    const auto pos = e.getEventRelativeTo (this).position;
    const bool fixedSource = draggingConnector->sourceNode != 0;

    // A fixed source needs an input pin for the loose end and a fixed destination needs an output
    // pin, so the flag doubles as the wanted direction.
    if (auto* pin = findPinAt (juce::roundToInt (pos.x), juce::roundToInt (pos.y), fixedSource))
    {
        // Works on a copy: the dragged connector must keep its 0, or its loose end would snap to
        // the pin and stop following the mouse.
        WiringConnector candidate = *draggingConnector;

        if (fixedSource)
        {
            candidate.destinationNode = pin->getNodeId();
            candidate.destinationChannel = pin->getChannel();
        }
        else
        {
            candidate.sourceNode = pin->getNodeId();
            candidate.sourceChannel = pin->getChannel();
        }

        if (rackSpace != nullptr
             && rackSpace->getGraph()->canConnect ({ { RackSpace::NodeID (candidate.sourceNode), candidate.sourceChannel },
                                                { RackSpace::NodeID (candidate.destinationNode), candidate.destinationChannel } }))
        {
            draggingConnector->setTooltip (pin->getLabel());

            // The former pin loses its highlight before the new one gets it, so no trail of lit
            // pins is left behind the mouse.
            if (highlightedPin != nullptr && highlightedPin != pin)
                highlightedPin->setHighlighted (false);

            highlightedPin = pin;
            pin->setHighlighted (true);
        }
    }
    else if (highlightedPin != nullptr)
    {
        highlightedPin->setHighlighted (false);
        highlightedPin = nullptr;
    }

    draggingConnector->setLooseEnd (pos);
}

void GraphEditorPanel::endDraggingConnector (const juce::MouseEvent& e)
{
    if (draggingConnector == nullptr)
        return;

    draggingConnector->setTooltip ({});
    // The numbers are copied first, because the connector is given up for deletion on the next
    // line.
    WiringConnector c = *draggingConnector;
    deleteDraggingConnector();

    // The target is the pin that the last drag step highlighted; it is not searched again at the
    // release. With no such pin nothing is connected, and a connection that was detached for this
    // drag stays removed.
    auto* pin = highlightedPin;

    if (pin != nullptr)
    {
        pin->setHighlighted (false);
        highlightedPin = nullptr;
    }

    if (pin == nullptr || rackSpace == nullptr)
        return;

    // Exactly the loose end is filled in. The pin's direction is checked once more, so that an
    // output is not joined to an output or an input to an input.
    if (c.sourceNode != 0)
    {
        if (! pin->isInputPin())
            return;

        c.destinationNode = pin->getNodeId();
        c.destinationChannel = pin->getChannel();
    }
    else
    {
        if (pin->isInputPin())
            return;

        c.sourceNode = pin->getNodeId();
        c.sourceChannel = pin->getChannel();
    }

    // Shift as it was held at the release: on a busy message thread the key may be up
    // by the time the release is handled.
    connectWithPartner (c, e.mods.isShiftDown());
    updateComponents();
}

// Makes the given connection and, on request, the one for the other channel of a stereo pair. The
// result speaks only for the first connection; whether the partner was made is not reported.
bool GraphEditorPanel::connectWithPartner (const WiringConnector& c, bool withPartner)
{
    if (rackSpace == nullptr)
        return false;

    const bool made = rackSpace->addConnection (c.sourceNode, c.sourceChannel, c.destinationNode, c.destinationChannel);

    if (withPartner && ! c.isMidi())
    {
        // Channels pair up as 0 with 1, 2 with 3 and so on, judged by the source. Source 2 to
        // destination 4 also joins 3 to 5, and source 3 to destination 5 also joins 2 to 4.
        const int offset = (c.sourceChannel % 2 == 0) ? 1 : -1;
        auto* source = rackSpace->getProcessorForNode (c.sourceNode);
        // A source with one output feeds both sides of the pair from that output: 0 to 2 is joined
        // by 0 to 3.
        const int partnerSource = source != nullptr && source->getTotalNumOutputChannels() <= 1 ? c.sourceChannel
                                                                                                : c.sourceChannel + offset;
        const int partnerDestination = c.destinationChannel + offset;

        // The offset can lead below channel 0: source 1 to destination 0 gives partner destination
        // -1, which is skipped. Partners that the graph refuses are left out as well.
        if (partnerSource >= 0 && partnerDestination >= 0
             && rackSpace->getGraph()->canConnect ({ { RackSpace::NodeID (c.sourceNode), partnerSource },
                                                { RackSpace::NodeID (c.destinationNode), partnerDestination } }))
            rackSpace->addConnection (c.sourceNode, partnerSource, c.destinationNode, partnerDestination);
    }

    return made;
}

void GraphEditorPanel::removeConnectionWithUndo (const WiringConnector& c)
{
    if (rackSpace == nullptr)
        return;

    // Holds copies of everything the step needs, as the connector that asked for the removal and
    // even this canvas may be gone when the step is undone.
    auto* state = new ConnectionUndoState();
    state->context = &engineContext;
    state->connection = c;
    state->rackspaceUid = rackSpace->getUid();
    state->global = rackSpace->isGlobalRackspace();

    // The two steps capture nothing and work from the state alone, so they do not depend on this
    // canvas. Performing disconnects; undoing connects again.
    const auto undo = [] (KVUndoSharedState* s)     { static_cast<ConnectionUndoState*> (s)->setConnected (true); };
    const auto perform = [] (KVUndoSharedState* s)  { static_cast<ConnectionUndoState*> (s)->setConnected (false); };

    // Without a gig the step could not find its rackspace again: remove it directly.
    if (gigManager (engineContext) == nullptr)
    {
        rackSpace->removeConnection (c.sourceNode, c.sourceChannel, c.destinationNode, c.destinationChannel);
        // On this path the state never reaches the undo system, so it has to be freed here.
        delete state;
        hoveredConnector = nullptr;
        return;
    }

    performUndoableAction (undo, state, perform);
}

// Finds the nearest pin of the wanted direction. The search itself has no distance limit; the
// limit is applied at the end and only while a connector is being dragged.
PinComponent* GraphEditorPanel::findPinAt (int x, int y, bool wantInput) const
{
    PinComponent* best = nullptr;
    int bestDistance = 16777215;

    for (auto* child : getChildren())
    {
        auto* block = dynamic_cast<PluginComponent*> (child);

        if (block == nullptr)
            continue;

        for (auto* pinChild : block->getChildren())
        {
            auto* pin = dynamic_cast<PinComponent*> (pinChild);

            if (pin == nullptr || pin->isInputPin() != wantInput)
                continue;

            // A pin's bounds are relative to its block, so the block's position is added to reach
            // canvas coordinates.
            const auto centre = block->getPosition() + pin->getBounds().getCentre();
            const int distance = (int) juce::Point<int> (x, y).getDistanceFrom (centre);

            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = pin;
            }
        }
    }

    if (best != nullptr && draggingConnector != nullptr)
    {
        const auto fixed = draggingConnector->sourceNode != 0 ? draggingConnector->sourceNode : draggingConnector->destinationNode;
        auto* fixedBlock = getComponentForPlugin (fixed);
        auto* winnerBlock = getComponentForPlugin (best->getNodeId());

        // The catch radius grows with the distance between the two blocks: centres 400 pixels
        // apart accept a pin up to 100 pixels from the mouse and refuse it at 101. For a pin on
        // the fixed block itself the distance is 0, so one pixel off is already too far.
        if (fixedBlock != nullptr && winnerBlock != nullptr)
            if ((int) fixedBlock->getBounds().getCentre().getDistanceFrom (winnerBlock->getBounds().getCentre()) / 4 < bestDistance)
                return nullptr;
    }

    return best;
}

//==============================================================================
// Inserting blocks

InsertMenuChoices GraphEditorPanel::fillInsertPluginMenu (juce::PopupMenu& menu, juce::Point<int> canvasPoint, bool withFavorites)
{
    // The host's functions are optional, so each is checked before it is called; without them the
    // matching lists stay empty.
    auto& host = WiringHost::get();
    auto* knownList = host.knownPlugins != nullptr ? host.knownPlugins() : nullptr;
    // Takes the lists as they are now. The numbers of the menu items refer to this object, so the
    // caller must keep it until the menu has answered.
    InsertMenuChoices choices (host.internalBlocks != nullptr ? host.internalBlocks() : juce::Array<juce::PluginDescription>(),
                               knownList != nullptr ? knownList->getTypes() : juce::Array<juce::PluginDescription>());
    const auto& internals = choices.getInternalBlocks();
    const bool global = host.isGlobalRackspaceSelected != nullptr && host.isGlobalRackspaceSelected();

    juce::PopupMenu groups[std::size (internalGroups)];

    // An internal block gets its index plus 1 as its item number, because a menu answers 0 when it
    // is dismissed. The third internal block is item 3.
    for (int i = 0; i < internals.size(); ++i)
        for (size_t g = 0; g < std::size (internalGroups); ++g)
            if (internals[i].category == internalGroups[g].category)
                groups[g].addItem (i + 1, internals[i].name, true, false);

    menu.addSectionHeader ("Internal Plugins");

    for (size_t g = 0; g < std::size (internalGroups); ++g)
    {
        // In the global rackspace this group is left out of the menu.
        if (global && juce::String (internalGroups[g].category) == "Global")
            continue;

        menu.addSubMenu (internalGroups[g].menuName, groups[g], true);
    }

    // The user's preset and favourite files, inserted at the point of the right click.
    {
        juce::Component::SafePointer<GraphEditorPanel> self (this);
        // File entries act through this function and not through the menu's result number. The
        // canvas may go while the menu is open, so it is held by a safe pointer.
        const auto insertFile = [self, canvasPoint] (const juce::String& path)
        {
            if (self != nullptr)
                if (auto* view = self->findParentComponentOfClass<WiringView>())
                    view->insertFilesAt ({ path }, canvasPoint.x, canvasPoint.y);
        };

        juce::PopupMenu presets, favorites;
        // The counts decide what is shown: an empty folder gives no sub-menu, and with both empty
        // the whole "User" section is left out.
        const int presetCount = addFolderTreeToMenu (presets, getPresetsFolder(), " ThirdParty Templates ",
                                                     { "*.kvp_vst", "*.kvp_vst3", "*.kvp_internal" }, insertFile, {});
        const int favoriteCount = withFavorites ? addFolderTreeToMenu (favorites, getFavoritesFolder(), " ThirdParty Templates ",
                                                                       { "*.kvfav" }, insertFile, {})
                                                : 0;

        if (presetCount + favoriteCount > 0)
        {
            menu.addSeparator();
            menu.addSectionHeader ("User");

            if (presetCount > 0)
                menu.addSubMenu ("KV User Presets", presets);

            if (favoriteCount > 0)
                menu.addSubMenu ("Favorites", favorites);
        }
    }

    menu.addSeparator();
    menu.addSectionHeader ("Installed Plugins");

    if (knownList != nullptr)
    {
        auto method = juce::KnownPluginList::sortByManufacturer;

        method = (juce::KnownPluginList::SortMethod) engineContext.getOptions().getIntValue ("pluginSortMethod", (int) juce::KnownPluginList::sortByManufacturer);

        // Built from the copy in the choices and not from the live list, so that the item numbers
        // keep matching what the caller holds.
        juce::KnownPluginList::addToMenu (menu, choices.getKnownPlugins(), method);
    }

    return choices;
}

// Returns the id of the new node, or 0 when nothing was inserted.
juce::uint32 GraphEditorPanel::insertPluginAt (const juce::PluginDescription& description, juce::Point<int> canvasPoint)
{
    // A canvas that has no rackspace yet first turns to the gig's current one.
    if (rackSpace == nullptr)
        if (auto* gig = gigManager (engineContext))
            setRackSpace (gig->getCurrentRackspace (true));

    if (rackSpace == nullptr)
        return 0;

    const int id = rackSpace->addPlugin (description);

    // An id alone does not count as success: the node must also be found in the graph.
    if (id <= 0 || rackSpace->getGraph()->getNodeForId (RackSpace::NodeID ((juce::uint32) id)) == nullptr)
        return 0;

    const auto nodeId = (juce::uint32) id;
    // Pixels become fractions: x 500 on a canvas 2000 wide is stored as 0.25. With a position
    // stored, updateComponents() does not look for a free spot for this block.
    setNodePosition (nodeId, canvasPoint.x / (double) getWidth(), canvasPoint.y / (double) getHeight());

    auto& host = WiringHost::get();

    if (host.autoOpenEditors != nullptr && host.autoOpenEditors())
        openEditorFor (nodeId);

    return nodeId;
}

void GraphEditorPanel::openEditorFor (juce::uint32 nodeId)
{
    if (rackSpace == nullptr)
        return;

    PluginWindow::openPluginWindow (rackSpace, rackSpace->getGraph()->getNodeForId (RackSpace::NodeID (nodeId)));
}

juce::AudioProcessorGraph::Node* GraphEditorPanel::findNode (juce::uint32 nodeId) const
{
    return rackSpace != nullptr ? rackSpace->getGraph()->getNodeForId (RackSpace::NodeID (nodeId)) : nullptr;
}

void GraphEditorPanel::renameBlock (juce::uint32 nodeId)
{
    auto* node = findNode (nodeId);

    if (node == nullptr)
        return;

    const auto before = rememberShown();
    RackSpace* shown = before.rackSpace;
    auto text = shown->blockNames().getNodeName (node);

    // The question runs its own loop: the canvas, its rackspace or the node may go meanwhile.
    const bool answered = askForText ("Rename", "Please type a new caption for this plugin", text, false);

    if (! before.stillShown())
        return;

    // The node may have been removed while the question was open, so the earlier pointer is
    // dropped and the node is looked up again by its id.
    node = shown->getGraph()->getNodeForId (RackSpace::NodeID (nodeId));

    if (answered && node != nullptr && text != shown->blockNames().getNodeName (node))
        shown->blockNames().setNodeName (node, text);

    updateComponents();
}

void GraphEditorPanel::showBusLayoutFor (juce::uint32 nodeId)
{
    auto* node = findNode (nodeId);

    if (node == nullptr)
        return;

    // Remembered before the dialog opens: afterwards the canvas may show another rackspace, where
    // the same id could belong to a different block.
    const auto before = rememberShown();

    if (! showChannelAndBusLayoutDialog (engineContext, node))
    {
        DialogService::showMessage (DialogService::Icon::info, "Unable to display bus layouts",
                                    "This plugin crashed during a request for its bus layouts.\nThe plugin will be removed from this "
                                    "rackspace to avoid system instability.\n\nYou can reinsert this plugin, but do not change its "
                                    "bus layout.\n\nWe suggest reporting this problem to the plugin developer.");
        if (before.stillShown())
            before.rackSpace->removePlugin (nodeId, true);
    }
}

bool GraphEditorPanel::replaceBlock (juce::uint32 nodeId, const juce::PluginDescription& description)
{
    if (rackSpace == nullptr || rackSpace->getGraph()->getNodeForId (RackSpace::NodeID (nodeId)) == nullptr)
        return false;

    // Asked before the replacement, while the old plug-in still stands under this id.
    const bool scriptEnabled = rackSpace->isNodeKVScriptEnabled (nodeId);
    const bool replaced = rackSpace->replacePlugin (nodeId, description);

    // The script finds its blocks by handle: it binds to the new plug-in when compiled again.
    if (replaced && scriptEnabled)
    {
        KVScriptManager::CompileResult result;
        rackSpace->getScriptOwner().compile (result, true);

        if (result.status == CompileStatus::failed)
            DialogService::showMessage (DialogService::Icon::warning, "Script error in rackspace: " + rackSpace->getName(), result.message);
    }

    // The new plug-in keeps the node id, so updateComponents() would take the old component for
    // the right one. Deleting it makes the canvas build a new block with the pins of the new
    // plug-in.
    if (auto* b = getComponentForPlugin (nodeId))
        delete b;

    updateComponents();
    return replaced;
}

void GraphEditorPanel::showBlockMenu (PluginComponent* block)
{
    if (block == nullptr || rackSpace == nullptr)
        return;

    enum Ids
    {
        // These numbers share one range with the replacement entries from fillInsertPluginMenu(),
        // where internal blocks count up from 1. There must be no more than 1000 of those, or they
        // would run into the commands.
        remove = 1001, disconnect = 1002, editor = 1003, rename = 1009, setHandle = 1010, oscEnabled = 1011,
        scriptEnabled = 1012, bypass = 1013, visiblePins = 1016, centreV = 1021, centreH = 1022,
        distributeV = 1023, distributeH = 1024, copy = 0x3005d, paste = 0x3005e, duplicate = 0x3005f,
        favorite = 1019, busLayout = 1020, favoriteBlocks = 1025, quickReplace = 1005,
        midiInputBase = 10000, midiOutputBase = 20000
    };

    const auto selected = getSelectedPluginComponents();
    const bool several = selected.size() > 1;
    const auto nodeId = block->getNodeId();
    const bool fixed = isFixedBlock (*block);
    auto* processor = rackSpace->getProcessorForNode (nodeId);
    const bool internal = dynamic_cast<InternalPlugin*> (processor) != nullptr;
    const bool hasHandle = rackSpace->blockNames().getNodeHandleName (nodeId).isNotEmpty();

    const bool placeholder = dynamic_cast<ChameleonAudioProcessor*> (processor) != nullptr;
    auto* instance = dynamic_cast<juce::AudioPluginInstance*> (processor);

    juce::PopupMenu menu;
    // Captured by the menu's callback together with the device lists, so that a result number is
    // matched against what was really offered, even if the lists change while the menu is open.
    InsertMenuChoices replacements;
    juce::StringArray midiInputs, midiOutputs;   // the device lists the menu offered

    if (! several)
    {
        menu.addSectionHeader (block->getNodeName());
        menu.addItem (bypass, "Bypass", ! fixed, block->isBypassed());
        menu.addSeparator();
        menu.addItem (rename, "Rename...", ! fixed);
        menu.addItem (editor, "Plugin Editor");

        // The plug-in developer's page, for plug-in instances.
        juce::StringArray about;
        if (instance != nullptr)
        {
            const auto description = instance->getPluginDescription();
            about = { "cmd=plugindev", "manufacturer=" + description.manufacturerName, "plugin=" + description.name };
        }
        menu.addItem ("More About This Plugin...", [about]
        {
            if (! about.isEmpty())
                openWebLink (about);
        });
        menu.addSeparator();

        if (! fixed)
        {
            menu.addItem (copy, "Copy");
            menu.addItem (paste, "Paste");

            // Read once while the menu is built: holding Shift at that moment offers the copy that
            // keeps its inputs in place of the plain one.
            if (juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown())
            {
                juce::Component::SafePointer<GraphEditorPanel> panel (this);
                menu.addItem ("Duplicate with inputs", [panel]
                {
                    if (panel != nullptr)
                        panel->duplicateWithInputs();
                });
            }
            else
            {
                menu.addItem (duplicate, "Duplicate");
            }

            menu.addSeparator();
        }

        menu.addItem (remove, "Remove", ! fixed);
        menu.addItem (disconnect, "Disconnect");

        juce::Component::SafePointer<GraphEditorPanel> self (this);
        menu.addItem ("Extract From Path", [self, nodeId]
        {
            if (self != nullptr)
                WiringNodeRef (nodeId, *self).bridgeAndDetach();
        });

        // Replacement keeps the descriptions offered, like the insert menu.
        juce::PopupMenu replace;
        replacements = fillInsertPluginMenu (replace, {}, false);
        menu.addSubMenu ("Replace Plugin", replace, ! fixed);
        menu.addItem (quickReplace, "Quick Replace...", ! fixed);

        // A MIDI block's device.
        if (auto* devices = dynamic_cast<KVAudioDeviceManager*> (&engineContext.getDeviceManager()))
        {
            auto* midiBlock = dynamic_cast<MidiDeviceBlock*> (processor);

            if (midiBlock != nullptr && midiBlock->isMidiInputBlock())
            {
                const auto current = midiBlock->getMidiDeviceName();
                midiInputs = devices->getMidiInputDeviceNames();
                juce::PopupMenu inputs;

                // "OMNI" has the first number of the range and is offered only when the block is
                // not already set to it.
                if (current.isNotEmpty() && current != "OMNI")
                    inputs.addItem (midiInputBase, "OMNI");

                // Devices start one number above the base whether or not "OMNI" is shown, so the
                // numbering does not shift. The current device is listed but cannot be chosen.
                for (int i = 0; i < midiInputs.size(); ++i)
                    inputs.addItem (midiInputBase + 1 + i, rackSpace->midiBlocks().shownMidiInputName (midiInputs[i]), midiInputs[i] != current);

                menu.addSubMenu ("Change MIDI Input Device", inputs);
            }
            else if (midiBlock != nullptr)
            {
                const auto current = midiBlock->getMidiDeviceName();
                midiOutputs = devices->getMidiOutputDeviceNames();
                juce::PopupMenu outputs;

                for (int i = 0; i < midiOutputs.size(); ++i)
                    outputs.addItem (midiOutputBase + i, midiOutputs[i], midiOutputs[i] != current);

                menu.addSubMenu ("Change MIDI Output Device", outputs);
            }
        }

        menu.addSeparator();

        // A plug-in the scan listed as failed stands as a placeholder until the
        // performer loads it anyway.
        if (auto* stand = dynamic_cast<ChameleonAudioProcessor*> (processor);
            stand != nullptr && KnownPluginSettings::getInstance().isHeldBack (stand->getStoodForDescription()))
        {
            juce::Component::SafePointer<GraphEditorPanel> self (this);
            menu.addItem ("Load Plugin Anyway", [self, nodeId]
            {
                if (self == nullptr || self->rackSpace == nullptr)
                    return;
                // Needs its own scope around the call: it must exist before reloadPlugin() starts
                // and stay alive until it returns.
                const KnownPluginSettings::ScopedLoadOnPurpose onPurpose;
                self->rackSpace->loading().reloadPlugin (nodeId);
            });
            menu.addSeparator();
        }

        if (! placeholder)
        {
            menu.addItem (busLayout, "Bus Layout...", supportsBusLayout (processor) && ! block->isBypassed());
            menu.addItem (visiblePins, "Max Visible Audio Channels...", ! internal);
        }

        juce::PopupMenu handle;
        handle.addItem (setHandle, "Set Handle...");
        handle.addItem (oscEnabled, "OSC Enabled", hasHandle, rackSpace->blockNames().isNodeOSCEnabled (nodeId));
        handle.addItem (scriptEnabled, "KVScript Enabled", hasHandle, rackSpace->isNodeKVScriptEnabled (nodeId));
        menu.addSeparator();
        menu.addSubMenu ("OSC/KVScript Handle", handle);

        if (! placeholder)
        {
            const bool link = dynamic_cast<GlobalRackspace::LocalGlobalInterAudioMIDIProcessor*> (processor) != nullptr;
            menu.addSeparator();
            menu.addItem (favorite, "Save as Favorite...",
                          ! (block->isAudioInputBlock() || block->isAudioOutputBlock() || block->isFromRackspacesBlock() || link));

            juce::PopupMenu presets;
            addPresetSubMenus (instance, presets);
            // A menu of nothing but separators counts as empty, and then the "Presets" entry is
            // not added.
            bool hasEntries = false;

            for (juce::PopupMenu::MenuItemIterator it (presets); it.next();)
                hasEntries = hasEntries || ! it.getItem().isSeparator;

            if (hasEntries)
            {
                menu.addSeparator();
                menu.addSubMenu ("Presets", presets);
            }
        }
    }
    else
    {
        menu.addSectionHeader ("Selected Blocks");
        menu.addItem (bypass, "Bypass", true, block->isBypassed());
        menu.addSeparator();
        menu.addItem (copy, "Copy");
        menu.addItem (paste, "Paste");
        menu.addItem (duplicate, "Duplicate");
        menu.addSeparator();

        juce::PopupMenu center, distribute;
        center.addItem (centreV, "Vertically");
        center.addItem (centreH, "Horizontally");
        distribute.addItem (distributeV, "Vertically");
        distribute.addItem (distributeH, "Horizontally");
        menu.addSubMenu ("Center", center, selected.size() >= 2);
        // Matches distributeSelectedBlocks(), which does nothing for fewer than three blocks.
        menu.addSubMenu ("Evenly Distribute", distribute, selected.size() >= 3);
        menu.addSeparator();
        menu.addItem (disconnect, "Disconnect");
        menu.addItem (remove, "Remove...");
        menu.addSeparator();
        menu.addItem (favoriteBlocks, "Save as Favorite...");
    }

    juce::Component::SafePointer<GraphEditorPanel> self (this);
    RackSpace* shown = rackSpace;

    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                        [self, shown, nodeId, several, replacements, midiInputs, midiOutputs] (int result)
    {
        // If the canvas shows another rackspace by now, the node id could name a different block
        // there, so the choice is dropped. A result of 0 means the menu was dismissed.
        if (self == nullptr || self->rackSpace != shown || result == 0)
            return;

        RackSpace* r = self->rackSpace;
        auto* node = r->getGraph()->getNodeForId (RackSpace::NodeID (nodeId));
        // With several blocks the selection is read afresh at the time of the choice. With one
        // block the entry can be null when its component has gone, which is why the loops below
        // test each entry.
        const auto blocks = several ? self->getSelectedPluginComponents() : juce::Array<PluginComponent*> { self->getComponentForPlugin (nodeId) };

        switch (result)
        {
            case bypass:
            {
                // The block under the mouse decides for all: if it is active, the whole selection
                // becomes bypassed, including blocks that already were, and the other way round.
                const bool state = ! r->isPluginBypassed (nodeId);
                for (auto* b : blocks)
                    if (b != nullptr && ! self->isFixedBlock (*b))
                        r->setPluginBypassed (b->getNodeId(), state);
                self->repaint();
                return;
            }

            case disconnect:
                for (auto* b : blocks)
                    if (b != nullptr)
                        r->removeAllConnectionsOfNode (b->getNodeId());
                return;

            case remove:
                if (several)
                    self->removeSelectedBlocks (true);
                else if (auto* b = self->getComponentForPlugin (nodeId); b != nullptr && ! self->isFixedBlock (*b))
                {
                    // removeSelectedBlocks() works on the selection, so the clicked block is first
                    // made the only selected one. No question is asked for a single block.
                    self->deselectAllExcept (nullptr);
                    b->setSelected (true);
                    self->removeSelectedBlocks (false);
                }
                return;

            case quickReplace:
                // The finder runs its own modal loop: not inside this menu's callback.
                juce::MessageManager::callAsync ([nodeId]
                {
                    if (auto& replace = WiringHost::get().showReplaceDialog)
                        replace (nodeId);
                });
                return;

            case copy:       self->copySelectionToClipboard (false); return;
            case paste:      self->pasteFromText (juce::SystemClipboard::getTextFromClipboard()); return;
            case duplicate:  self->duplicateSelection(); return;
            case editor:     self->openEditorFor (nodeId); return;
            // "Vertically" passes false and "Horizontally" true. For centring, false lines the
            // blocks up in a column; for distributing, it spreads them from top to bottom.
            case centreV:    self->centerSelectedBlocks (false); return;
            case centreH:    self->centerSelectedBlocks (true); return;
            case distributeV: self->distributeSelectedBlocks (false); return;
            case distributeH: self->distributeSelectedBlocks (true); return;

            case rename:
                self->renameBlock (nodeId);
                return;

            case visiblePins:
                if (auto* b = self->getComponentForPlugin (nodeId))
                    b->changeVisiblePins();
                return;

            case oscEnabled:
                r->blockNames().setNodeOSCEnabled (nodeId, r->blockNames().getNodeHandleName (nodeId), ! r->blockNames().isNodeOSCEnabled (nodeId));
                self->repaint();
                return;

            case scriptEnabled:
                r->blockNames().setNodeKVScriptEnabled (nodeId, ! r->isNodeKVScriptEnabled (nodeId));

                // The script names its blocks by handle: it binds to them when compiled.
                if (r->getScriptOwner().hasScript())
                    r->getScriptOwner().compileScript (true);

                self->repaint();
                return;

            case setHandle:
            {
                auto handle = r->blockNames().getNodeHandleName (nodeId);
                bool osc = r->blockNames().isNodeOSCEnabled (nodeId), script = r->isNodeKVScriptEnabled (nodeId);
                const auto old = handle;
                const bool oldOsc = osc, oldScript = script;

                if (askForTextWithOptions ("OSC/KVScript Handle name", "Please enter a new OSC/KVScript Handle name for this block",
                                           handle, 30, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_",
                                           &osc, "Enable OSC", &script, "Use in KVScript"))
                {
                    // The handle is written first, because the OSC step below reads it back from
                    // the block and must get the new one.
                    if (handle != old)
                        r->blockNames().setNodeHandleName (nodeId, handle);
                    if (osc != oldOsc)
                        r->blockNames().setNodeOSCEnabled (nodeId, r->blockNames().getNodeHandleName (nodeId), osc);
                    if (script != oldScript)
                        r->blockNames().setNodeKVScriptEnabled (nodeId, script);

                    // The script finds blocks by handle, so a new handle or a changed script
                    // setting calls for compiling again. A change of the OSC setting alone does
                    // not.
                    if ((handle != old || script != oldScript) && r->getScriptOwner().hasScript())
                        r->getScriptOwner().compileScript (true);
                }

                self->updateComponents();
                return;
            }

            case favorite:
                if (auto* plugin = dynamic_cast<juce::AudioPluginInstance*> (r->getProcessorForNode (nodeId)); plugin != nullptr && node != nullptr)
                    savePluginAsFavorite (plugin, r->blockNames().getNodeName (node));
                return;

            case favoriteBlocks:
            {
                // Uses the same text form as the clipboard, but leaves the clipboard itself
                // untouched.
                juce::String text;
                if (self->copyBlocksAsXmlText (text) > 0)
                    saveBlocksAsFavorite (text);
                return;
            }

            case busLayout:
                self->showBusLayoutFor (nodeId);
                return;

            default:
                break;
        }

        // Numbers from 10000 to 19999 stand for inputs and from 20000 to 29999 for outputs.
        if (result >= midiInputBase && result < midiOutputBase + 10000)
        {
            const bool input = result < midiOutputBase;
            auto names = input ? midiInputs : midiOutputs;
            if (input)
                names.insert (0, "OMNI");
            // "OMNI" was put in front to match the numbering of the menu. With inputs A and B,
            // choosing B answers 10002, which gives index 2 and so B. Outputs have no such extra
            // entry and count from 0.
            const int index = result - (input ? midiInputBase : midiOutputBase);

            if (node != nullptr && juce::isPositiveAndBelow (index, names.size()))
                self->changeMidiDevice (nodeId, names[index], input);
            return;
        }

        // A replacement from the descriptions the menu offered.
        juce::PluginDescription description;

        if (node != nullptr && replacements.find (result, description))
            self->replaceBlock (nodeId, description);
    });
}

// Sets the device of one block, or of matching blocks in all rackspaces, depending on two
// questions. The block must be a MIDI block of the stated direction, or nothing happens.
void GraphEditorPanel::changeMidiDevice (juce::uint32 nodeId, const juce::String& device, bool input)
{
    if (rackSpace == nullptr || rackSpace->getGraph()->getNodeForId (RackSpace::NodeID (nodeId)) == nullptr)
        return;

    auto* midiBlock = dynamic_cast<MidiDeviceBlock*> (rackSpace->getProcessorForNode (nodeId));

    if (midiBlock == nullptr || midiBlock->isMidiInputBlock() != input)
        return;

    const auto question = input ? "Do you want to change all similar MIDI In blocks in every rackspace?"
                                : "Do you want to change all similar MIDI Out blocks in every rackspace?";

    if (! showOkCancelBox (question, "Change all blocks?", "Yes", "No", true))
    {
        rackSpace->midiBlocks().setMidiBlockDevice (nodeId, device);
        updateComponents();
        return;
    }

    juce::Array<RackSpace*> rackspaces;

    if (auto* gig = gigManager (engineContext))
    {
        for (int i = 0; i < gig->getNumRackspaces(); ++i)
            rackspaces.add (gig->getRackspace (i));
        rackspaces.add (gig->getGlobalRackspace());
    }

    // The global rackspace may be missing, so nulls are taken out. Adding the shown rackspace
    // afterwards makes sure it is covered even when there is no gig.
    rackspaces.removeAllInstancesOf (nullptr);
    rackspaces.addIfNotAlreadyThere (rackSpace);

    const bool byName = showOkCancelBox ("Do you want to use the caption or the current device to find other matching blocks",
                                         "Choose option", "Use name", "Use current device", true);

    if (byName)
    {
        // Matches by caption: blocks with the same caption as this one get the device, whatever
        // device they have now.
        const auto name = rackSpace->blockNames().getNodeName (rackSpace->getGraph()->getNodeForId (RackSpace::NodeID (nodeId)));

        for (auto* r : rackspaces)
        {
            if (input)
                r->midiBlocks().setMidiInDeviceForBlocksNamed (name, device);
            else
                r->midiBlocks().setMidiOutDeviceForBlocksNamed (name, device);
        }
    }
    else
    {
        // Read before the loop, because the loop also changes this block. Read any later, it could
        // already be the new device and match the wrong blocks.
        const auto current = midiBlock->getMidiDeviceName();

        for (auto* r : rackspaces)
            r->midiBlocks().replaceMidiDevice (current, device);
    }

    updateComponents();
}

//==============================================================================
// The block clipboard

int GraphEditorPanel::copyBlocksAsXmlText (juce::String& text)
{
    // The text stays empty unless there is something to copy, and callers use that or the returned
    // number of blocks to tell.
    text.clear();
    deselectAudioIOBlocks (true);

    auto blocks = getSelectedPluginComponents();

    // The audio blocks are already deselected; this takes out the fixed blocks that can still be
    // selected. It runs backwards so that removing one does not shift those still to be checked.
    for (int i = blocks.size(); --i >= 0;)
        if (isFixedBlock (*blocks[i]))
            blocks.remove (i);

    if (rackSpace == nullptr || blocks.isEmpty())
        return blocks.size();

    juce::XmlElement root (DocumentNames::clipboard);
    // Holds only the blocks whose state was really written, so that connections are judged by what
    // the text contains.
    std::set<juce::uint32> ids;

    for (auto* block : blocks)
        if (auto* node = rackSpace->getGraph()->getNodeForId (RackSpace::NodeID (block->getNodeId())))
            if (auto xml = rackSpace->createProcessorXml (*node, false))
            {
                root.addChildElement (xml.release());
                ids.insert (block->getNodeId());
            }

    for (const auto& c : rackSpace->getGraph()->getConnections())
    {
        // One copied end is enough for a connection to be written. insertBlocksFromXml() later
        // leaves out those whose other end was not pasted with it.
        if (ids.count (c.source.nodeID.uid) == 0 && ids.count (c.destination.nodeID.uid) == 0)
            continue;

        auto* e = root.createNewChildElement (DocumentNames::connection);
        e->setAttribute ("srcID", (int) c.source.nodeID.uid);
        e->setAttribute ("srcChannel", c.source.channelIndex);
        e->setAttribute ("dstID", (int) c.destination.nodeID.uid);
        e->setAttribute ("dstChannel", c.destination.channelIndex);
    }

    text = root.toString();
    return blocks.size();
}

void GraphEditorPanel::copySelectionToClipboard (bool duplicate)
{
    // A new copy starts the staggering of later pastes over again.
    pasteOffset = pasteStep;
    deselectAudioIOBlocks (true);

    juce::String text;
    const int n = copyBlocksAsXmlText (text);
    juce::SystemClipboard::copyTextToClipboard (text);

    if (text.isNotEmpty())
    {
        const auto message = (n == 1 ? juce::String ("1 block") : juce::String (n) + " blocks")
                           + (duplicate ? " duplicated" : " copied to the clipboard");

        if (auto& log = WiringHost::get().addLogMessage)
            log (message);
    }
}

juce::Array<juce::uint32> GraphEditorPanel::pasteFromText (const juce::String& text)
{
    if (rackSpace == nullptr || text.isEmpty())
        return {};

    // The clipboard may hold any text: what does not parse, or has another root tag, is ignored
    // without a message.
    auto root = parseXmlText (text);

    if (root == nullptr || root->getTagName() != DocumentNames::clipboard)
        return {};

    // Pasted blocks aim at the mouse. If it is outside the visible canvas, insertBlocksFromXml()
    // staggers them instead.
    const auto mouse = getMouseXYRelative();
    return insertBlocksFromXml (root.get(), mouse.x, mouse.y);
}

juce::Array<juce::uint32> GraphEditorPanel::insertBlocksFromXml (const juce::XmlElement* root, int x, int y)
{
    juce::Array<juce::uint32> created;

    // Stays false without a view or with a point outside the visible part. The blocks then keep
    // their stored places plus a growing offset.
    bool atPoint = false;

    if (auto* view = findParentComponentOfClass<WiringView>())
        atPoint = view->getVisibleCanvasArea().contains (x, y);

    if (rackSpace == nullptr || root == nullptr || root->getTagName() != DocumentNames::clipboard)
        return created;

    if (root->getChildByName (DocumentNames::block) == nullptr)
    {
        updateComponents();
        return created;
    }

    // The canvas is not rebuilt for each restored block; one rebuild follows when blocks and
    // connections are complete.
    rackSpace->removeChangeListener (this);

    // Blocks get new ids when they are restored, so this maps the ids in the text to them for the
    // connections further down. If the text repeats an id, the later block takes its place in the
    // map.
    std::map<int, juce::uint32> oldToNew;
    std::set<juce::uint32> newIds;
    // Positions lie between 0 and 1, so these start values are replaced by the first block.
    double sumX = 0, sumY = 0, minX = 1, minY = 1, maxX = 0, maxY = 0;

    for (auto* element : root->getChildWithTagNameIterator (DocumentNames::block))
    {
        const int oldId = element->getIntAttribute ("id", 0);
        // A restored block is recognised by the node count: it must be higher afterwards, and the
        // new node is then the last in the graph's list.
        const int before = rackSpace->getGraph()->getNumNodes();

        // Restoring one of the rackspace's own blocks would put it in place of the
        // existing one (the global rackspace keeps one of each): text from outside
        // never gets that far.
        const auto description = FixedBlockKinds::readDescription (*element);

        if (FixedBlockKinds::isFixedBlock (description))
            continue;

        rackSpace->restoreProcessorFromXml (*element, false, true, {});

        if (rackSpace->getGraph()->getNumNodes() <= before)
        {
            // The global rackspace has no place for an ordinary rackspace's link to it:
            // the performer is told why the block did not arrive.
            if (rackSpace->isGlobalRackspace() && FixedBlockKinds::isRackspaceSideInterBlock (description))
                if (auto& log = WiringHost::get().addLogMessage)
                    log ("\"" + description.name + "\" is not pasted into the global rackspace");

            continue;
        }

        auto* node = rackSpace->getGraph()->getNodes().getLast().get();
        auto* processor = node->getProcessor();
        auto* interBlock = dynamic_cast<GlobalRackspace::LocalGlobalInterAudioMIDIProcessor*> (processor);

        // Text from outside never adds a second audio block or a global rackspace's own
        // inter-rackspace block; an ordinary rackspace's link blocks are pasted as any other.
        if (dynamic_cast<IOAudioProcessor*> (processor) != nullptr || (interBlock != nullptr && ! interBlock->isRackspaceSide()))
        {
            // The block is already in the graph at this point, so it has to be taken out again. It
            // never enters the map, and its connections fall away with it.
            rackSpace->removePlugin (node->nodeID.uid, false);
            continue;
        }

        const auto id = node->nodeID.uid;
        created.add (id);
        newIds.insert (id);

        double px = 0, py = 0;
        getNodePosition (id, px, py);
        sumX += px; sumY += py;
        minX = juce::jmin (minX, px); minY = juce::jmin (minY, py);
        maxX = juce::jmax (maxX, px); maxY = juce::jmax (maxY, py);

        oldToNew[oldId] = id;
        rackSpace->blockNames().setNodeName (node, rackSpace->blockNames().getNodeName (node));

        if (auto* internal = dynamic_cast<InternalPlugin*> (processor))
            internal->blockDuplicated();
    }

    const int n = created.size();

    if (n > 0)
    {
        const double W = getWidth(), H = getHeight();
        double dx, dy;

        if (atPoint)
        {
            // The average position of the pasted blocks lands on the given point. Blocks at x 0.2
            // and 0.4 pasted at 0.6 are shifted by 0.3 and end up at 0.5 and 0.7.
            const double mx = sumX / n, my = sumY / n;
            double px = x / W, py = y / H;

            // Keeps the outermost centres 75 pixels from the sides. On a canvas 1500 wide that is
            // 0.05: the same two blocks pasted at 0.02 have their average moved to 0.15 and land
            // at 0.05 and 0.25.
            if ((maxX - mx) + px > 1.0 - 75.0 / W)
                px = (1.0 - 75.0 / W) - (maxX - mx);
            else if (px - (mx - minX) < 75.0 / W)
                px = (mx - minX) + 75.0 / W;

            // The same for top and bottom, with 30 pixels.
            if ((maxY - my) + py > 1.0 - 30.0 / H)
                py = (1.0 - 30.0 / H) - (maxY - my);
            else if (py - (my - minY) < 30.0 / H)
                py = (my - minY) + 30.0 / H;

            dx = px - mx;
            dy = py - my;
        }
        else
        {
            // The offset grows with each such paste, so repeated pastes do not cover one another.
            // As a copy sets it to one step, the first paste after it moves by two steps and the
            // next by three.
            pasteOffset += pasteStep;
            dx = dy = pasteOffset;
        }

        for (auto id : created)
        {
            // All blocks move by the same amount, which keeps their arrangement; setNodePosition()
            // still clamps each one to the canvas.
            double px = 0, py = 0;
            getNodePosition (id, px, py);
            setNodePosition (id, px + dx, py + dy);
        }
    }

    for (auto* element : root->getChildWithTagNameIterator (DocumentNames::connection))
    {
        const int srcChannel = element->getIntAttribute ("srcChannel", 0);
        const int dstChannel = element->getIntAttribute ("dstChannel", 0);
        const int srcOld = element->getIntAttribute ("srcID", 0);
        const int dstOld = element->getIntAttribute ("dstID", 0);
        // An id that was not pasted becomes 0. Ids from the text are not used directly, because in
        // this rackspace they may belong to blocks that have nothing to do with the paste.
        const auto src = oldToNew.count (srcOld) != 0 ? oldToNew[srcOld] : 0u;
        const auto dst = oldToNew.count (dstOld) != 0 ? oldToNew[dstOld] : 0u;

        if (src == 0 || dst == 0 || newIds.count (src) == 0 || newIds.count (dst) == 0)
            continue;

        // The channel numbers come from the text and need not exist on the new block, so the graph
        // is asked first.
        if (rackSpace->getGraph()->canConnect ({ { RackSpace::NodeID (src), srcChannel }, { RackSpace::NodeID (dst), dstChannel } }))
            rackSpace->addConnection (src, srcChannel, dst, dstChannel);
    }

    // The changes made while the canvas was not listening went unnoticed, so the rebuild has to be
    // called by hand.
    rackSpace->addChangeListener (this);
    updateComponents();

    if (n > 0)
    {
        deselectAllExcept (nullptr);

        // Possible only after updateComponents(), which creates the components. The pasted blocks
        // replace the earlier selection, ready to be dragged together.
        for (const auto& entry : oldToNew)
            if (auto* block = getComponentForPlugin (entry.second))
                block->setSelected (true);

        rackSpace->changed();
    }

    return created;
}

void GraphEditorPanel::duplicateSelection()
{
    // The copy travels through the system clipboard, so the text that was there is set aside and
    // put back at the end.
    const auto kept = juce::SystemClipboard::getTextFromClipboard();
    copySelectionToClipboard (true);
    pasteFromText (juce::SystemClipboard::getTextFromClipboard());
    juce::SystemClipboard::copyTextToClipboard (kept);
}

juce::uint32 GraphEditorPanel::duplicateWithInputs()
{
    const auto selected = getSelectedPluginComponents();

    // Works for exactly one selected block; otherwise it returns 0, as it does when the copy
    // fails.
    if (rackSpace == nullptr || selected.size() != 1)
        return 0;

    const auto sourceId = selected.getFirst()->getNodeId();
    auto* node = rackSpace->getGraph()->getNodeForId (RackSpace::NodeID (sourceId));

    if (node == nullptr)
        return 0;

    double x = 0, y = 0;
    getNodePosition (sourceId, x, y);

    const auto copyId = rackSpace->duplicatePlugin (*node);

    if (copyId == 0)
        return 0;

    // Moves the copy right by a twentieth of its own x, with the same y: a block at 0.4 gets its
    // copy at 0.42.
    setNodePosition (copyId, x / 20.0 + x, y);
    deselectAllExcept (nullptr);

    // A separate list of the connections, so that adding new ones to the graph does not disturb
    // the loop.
    juce::OwnedArray<RackSpace::Connection> connections;
    rackSpace->getGraph()->getConnectionsOfNode (sourceId, connections);

    // Only connections that end at the original are repeated. The copy hears the same sources, but
    // its own outputs stay unconnected.
    for (auto* c : connections)
        if (c->destination.nodeID.uid == sourceId)
            rackSpace->addConnection (c->source.nodeID.uid, c->source.channelIndex, copyId, c->destination.channelIndex);

    rackSpace->changed();
    return copyId;
}

//==============================================================================
void GraphEditorPanel::paint (juce::Graphics& g)
{
    if (backgroundTile.isValid())
        g.setTiledImageFill (backgroundTile, 0, 0, 1.0f);
    else
        g.setColour (juce::Colour (0xff303030));

    // Fills just the part that needs drawing, since the canvas is larger than what is usually
    // visible.
    g.fillRect (g.getClipBounds());

    // A canvas that missed a switch catches up with the current rackspace.
    if (auto* gig = gigManager (engineContext); gig != nullptr && ! gig->isLoadInProgress())
    {
        auto* current = gig->getCurrentRackspace (false);

        // Showing the global rackspace is fine at any time; a rackspace that is neither the global
        // nor the current one is out of date.
        if (rackSpace != current && rackSpace != gig->getGlobalRackspace())
        {
            juce::Component::SafePointer<GraphEditorPanel> self (this);
            // setRackSpace() deletes and creates child components, which must not happen while
            // they are being painted, so it is posted. The test is repeated there, because the
            // switch may have been made by then, or several paints may have posted the same
            // request.
            juce::MessageManager::callAsync ([self]
            {
                if (self != nullptr)
                    if (auto* gm = gigManager (self->engineContext); gm != nullptr && ! gm->isLoadInProgress())
                        if (self->rackSpace != gm->getCurrentRackspace (false) && self->rackSpace != gm->getGlobalRackspace())
                            self->setRackSpace (gm->getCurrentRackspace (false));
            });
        }
    }

    // The global rackspace gets a tint over the background, to tell it from an ordinary one.
    if (auto* gig = gigManager (engineContext); rackSpace != nullptr && gig != nullptr && rackSpace == gig->getGlobalRackspace())
        g.fillAll (juce::Colour (0x30400060));
}

void GraphEditorPanel::mouseDown (const juce::MouseEvent& e)
{
    // Shift keeps the selection so that a lasso can add to it. A right click clears it in either
    // case.
    if (! juce::ModifierKeys::getCurrentModifiers().isShiftDown() || e.mods.isPopupMenu())
        deselectAllExcept (nullptr);

    if (! e.mods.isPopupMenu())
        return;

    const auto point = e.getEventRelativeTo (this).getPosition();

    // The menu keeps the descriptions it offers: a scan that changes the known list
    // while the menu is open cannot make an item insert another plug-in.
    juce::PopupMenu menu;
    const auto choices = fillInsertPluginMenu (menu, point);

    juce::Component::SafePointer<GraphEditorPanel> self (this);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ e.getScreenX() + 1, e.getScreenY() + 1, 1, 1 }),
                        [self, choices, point] (int result)
                        {
                            juce::PluginDescription chosen;

                            if (self != nullptr && choices.find (result, chosen))
                                self->insertPluginAt (chosen, point);
                        });
}

void GraphEditorPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    const auto start = e.getMouseDownPosition();
    const auto now = e.getPosition();
    // Sorting the corners lets the lasso be drawn in any direction: from (300, 200) to (100, 250)
    // gives x 100, y 200, width 200 and height 50.
    const juce::Rectangle<int> area (juce::jmin (start.x, now.x), juce::jmin (start.y, now.y),
                                     std::abs (now.x - start.x), std::abs (now.y - start.y));
    const bool shift = e.mods.isShiftDown();

    for (auto* child : getChildren())
    {
        if (auto* block = dynamic_cast<PluginComponent*> (child))
        {
            // An area without width or height selects nothing, so a strictly horizontal or
            // vertical drag catches no block until it gains some size.
            if (! area.isEmpty() && block->getBounds().intersects (area))
            {
                if (! block->isSelected())
                    block->setSelected (true);
            }
            else if (! shift && block->isSelected())
            {
                // Blocks that the lasso has left again are released, unless Shift protects what
                // was selected before.
                block->setSelected (false);
            }
        }
    }

    lasso.setBounds (area);

    if (! lasso.isVisible())
    {
        // Raised when the drag begins, because blocks added since the last one may lie above it.
        lasso.toFront (false);
        lasso.setVisible (true);
    }
}

void GraphEditorPanel::mouseUp (const juce::MouseEvent&)
{
    lasso.setVisible (false);
}

bool GraphEditorPanel::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Only the plain keys count; with a modifier held the key is left to other handlers.
    if ((key.isKeyCode (juce::KeyPress::deleteKey) || key.isKeyCode (juce::KeyPress::backspaceKey))
         && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown() && ! mods.isCommandDown())
    {
        // A connector under the mouse takes precedence over selected blocks, which are then left
        // in place.
        if (hoveredConnector != nullptr)
        {
            // The numbers are copied because the removal can delete the connector while it is
            // still under way.
            const WiringConnector c = *hoveredConnector;
            removeConnectionWithUndo (c);
            deselectAllExcept (nullptr);
        }
        else
        {
            removeSelectedBlocks (true);
        }

        return true;
    }

    // Letter keys arrive in either case (X gives Ctrl+Y as 'y', Ctrl+Shift+Z as 'Z').
    const auto letter = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());

    // In JUCE the command modifier is Ctrl on Windows and Linux and Cmd on macOS. Only redo is
    // handled here.
    if (mods.isCommandDown() && ((letter == 'Z' && mods.isShiftDown()) || letter == 'Y'))
    {
        redoLastAction();
        return true;
    }

    // The key goes on to the parent components, which is also the way of Ctrl+Z without Shift.
    return false;
}

void GraphEditorPanel::SelectorComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff4682b4).withAlpha ((juce::uint8) 0x3f));
    g.setColour (juce::Colour (0xfff5f5f5));

    const float dashes[] = { 5.0f, 3.0f };
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The half pixel puts each one-pixel line on the middle of a pixel row or column, so it is
    // drawn sharp and not spread over two.
    g.drawDashedLine ({ 0.0f, 0.5f, w, 0.5f }, dashes, 2, 1.0f);
    g.drawDashedLine ({ 0.0f, h - 0.5f, w, h - 0.5f }, dashes, 2, 1.0f);
    g.drawDashedLine ({ 0.5f, 0.0f, 0.5f, h }, dashes, 2, 1.0f);
    g.drawDashedLine ({ w - 0.5f, 0.0f, w - 0.5f, h }, dashes, 2, 1.0f);
}

//==============================================================================
void GraphEditorPanel::HintBubble::setText (const juce::AttributedString& text)
{
    shownText = text.getText();
    // Wraps the text at 512 pixels at most. The layout is made once here and then used for both
    // measuring and drawing.
    layout.createLayoutWithBalancedLineLengths (text, 512.0f);
}

void GraphEditorPanel::HintBubble::getContentSize (int& width, int& height)
{
    // The extra 4 and 2 pixels are the margins that paintContent() leaves: 2 on either side, 1
    // above and below. A layout 100.3 wide gives 105, of which 101 remain for the text.
    width = (int) std::ceil (layout.getWidth()) + 4;
    height = (int) std::ceil (layout.getHeight()) + 2;
}

void GraphEditorPanel::HintBubble::paintContent (juce::Graphics& g, int width, int height)
{
    layout.draw (g, { 2.0f, 1.0f, (float) width - 4.0f, (float) height - 2.0f });
}

void GraphEditorPanel::showBubbleFor (BaseGraphPanelComponent* element, int placement)
{
    // The bubble is a child of the canvas too and must not become its own target.
    if (element == nullptr || element == static_cast<juce::Component*> (&bubble))
        return;

    const auto text = element->getBubbleText();

    // An element with nothing to say also closes a bubble that still belongs to another element.
    if (text.getText().isEmpty())
    {
        hideBubble();
        return;
    }

    bubble.setAllowedPlacement (placement);
    // Has to come before setPosition(), which asks getContentSize() for the size of the new text.
    bubble.setText (text);
    bubble.setPosition (element);
    bubbleTarget = element;
    bubble.setAlwaysOnTop (true);
    // The bubble may lie over blocks and pins, and must not take the mouse away from them.
    bubble.setInterceptsMouseClicks (false, false);
    bubble.setVisible (true);
    bubble.toFront (false);
}

void GraphEditorPanel::hideBubble()
{
    bubble.setVisible (false);
    // Without a target, later moves of the element no longer place the bubble.
    bubbleTarget = nullptr;
}

void GraphEditorPanel::bubbleTargetMoved (BaseGraphPanelComponent* element)
{
    // Only the element the bubble was opened for can move it; other blocks in motion leave it
    // where it is.
    if (element != nullptr && bubble.isVisible() && bubbleTarget.getComponent() == element)
        bubble.setPosition (element);
}
