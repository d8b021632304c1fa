#pragma once

#include "engine/RackPanelView.h"
#include "widgets/AddRackUnitPanel.h"
#include "widgets/RackUnit.h"
#include "widgets/WidgetOSCOutput.h"

#include <functional>
#include <utility>
#include <vector>

class RackSpace;

/**
    A rackspace's panel view: its panels of widgets, the current panel, the widget
    selection and the edit-mode flag. It keeps an OSC control surface showing its
    rackspace: the whole panel state when its rackspace becomes the current one
    ("MSG_RACK_SPACE_SWITCHED"), the name part on a variation switch
    ("MSG_VARIATION_SWITCHED").

    The panels stack from the top, each as high as its size code says for the view's
    width (1U a sixth of it, 4U a half); in edit mode they start below the add-panel
    strip. The main window shows the current rackspace's view in its panel viewport.

    Threads: message thread (the visits also run on the thread that switches
    rackspaces and variations).
*/
class RackView : public juce::Component,
                 public RackPanelView
{
public:
    /** An empty view of the rackspace (null for none). */
    explicit RackView (RackSpace* owner);
    ~RackView() override;

    /** Appends a panel, makes it the current one and marks the rackspace changed. */
    RackUnit* addPanel (int sizeCode, int styleCode);

    /** Deletes every panel (the current panel becomes none). */
    void deleteAllPanels();

    /** Deletes one panel and marks the rackspace changed. Its widgets leave the
        selection, the inspector and MIDI learn first. */
    void removePanel (RackUnit* panel);

    /** A panel's place from the top, or -1. */
    int getPanelIndex (const RackUnit* panel) const noexcept   { return panels.indexOf (panel); }

    /** Swaps a panel with its neighbour above (-1) or below (+1), lays the view out again
        and marks the rackspace changed; nothing at the ends. */
    void movePanel (RackUnit* panel, int direction);

    /** A panel's height in a view of that width: width / 6, / 4, / 3, / 2 for the sizes
        10 to 13 (1U to 4U); -1 for any other size. */
    static int getPanelHeight (int sizeCode, int viewWidth) noexcept;

    /** The sum of the panel heights (a panel of an unknown size counts -1), plus the
        add-panel strip's when asked. */
    int computeContentHeight (bool withAddPanel) const;

    /** Switches the panels and their widgets between edit and performance mode; leaving
        edit mode clears the selection. */
    void setEditMode (bool editing);

    static constexpr int addPanelHeight = 40;

    /** The tile of the rails beside the panels (42 x 42); each rail is as wide as it. */
    static juce::Image getRailImage();

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    int getNumPanels() const noexcept            { return panels.size(); }
    RackUnit* getPanel (int index) const noexcept    { return panels[index]; }

    RackUnit* getCurrentPanel() const noexcept   { return currentPanel; }
    void setCurrentPanel (RackUnit* panel)       { currentPanel = panel; }

    /** Calls the function for every widget of every panel, in order, until it returns true. */
    void forEachWidget (const std::function<bool (VantorWidget*)>& function) const;

    /** The same for the selected widgets. */
    void forEachSelectedWidget (const std::function<bool (VantorWidget*)>& function) const;

    /** Selects a widget (exclusive: alone); null with exclusive clears the selection. */
    void selectWidget (VantorWidget* widget, bool exclusive);

    /** Removes a widget that is about to be deleted from the selection. */
    void forgetWidget (VantorWidget* widget)   { selection.removeAllInstancesOf (widget); }

    int getNumSelectedWidgets() const noexcept   { return selection.size(); }

    /** Every widget bound to the block, with its parameter index. */
    std::vector<std::pair<VantorWidget*, int>> getWidgetsMappedToNode (juce::uint32 nodeId) const;

    /** A widget bound to the block, with its parameter index and value. */
    struct WidgetState
    {
        VantorWidget* widget;
        int parameterIndex;
        float value;
    };

    /** Appends the state of every widget bound to the block. */
    void getWidgetStatesForNode (juce::uint32 nodeId, std::vector<WidgetState>& out) const;

    /** Selects every widget of the current panel (else the first panel), in child order. */
    void selectAllWidgetsOfPanel();

    //==============================================================================
    // Editing the selection. Every geometry edit first records an undo step that puts
    // the widgets back where they were (a step that restores nothing passes the undo on
    // to the step before it); every edit marks the rackspace changed.

    /** Records the selection's geometry as the newest undo step. */
    void prepareForWidgetBoundsChange();

    /** After a widget was placed by an edit: the move starts from here, the relative
        geometry follows. */
    static void storePlacement (VantorWidget& w);

    /** Align with the first selected widget (two or more selected). */
    void alignSelectedTop();
    void alignSelectedBottom();
    void alignSelectedLeft();
    void alignSelectedRight();

    /** Spreads the centres evenly between the outermost two (three or more selected);
        the selection is put in order of position. */
    void distributeSelectedHorizontally();
    void distributeSelectedVertically();

    /** Gives every selected widget the first one's size and caption height. */
    void makeSelectedSameSize();

    /** Scales the sizes (kept when they would fall below 50 unless growing) and the
        spacing along the line through the first two widgets. */
    void scaleSelectedWidgets (double spacingX, double spacingY, double widthFactor, double heightFactor);

    /** Moves the selection by the delta from where each widget was when the move
        started, kept inside the panels; with storePositions the move starts again from
        the new places. */
    void moveSelectedWidgets (juce::Point<int> delta, bool storePositions);

    /** Deletes the selected widgets; undo brings them back into the panel of the first.
        MIDI learn aimed at one of them stops, and the widget inspector lets go of them,
        before any is deleted. */
    void deleteSelectedWidgets();

    /** The stacking edits of the selection, each widget within its own panel. */
    enum class Restack { forward, toFront, backward, toBack };

    /** Applies a stacking edit to the selected widgets, taken from the lowest in their
        panels to the highest (sending to the back: the other way round); marks the
        rackspace changed when the order changed. */
    void restackSelectedWidgets (Restack how);

    /** The undo history's name of a geometry step. A step that finds nothing to put
        back passes the undo on to the step before it only when that one is a geometry
        step too, so it never undoes another kind of edit by surprise. */
    static constexpr const char* geometryUndoName = "Widget geometry";

    /** Binds every selected widget to the block with no parameter (0 unbinds). */
    void setMappedNodeOfSelectedWidgets (juce::uint32 nodeId);

    //==============================================================================
    // The clipboard: a "ROZIDAVEDAR" document holding either the selected widgets
    // ("WIDGET" copies, without ids or bindings) or the current panel ("RACKUNIT").

    /** Copies the selected widgets (put in their panels' child order first), else the
        current panel, to the system clipboard and queues a status message ("1 widget",
        "<n> widgets" or "Panel", then " duplicated" or " copied to clipboard"). With
        nothing selected the clipboard and the status line stay as they were. */
    void copySelectionToClipboard (bool duplicate);

    /** Pastes the system clipboard's text (pasteText); only in edit mode. */
    void pasteFromClipboard();

    /** Pastes a clipboard text: panels become new panels at the bottom; otherwise widgets
        go into the current panel, 10 pixels aside from where they were copied, and
        become the selection. Anything else (text that is no such document, blocks of
        the wiring view) pastes nothing. Any non-empty text marks the rackspace changed. */
    void pasteText (const juce::String& text);

    /** The clipboard text of the selection (empty with nothing to copy) and what it
        holds, for the status message. */
    juce::String createClipboardText (juce::String& whatWasCopied);

    /** True while the panels are being edited. */
    bool editMode = false;

    RackSpace* getOwner() const noexcept   { return owner; }

    /** The add-panel strip, shown at the top in edit mode. */
    AddRackUnitPanel& getAddPanelControl() noexcept   { return addPanelControl; }

    //==============================================================================
    // OSC
    /** Sends the panel state of the view's rackspace to the remote client, queued in this
        order: "/ClearAll", the name part, the show's state (song parts in the setlist
        view, global transpose, tempo), then every widget with a handle re-sends its value,
        panels from top to bottom. With nameOnly only the name part: "/RackspaceName"
        ("<rackspace> : <variation>"), "/RackspaceIndex" and, when rackspace switches
        are sent ("OSCEnableTxRackspacesAndSongs"), "/Korvane/SwitchToRackSpace" with the
        name and the variation index; not when it is the name part this view sent last.
        Nothing unless OSC is on and the rackspace is active with its OSC commands.
        Message thread. */
    void sendOSCPanelState (bool nameOnly);

    /** Whether a switch (rackspace or variation) sends this view's panel state: its
        rackspace is active and is neither the tuner nor the global or background
        rackspace. */
    bool sendsPanelStateOnSwitches() const;

    /** A rackspace's panel view (what the application's
        RackspaceAttachments::createPanelView builds). */
    static std::unique_ptr<RackPanelView> createFor (RackSpace& rackspace);

    //==============================================================================
    // The panel view as the engine reaches it
    void appendPanel (int sizeCode, int styleCode) override;
    void appendPanelFromXml (const juce::XmlElement& element, MidiAssignmentTable& assignments,
                             ConsumedEventTable& consumedEvents) override;
    int getNumberOfPanels() const override   { return getNumPanels(); }
    std::unique_ptr<juce::XmlElement> createPanelXml (int index) const override;
    void removeAllPanels() override   { deleteAllPanels(); }
    void clearSelectionAndCurrentPanel() override;
    void leaveEditMode() override   { setEditMode (false); }
    void visitWidgets (const std::function<bool (PanelWidget*)>& function) const override;
    void visitSelectedWidgets (const std::function<bool (PanelWidget*)>& function) const override;
    std::vector<std::pair<PanelWidget*, int>> findWidgetsMappedToNode (juce::uint32 nodeId) const override;
    void forgetPanelWidget (PanelWidget* widget) override;

private:
    class MyUndoState;
    class MyWidgetPreviousStateForUndeletion;

    void restoreBounds (MyUndoState&);
    void alignSelected (const std::function<juce::Point<int> (const VantorWidget& reference, const VantorWidget& w)>& place);
    void distributeSelected (bool horizontally);
    void undelete (MyWidgetPreviousStateForUndeletion&);
    void sortSelectionInChildOrder();
    void pasteWidget (RackUnit& panel, const juce::XmlElement& element);
    void markChanged();

    /** Before widgets are deleted: the inspector shows the selection without them, and
        MIDI learn aimed at one of them stops. */
    void releaseWidgetsBeforeDeletion (const juce::Array<VantorWidget*>& doomed);


    void sendNamePart (WidgetOSCOutput& output);
    juce::String namePartText() const;
    int currentRackspaceIndex() const;

    /** The rackspace's switches whose panel state this view sent (or would have, with
        OSC on), and the last name part it sent. Message thread. */
    int announcedSwitches = 0;
    juce::String lastNamePart;
    int lastNameIndex = -1;

    RackSpace* owner;
    AddRackUnitPanel addPanelControl;
    juce::OwnedArray<RackUnit> panels;
    RackUnit* currentPanel = nullptr;
    juce::Array<VantorWidget*> selection;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackView)
};
