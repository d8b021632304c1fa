#pragma once

#include "pluginwindows/InsertMenuChoices.h"
#include "pluginwindows/WiringConnector.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

class ConnectorComponent;
class EngineContext;
class PinComponent;
class PluginComponent;
class RackSpace;

/**
    The wiring canvas: a 4096 x 4096 component on which the performer edits the plug-in
    graph of one rackspace. It holds a block (PluginComponent) for every graph node and
    a ConnectorComponent for every connection and keeps them in step with the graph:
    every edit goes to the rackspace, whose change message brings the canvas back in
    step (updateComponents). Beyond the node properties "x" and "y" (block centres as
    fractions of the canvas; 0, 0 is a block never placed) the canvas keeps no graph
    state of its own.

    It offers selection (click, Shift-click, lasso), removal of the selected blocks or
    the hovered connection (Delete, Backspace), the insert menu (right click), the block
    menu, and the block clipboard: the blocks text, a "ROZIDAVEDAR" document with one
    PROCESSOR per block and one CONNECTION per connection touching a copied block.

    Threads: message thread.
*/
class BaseGraphPanelComponent;

class GraphEditorPanel : public juce::Component,
                         public juce::ChangeListener
{
public:
    static constexpr int canvasSize = 4096;

    /** The paste step: the float 0.01 widened to double. */
    static constexpr double pasteStep = (double) 0.01f;

    /** A canvas that follows the gig of this engine context. */
    explicit GraphEditorPanel (EngineContext& context);
    ~GraphEditorPanel() override;

    EngineContext& getContext() const noexcept   { return engineContext; }

    //==============================================================================
    /** Shows another rackspace (null: none), restoring its zoom and view position in the
        enclosing wiring view. */
    void setRackSpace (RackSpace* rackspace);
    RackSpace* getRackSpace() const noexcept   { return rackSpace; }

    /** Brings the blocks and connectors in step with the graph. */
    void updateComponents();
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    PluginComponent* getComponentForPlugin (juce::uint32 nodeId) const;
    ConnectorComponent* getComponentForConnection (const WiringConnector& c) const;
    juce::Array<PluginComponent*> getSelectedPluginComponents() const;

    void deselectAllExcept (juce::Component* keep);
    void deselectAudioIOBlocks (bool warn);
    void rememberSelectedBlockPositions();

    /** Removes the selected blocks (the audio blocks and the global rackspace's own
        blocks stay, with a warning). With ask, the performer confirms first. */
    void removeSelectedBlocks (bool ask = true);
    void centerSelectedBlocks (bool horizontally);
    void distributeSelectedBlocks (bool horizontally);
    void selectAllBlocks();

    /** A block's centre as fractions of the canvas, clamped to 0..1. */
    void setNodePosition (juce::uint32 nodeId, double x, double y);
    void getNodePosition (juce::uint32 nodeId, double& x, double& y) const;

    /** The part of the canvas the enclosing wiring view shows, in canvas pixels (a
        fallback area at the top left without one). */
    juce::Rectangle<int> getVisibleArea() const;
    bool hasWiringView() const;

    //==============================================================================
    // Connections
    /** The connector under the mouse or marked selected; the Delete key acts on it. */
    static ConnectorComponent* hoveredConnector;
    /** The pin under a dragged connection end that can take it. */
    static PinComponent* highlightedPin;

    void beginConnectorDrag (juce::uint32 srcNode, int srcChannel, juce::uint32 dstNode, int dstChannel,
                             const juce::MouseEvent& e);
    void dragConnector (const juce::MouseEvent& e);
    void endDraggingConnector (const juce::MouseEvent& e);
    ConnectorComponent* getDraggingConnector() const noexcept   { return draggingConnector; }

    /** The nearest pin of that direction to a canvas point, or null when the point is
        not within a quarter of the block distance of the dragged connection's fixed end. */
    PinComponent* findPinAt (int x, int y, bool wantInput) const;

    /** Adds a connection; withPartner also joins the other channel of a stereo pair.
        False when the graph refuses the first connection. */
    bool connectWithPartner (const WiringConnector& c, bool withPartner);

    /** Removes a connection with an undo step; undo puts it back, redo removes it again. */
    void removeConnectionWithUndo (const WiringConnector& c);

    //==============================================================================
    // Inserting blocks
    /** Builds the insert menu and returns the blocks it offers, which name the block of a
        chosen item. The user's presets (and, withFavorites, favourites) are offered as
        files inserted at the canvas point. */
    InsertMenuChoices fillInsertPluginMenu (juce::PopupMenu& menu, juce::Point<int> canvasPoint, bool withFavorites = true);

    /** Inserts a block of the description with its centre at the canvas point; the new
        node id, or 0 when nothing was inserted. */
    juce::uint32 insertPluginAt (const juce::PluginDescription& description, juce::Point<int> canvasPoint);

    /** Opens the block's editor window. */
    void openEditorFor (juce::uint32 nodeId);

    /** Puts a plug-in of the description in place of the block, keeping its wires; the
        rackspace's script is compiled again when the block was script-enabled, and the
        block's component is made again. False when the rackspace refused. */
    bool replaceBlock (juce::uint32 nodeId, const juce::PluginDescription& description);

    /** Asks for a new caption of the block (as its menu's "Rename..." does). */
    void renameBlock (juce::uint32 nodeId);

    /** Shows the block's "Channel and Bus Layout" dialog; a plug-in that crashes while
        asked for its layouts is removed, with a warning. */
    void showBusLayoutFor (juce::uint32 nodeId);

    /** Opens the block menu of the selected block(s). */
    void showBlockMenu (PluginComponent* block);

    /** Points a MIDI In (input) or MIDI Out block at another device, after asking
        whether the similar blocks of every rackspace follow: those of the same caption
        or those of the same device. */
    void changeMidiDevice (juce::uint32 nodeId, const juce::String& device, bool input);

    //==============================================================================
    // The block clipboard
    /** The blocks text of the selection (empty when nothing can be copied); returns the
        number of blocks written. */
    int copyBlocksAsXmlText (juce::String& text);

    /** Copies the selection to the system clipboard and logs what was copied. */
    void copySelectionToClipboard (bool duplicate);

    /** Pastes blocks text at the mouse (or offset when the mouse is not over the
        visible canvas); anything else does nothing. Returns the new node ids. */
    juce::Array<juce::uint32> pasteFromText (const juce::String& text);

    /** Recreates the blocks and the connections among them with new ids, placed at the
        canvas point (or offset when the point is outside the visible area). */
    juce::Array<juce::uint32> insertBlocksFromXml (const juce::XmlElement* root, int x, int y);

    /** Copy, paste and put back what the clipboard held before. */
    void duplicateSelection();

    /** With exactly one block selected: a copy of it a little to the right, fed by the
        same sources at the same channels; its outputs stay unconnected. The new node
        id, or 0. */
    juce::uint32 duplicateWithInputs();

    double getPasteOffset() const noexcept   { return pasteOffset; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    /** The rubber band of a lasso drag. */
    class SelectorComponent : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;
    };

    bool isLassoShowing() const noexcept   { return lasso.isVisible(); }

    /** The hint bubble of a block, pin or control: its bubble text laid out at most 512
        pixels wide, pointing at the element from one of the allowed places (1 above,
        2 below, 4 left, 8 right), until hideBubble. */
    class HintBubble : public juce::BubbleComponent
    {
    public:
        void setText (const juce::AttributedString& text);
        const juce::String& getText() const noexcept   { return shownText; }
        void getContentSize (int& width, int& height) override;
        void paintContent (juce::Graphics&, int width, int height) override;

    private:
        juce::TextLayout layout;
        juce::String shownText;
    };

    void showBubbleFor (BaseGraphPanelComponent* element, int placement);
    void hideBubble();
    /** Moves the bubble along with the element it points at, when it shows one (a block
        dragged while the mouse is over it keeps its bubble beside it). */
    void bubbleTargetMoved (BaseGraphPanelComponent* element);
    const HintBubble& getHintBubble() const noexcept   { return bubble; }
    juce::Label& getInstructionLabel() noexcept   { return instructions; }

private:
    EngineContext& engineContext;
    // Weak: opening another gig deletes the rackspace before the view hears of it.
    juce::WeakReference<RackSpace> rackSpace;
    ConnectorComponent* draggingConnector = nullptr;
    juce::Label instructions;
    SelectorComponent lasso;
    HintBubble bubble;
    juce::Component::SafePointer<juce::Component> bubbleTarget;   // what the bubble points at
    juce::Image backgroundTile;
    double pasteOffset = pasteStep;

    bool isFixedBlock (const PluginComponent& block) const;
    void deleteDraggingConnector();
    /** Deletes every block, pin and connector on the canvas (its own parts stay). */
    void deleteBlockComponents();

    // The rackspace shown when a question with a loop of its own began: whether the
    // canvas is still there and still shows it once the question is answered.
    struct ShownRackspace
    {
        juce::Component::SafePointer<GraphEditorPanel> panel;
        RackSpace* rackSpace = nullptr;

        bool stillShown() const   { return panel != nullptr && panel->rackSpace == rackSpace; }
    };

    ShownRackspace rememberShown()   { return { this, rackSpace }; }

    /** The node of that id in the rackspace shown; null without one. */
    juce::AudioProcessorGraph::Node* findNode (juce::uint32 nodeId) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphEditorPanel)
};
