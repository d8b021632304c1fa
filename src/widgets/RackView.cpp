/*
 * Stacks a rackspace's panels from top to bottom and carries out the edits made on their widgets.
 * The view owns the panels, the panels own the widgets, and the selection and currentPanel only
 * point at them, so both are cleared before anything they name is deleted. A geometry edit records
 * the old state with prepareForWidgetBoundsChange, moves the widgets in pixels, stores the result
 * with storePlacement and ends in markChanged. The order of the selection matters, since its first
 * widget is the reference for aligning and sizing. Besides editing, the view sends the active
 * rackspace's name and widget values over OSC when rackspaces or variations switch.
 */
#include "widgets/RackView.h"

#include "base/DocumentNames.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "base/RuntimeFlags.h"
#include "base/XmlFileReader.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "engine/RackSpacePlayback.h"
#include "base/StatusMessages.h"
#include "midicontrol/MIDIControlListener.h"
#include "ui/ApplicationUndoManager.h"
#include "ui/KVGenericUndoAction.h"
#include "ui/KVUndoSharedState.h"
#include "ui/MainWindowShortcuts.h"

#include "KvResources.h"

#include <map>

RackView::RackView (RackSpace* rackspace)
    : owner (rackspace)
{
    // Added hidden; setEditMode shows it.
    addChildComponent (addPanelControl);
    setSize (800, 800);

    // The callbacks use this view and its owner, so a view without a rackspace does not subscribe,
    // and the destructor unsubscribes before anything else goes.
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus(); bus != nullptr && owner != nullptr)
    {
        bus->subscribe (NotificationNames::rackSpaceSwitched, this, [this]
        {
            if (! sendsPanelStateOnSwitches())
                return;
            // Storing the switch count tells the variation callback that this switch has been
            // announced. If the count went from 4 to 5, a variation notice that comes while 4 is
            // still stored sends nothing; one that comes after 5 is stored sends the name part.
            announcedSwitches = owner->getPlayback().getSwitchesTo().load();
            sendOSCPanelState (false);
        });
        bus->subscribe (NotificationNames::variationSwitched, this, [this]
        {
            // A rackspace switch takes a variation first: its name part comes with the
            // panel state that follows. A variation switch is announced twice (by the
            // rackspace and by the gig): the client hears its name part once.
            if (sendsPanelStateOnSwitches() && announcedSwitches == owner->getPlayback().getSwitchesTo().load())
                sendOSCPanelState (true);
        });
    }
}

RackView::~RackView()
{
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
        bus->unsubscribeAll (this);

    // Emptied before the panels delete their widgets, so that forgetPanelWidget finds nothing to
    // remove and posts no refresh.
    selection.clear();
    currentPanel = nullptr;
    panels.clear (true);
}

RackUnit* RackView::addPanel (int sizeCode, int styleCode)
{
    // The array owns the panel from here on; the returned pointer is valid until removePanel,
    // deleteAllPanels or the destructor deletes it.
    auto* panel = panels.add (new RackUnit (*this, sizeCode, styleCode));
    addAndMakeVisible (panel);
    panel->setEditMode (editMode);
    currentPanel = panel;
    setSize (getWidth(), computeContentHeight (true));
    // Called directly as well, because setSize does not lay out again when the size stays the
    // same.
    resized();

    if (owner != nullptr)
        owner->changed();

    return panel;
}

void RackView::deleteAllPanels()
{
    // Both hold plain pointers into the panels, so they are reset before the panels and their
    // widgets are deleted.
    currentPanel = nullptr;
    selection.clear();
    panels.clear (true);
}

void RackView::removePanel (RackUnit* panel)
{
    // Compares the address only, so null or a panel of another view is ignored without being
    // touched.
    if (! panels.contains (panel))
        return;

    juce::Array<VantorWidget*> doomed;

    for (int i = 0; i < panel->getNumWidgets(); ++i)
        doomed.add (panel->getWidget (i));

    // selectWidget without exclusive toggles, so it is called just for selected widgets; an
    // unselected one would become selected. This must precede releaseWidgetsBeforeDeletion, whose
    // refresh shows whatever is still selected.
    for (auto* w : doomed)
        if (selection.contains (w))
            selectWidget (w, false);

    releaseWidgetsBeforeDeletion (doomed);

    if (currentPanel == panel)
        currentPanel = nullptr;

    panels.removeObject (panel, true);

    if (owner != nullptr)
        owner->changed();

    resized();
    refreshWidgetSelectionPanel();
}

void RackView::movePanel (RackUnit* panel, int direction)
{
    const int index = panels.indexOf (panel);
    // A negative direction moves the panel up, zero or a positive one moves it down. A panel not
    // in this view has index -1 and is refused below, as is a move past either end.
    const int other = index + (direction < 0 ? -1 : 1);

    if (index < 0 || other < 0 || other >= panels.size())
        return;

    panels.swap (index, other);
    resized();
    markChanged();
}

int RackView::getPanelHeight (int sizeCode, int viewWidth) noexcept
{
    // The height follows the width in whole pixels, rounded down: a view 800 wide gives 133, 200,
    // 266 and 400. An unknown code gives -1, which resized turns into a height of 0.
    switch (sizeCode)
    {
        case 10: return viewWidth / 6;
        case 11: return viewWidth / 4;
        case 12: return viewWidth / 3;
        case 13: return viewWidth / 2;
        default: return -1;
    }
}

int RackView::computeContentHeight (bool withAddPanel) const
{
    int height = withAddPanel ? addPanelHeight : 0;

    for (auto* panel : panels)
        height += getPanelHeight (panel->getSizeCode(), getWidth());

    return height;
}

void RackView::setEditMode (bool editing)
{
    // Done while the view is still in edit mode, so that the widgets lose their selected state and
    // resize frames.
    if (! editing)
        selectWidget (nullptr, true);

    for (auto* panel : panels)
        panel->setEditMode (editing);

    editMode = editing;
    addPanelControl.setVisible (editing);
    // Reset when entering as well as when leaving edit mode: pasted widgets have no target until a
    // panel is clicked or added, or a widget is selected.
    currentPanel = nullptr;
    resized();
}

juce::Image RackView::getRailImage()
{
    return juce::ImageCache::getFromMemory (KvResources::images_rack_rail_jpg, KvResources::images_rack_rail_jpgSize);
}

void RackView::paint (juce::Graphics& g)
{
    // Black, or the window background while the global rackspace is being edited.
    auto* gig = owner != nullptr ? owner->getContext().findGig() : nullptr;
    g.fillAll (gig != nullptr && gig->globalRackspaceSelected
                   ? getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId)
                   : juce::Colours::black);

    // The rails beside the panels: the rail tile repeated down each side, the left one
    // from the left edge, the right one up to the right edge.
    const auto rail = getRailImage();

    if (! rail.isValid())
        return;

    const int w = rail.getWidth(), h = getHeight();
    g.setOpacity (1.0f);
    // The tile is anchored where each rail starts, so the right rail shows whole tiles across its
    // width instead of a cut one.
    g.setTiledImageFill (rail, 0, 0, 1.0f);
    g.fillRect (0, 0, w, h);
    g.setTiledImageFill (rail, getWidth() - w, 0, 1.0f);
    g.fillRect (getWidth() - w, 0, w, h);
}

void RackView::resized()
{
    int y = editMode ? addPanelHeight + 1 : 0;

    if (editMode)
        addPanelControl.setBounds (0, 0, getWidth(), addPanelHeight);

    for (auto* panel : panels)
    {
        const int h = juce::jmax (0, getPanelHeight (panel->getSizeCode(), getWidth()));
        panel->setBounds (0, y, getWidth(), h);
        y += h;
    }
}

void RackView::visibilityChanged()
{
    // JUCE tells only the component whose own flag changed, so the panels are told by hand.
    for (auto* panel : panels)
        panel->visibilityChanged();
}

void RackView::forEachWidget (const std::function<bool (VantorWidget*)>& function) const
{
    // Goes through the panels from the top and through each one's widgets from the lowest in the
    // stack, until the function returns true. The function must not add or delete panels or
    // widgets, as the loops run over the live lists.
    for (auto* panel : panels)
        for (int i = 0; i < panel->getNumWidgets(); ++i)
            if (function (panel->getWidget (i)))
                return;
}

void RackView::forEachSelectedWidget (const std::function<bool (VantorWidget*)>& function) const
{
    // Runs over the live selection, so the function must not select or deselect anything.
    for (auto* w : selection)
        if (function (w))
            return;
}

void RackView::selectWidget (VantorWidget* widget, bool exclusive)
{
    auto deselect = [] (VantorWidget* w)
    {
        w->placement().setSelected (false);
        w->showResizeFrames (false);
        w->repaint();
    };

    // An exclusive click on a selected widget keeps the whole selection, so that a group can be
    // dragged by one of its members. Only the start positions are renewed, which
    // moveSelectedWidgets measures from. Without exclusive the same click takes the widget out.
    if (widget != nullptr && selection.contains (widget))
    {
        if (exclusive)
        {
            for (auto* w : selection)
                w->placement().setLastPosition (w->getPosition());
        }
        else
        {
            selection.removeAllInstancesOf (widget);
            deselect (widget);
            refreshWidgetSelectionPanel();
        }

        return;
    }

    // With a null widget this is how the selection is cleared; currentPanel stays as it is.
    if (exclusive)
    {
        for (auto* w : selection)
            deselect (w);

        selection.clear();
    }

    if (widget != nullptr)
    {
        widget->placement().setSelected (true);
        widget->showResizeFrames (true);
        widget->repaint();

        // The widget's panel becomes the current one, so a later paste of widgets goes there.
        if (auto* panel = dynamic_cast<RackUnit*> (widget->getParentComponent()))
            currentPanel = panel;

        widget->placement().setLastPosition (widget->getPosition());
        // Appended, so the widget selected first stays the reference of the align and same-size
        // edits until something sorts the selection.
        selection.add (widget);
    }

    refreshWidgetSelectionPanel();
}

std::vector<std::pair<VantorWidget*, int>> RackView::getWidgetsMappedToNode (juce::uint32 nodeId) const
{
    std::vector<std::pair<VantorWidget*, int>> result;

    forEachWidget ([&] (VantorWidget* w)
    {
        // Node 0 matches nothing, even widgets whose own node id is 0.
        if (nodeId != 0 && w->getMappedNodeId() == nodeId)
            result.emplace_back (w, w->getMappedParameter());
        return false;
    });

    return result;
}

void RackView::getWidgetStatesForNode (juce::uint32 nodeId, std::vector<WidgetState>& out) const
{
    forEachWidget ([&] (VantorWidget* w)
    {
        // Appends to what the caller already has in the vector, which is not cleared.
        if (nodeId != 0 && w->getMappedNodeId() == nodeId)
            out.push_back ({ w, w->getMappedParameter(), w->getValue() });
        return false;
    });
}

//==============================================================================
std::unique_ptr<RackPanelView> RackView::createFor (RackSpace& rackspace)
{
    return std::make_unique<RackView> (&rackspace);
}

void RackView::appendPanel (int sizeCode, int styleCode)
{
    addPanel (sizeCode, styleCode);
}

void RackView::appendPanelFromXml (const juce::XmlElement& element, MidiAssignmentTable& assignments,
                                   ConsumedEventTable& consumedEvents)
{
    if (auto* panel = addPanel (element.getStringAttribute ("size").getIntValue(),
                                element.getStringAttribute ("style").getIntValue()))
        panel->restoreFromXml (element, &assignments, &consumedEvents);
}

std::unique_ptr<juce::XmlElement> RackView::createPanelXml (int index) const
{
    if (auto* panel = getPanel (index))
        return panel->createXml (false);

    return nullptr;
}

void RackView::clearSelectionAndCurrentPanel()
{
    selectWidget (nullptr, true);
    setCurrentPanel (nullptr);
}

void RackView::visitWidgets (const std::function<bool (PanelWidget*)>& function) const
{
    forEachWidget ([&function] (VantorWidget* w) { return function (w); });
}

void RackView::visitSelectedWidgets (const std::function<bool (PanelWidget*)>& function) const
{
    forEachSelectedWidget ([&function] (VantorWidget* w) { return function (w); });
}

std::vector<std::pair<PanelWidget*, int>> RackView::findWidgetsMappedToNode (juce::uint32 nodeId) const
{
    std::vector<std::pair<PanelWidget*, int>> result;

    for (auto& [widget, parameterIndex] : getWidgetsMappedToNode (nodeId))
        result.emplace_back (widget, parameterIndex);

    return result;
}

void RackView::forgetPanelWidget (PanelWidget* widget)
{
    // Called while the widget is being destroyed: compared by address, not cast.
    if (selection.removeIf ([widget] (VantorWidget* w) { return static_cast<PanelWidget*> (w) == widget; }) > 0)
        juce::MessageManager::callAsync ([] { refreshWidgetSelectionPanel(); });   // not from inside a destructor
}

//==============================================================================
bool RackView::sendsPanelStateOnSwitches() const
{
    // Views of several rackspaces can hear the same notices on the shared bus; isActive lets the
    // one in use answer. Nothing is sent while a gig loads.
    return owner != nullptr && owner->isActive() && ! owner->isTunerRackspace()
            && ! owner->isGlobalOrBackgroundRackspace() && ! owner->isBackgroundRackspace()
            && ! owner->getContext().isLoadingGig();
}

void RackView::sendOSCPanelState (bool nameOnly)
{
    auto* output = WidgetOSCOutput::get();

    if (output == nullptr || owner == nullptr || ! RuntimeFlags::oscEnabled.load() || ! owner->isActive()
         || owner->getOSCCommands() == nullptr)
        return;

    if (nameOnly)
    {
        // The same name part again (the same variation announced twice) tells nothing new.
        if (namePartText() != lastNamePart || currentRackspaceIndex() != lastNameIndex)
            sendNamePart (*output);
        return;
    }

    // The clearing message goes first, as the name, the show state and the values that follow fill
    // the display anew. For the same reason the name part is sent here even when it has not
    // changed.
    output->sendMessage (juce::OSCMessage ("/ClearAll"));
    sendNamePart (*output);
    output->sendShowState();

    forEachWidget ([] (VantorWidget* w)
    {
        // A widget with a blank handle is left out.
        if (w->handle.trim().isNotEmpty())
            w->resendCurrentValue();
        return false;
    });
}

juce::String RackView::namePartText() const
{
    // Needs an owner; sendOSCPanelState has checked for one. Rackspace "Lead" with variation
    // "Clean" gives "Lead : Clean"; an index outside the list leaves the part after the colon
    // empty.
    const int variation = owner->variations().getCurrentVariationIndex();
    const auto variationName = juce::isPositiveAndBelow (variation, owner->variations().getNumVariations()) ? owner->variations().getVariationName (variation)
                                                                                               : juce::String();
    return owner->getName() + " : " + variationName;
}

int RackView::currentRackspaceIndex() const
{
    auto* gig = owner != nullptr ? owner->getContext().findGig() : nullptr;
    return gig != nullptr ? gig->getCurrentRackspaceIndex() : -1;
}

void RackView::sendNamePart (WidgetOSCOutput& output)
{
    const int variation = owner->variations().getCurrentVariationIndex();
    // Kept so that sendOSCPanelState can drop a repeat. The index is remembered beside the text
    // because a rackspace that changes its place in the gig keeps its text but not its index.
    lastNamePart = namePartText();
    lastNameIndex = currentRackspaceIndex();
    output.sendCutText ("/RackspaceName", lastNamePart);

    juce::OSCMessage rackspaceIndex ("/RackspaceIndex");
    rackspaceIndex.addInt32 (lastNameIndex);
    output.sendMessage (rackspaceIndex);

    if (RuntimeFlags::oscEnableTxRackspacesAndSongs.load())
    {
        juce::OSCMessage switchMessage ("/Korvane/SwitchToRackSpace");
        switchMessage.addString (owner->getName());
        switchMessage.addInt32 (variation);
        output.sendMessage (switchMessage);
    }
}

//==============================================================================
// Editing the selection

/** The geometry of the selected widgets before an edit, by widget id. */
class RackView::MyUndoState : public KVUndoSharedState
{
public:
    struct Entry
    {
        juce::Component::SafePointer<RackUnit> panel;   // null once that panel is deleted
        double captionHeight, x, y, width, height;
    };

    // Keyed by widget id and looked up again when undoing, so a widget deleted since is skipped
    // instead of being reached through a stale pointer. The entries hold relative geometry, so
    // they still fit after the view has changed its width.
    std::map<int, Entry> entries;
};

/** The full elements of deleted widgets and the panel they go back into. */
class RackView::MyWidgetPreviousStateForUndeletion : public KVUndoSharedState
{
public:
    juce::Component::SafePointer<RackUnit> panel;   // null once that panel is deleted
    juce::OwnedArray<juce::XmlElement> elements;
};

void RackView::markChanged()
{
    if (owner != nullptr)
        owner->changed();
}

void RackView::storePlacement (VantorWidget& w)
{
    // To be called after pixel bounds are set. A panel lays its widgets out from their relative
    // geometry, so without this its next resized would put the widget back to its old place, and
    // the next move would start from the old position.
    w.placement().setLastPosition (w.getPosition());
    w.placement().storeRelativePosition();
    w.placement().storeRelativeSize();
}

void RackView::selectAllWidgetsOfPanel()
{
    // Without a current panel the first one is used.
    auto* panel = currentPanel != nullptr ? currentPanel : panels.getFirst();

    if (panel == nullptr)
        return;

    for (int i = 0; i < panel->getNumWidgets(); ++i)
        selectWidget (panel->getWidget (i), i == 0);

    // The editing keys are handled by the panel's keyPressed, hence the focus; JUCE wants a
    // component to be showing before it is given the focus.
    if (panel->isShowing())
        panel->grabKeyboardFocus();
}

void RackView::prepareForWidgetBoundsChange()
{
    if (selection.isEmpty())
        return;

    // Must run before the caller touches any bounds, as it reads the geometry that undo will put
    // back. An empty selection records no step.
    auto* state = new MyUndoState();

    for (auto* w : selection)
        state->entries[w->id] = { dynamic_cast<RackUnit*> (w->getParentComponent()), w->look().getCaptionProportion(),
                                  w->placement().getRelativeX(), w->placement().getRelativeY(), w->placement().getRelativeWidth(), w->placement().getRelativeHeight() };

    // One transaction of its own, as every undoable edit, named so that an empty step
    // can tell a geometry step before it from any other edit.
    juce::Component::SafePointer<RackView> self (this);
    auto* history = getApplicationUndoManager();
    history->beginNewTransaction (geometryUndoName);
    // The first function, the forward action, is empty because the caller makes the edit itself
    // after this returns. The second one undoes it, and does nothing once the view is deleted.
    history->perform (new KVGenericUndoAction ([] (KVUndoSharedState*) {},
                                               [self] (KVUndoSharedState* s)
                                               {
                                                   if (self != nullptr)
                                                       self->restoreBounds (*static_cast<MyUndoState*> (s));
                                               },
                                               state));
}

void RackView::restoreBounds (MyUndoState& state)
{
    bool changedAny = false;

    for (auto& [widgetId, entry] : state.entries)
    {
        auto* w = VantorWidget::findWidgetById (widgetId);

        // The widget may be gone, and the panel it was in too.
        if (w == nullptr || entry.panel == nullptr || ! panels.contains (entry.panel.getComponent()))
            continue;

        // The widget may have been moved to another panel since. It is released there first, so
        // that two panels never own it at once.
        if (w->getParentComponent() != entry.panel)
        {
            if (auto* from = dynamic_cast<RackUnit*> (w->getParentComponent()))
                from->releaseWidget (w);

            entry.panel->addWidget (std::unique_ptr<VantorWidget> (w));
        }

        // An exact comparison works here, since the entry is a plain copy of these values: a
        // widget that has not been edited still has identical ones.
        const bool differs = entry.captionHeight != w->look().getCaptionProportion() || entry.x != w->placement().getRelativeX() || entry.y != w->placement().getRelativeY()
                              || entry.width != w->placement().getRelativeWidth() || entry.height != w->placement().getRelativeHeight();

        if (! differs)
            continue;

        // A proportion outside 0 to 1 is not applied; the widget keeps its present caption.
        if (entry.captionHeight >= 0.0 && entry.captionHeight <= 1.0)
        {
            w->look().setCaptionProportion (entry.captionHeight);
            w->look().setCaptionHeightPending (true);
            w->resized();
        }

        w->placement().setRelativeX (entry.x);
        w->placement().setRelativeY (entry.y);
        w->placement().setRelativeWidth (entry.width);
        w->placement().setRelativeHeight (entry.height);
        // The panel places the widget from the relative values just set, and only then is its
        // pixel position right for setLastPosition.
        entry.panel->resized();
        w->placement().setLastPosition (w->getPosition());
        changedAny = true;
    }

    if (changedAny)
    {
        markChanged();
        return;
    }

    // A step recorded for a click that moved nothing: the undo goes on to the step before,
    // as long as that one is a geometry step as well (the chain ends at the first step
    // that puts something back, at another kind of edit, or at the start of the history).
    juce::MessageManager::callAsync ([]
    {
        auto* history = getApplicationUndoManager();

        if (history->canUndo() && history->getUndoDescription() == geometryUndoName)
            undoLastAction();
    });
}

void RackView::alignSelected (const std::function<juce::Point<int> (const VantorWidget& reference, const VantorWidget& w)>& place)
{
    if (selection.size() < 2)
        return;

    prepareForWidgetBoundsChange();
    // The first selected widget stays where it is. Positions count within each widget's own panel,
    // so across two panels "top" means the same y in each, not one line on the screen.
    const auto& reference = *selection.getFirst();

    for (int i = 1; i < selection.size(); ++i)
    {
        auto* w = selection[i];
        w->setTopLeftPosition (place (reference, *w));
        // The widget may end up short of the reference's edge when its panel has no room; the
        // constrained place is what gets stored.
        w->constrainToPanel();
        storePlacement (*w);
    }

    markChanged();
}

void RackView::alignSelectedTop()
{
    alignSelected ([] (const VantorWidget& r, const VantorWidget& w) { return juce::Point<int> (w.getX(), r.getY()); });
}

void RackView::alignSelectedBottom()
{
    // With the reference's bottom at 300, a widget 40 high goes to y = 260.
    alignSelected ([] (const VantorWidget& r, const VantorWidget& w) { return juce::Point<int> (w.getX(), r.getBottom() - w.getHeight()); });
}

void RackView::alignSelectedLeft()
{
    alignSelected ([] (const VantorWidget& r, const VantorWidget& w) { return juce::Point<int> (r.getX(), w.getY()); });
}

void RackView::alignSelectedRight()
{
    alignSelected ([] (const VantorWidget& r, const VantorWidget& w) { return juce::Point<int> (r.getRight() - w.getWidth(), w.getY()); });
}

void RackView::distributeSelected (bool horizontally)
{
    // With fewer than three widgets nothing moves below, yet a step is recorded; restoreBounds
    // passes over such an empty step to an earlier geometry step.
    prepareForWidgetBoundsChange();

    // Position and size along the axis.
    auto at = [horizontally] (const VantorWidget* w) { return horizontally ? w->getX() : w->getY(); };
    auto extent = [horizontally] (const VantorWidget* w) { return horizontally ? w->getWidth() : w->getHeight(); };

    if (selection.size() >= 3)
    {
        // Sorts the selection itself, so afterwards the leftmost or topmost widget is the
        // reference for aligning and sizing.
        std::stable_sort (selection.begin(), selection.end(), [&] (VantorWidget* a, VantorWidget* b) { return at (a) < at (b); });
        const int n = selection.size();
        const int first = at (selection.getFirst()) + extent (selection.getFirst()) / 2;
        const int last = at (selection.getLast()) + extent (selection.getLast()) / 2;
        // Spaces the centres evenly, not the gaps. Widgets 40 wide at x = 0, 50 and 200 have end
        // centres 20 and 220 and a step of 100, so the middle one goes to 100 - 20 + 20 = 100, its
        // centre at 120. The two ends stay put.
        const double step = (double) (last - first) / (double) (n - 1);

        for (int i = 1; i < n - 1; ++i)
        {
            auto* w = selection[i];
            // Multiplied from the first centre each time instead of added up, so rounding errors
            // do not grow along the row.
            const int p = juce::roundToInt (i * step) - extent (w) / 2 + first;
            w->setTopLeftPosition (horizontally ? p : w->getX(), horizontally ? w->getY() : p);
            storePlacement (*w);
        }
    }

    // Marked changed in both directions, as every other edit is, so quitting asks to save it.
    markChanged();
}

void RackView::distributeSelectedHorizontally()
{
    distributeSelected (true);
}

void RackView::distributeSelectedVertically()
{
    distributeSelected (false);
}

void RackView::makeSelectedSameSize()
{
    if (selection.size() < 2)
        return;

    prepareForWidgetBoundsChange();
    const auto* reference = selection.getFirst();
    const int width = reference->getWidth(), height = reference->getHeight();
    const double caption = reference->look().getCaptionProportion();

    for (int i = 1; i < selection.size(); ++i)
    {
        auto* w = selection[i];
        auto* parent = w->getParentComponent();
        int x = w->getX(), y = w->getY();

        // Moves the widget left or up when the new size would reach into the right or bottom
        // margin: a width of 200 at x = 700 in a panel 800 wide gives x = 600 less the margin.
        if (parent != nullptr && x + width > parent->getWidth() - VantorWidget::panelMarginX)
            x = parent->getWidth() - VantorWidget::panelMarginX - width;
        if (parent != nullptr && y + height > parent->getHeight() - VantorWidget::panelMarginY)
            y = parent->getHeight() - VantorWidget::panelMarginY - height;

        w->setBounds (x, y, width, height);

        if (caption >= 0.0 && caption <= 1.0)
        {
            w->look().setCaptionProportion (caption);
            w->look().setCaptionHeightPending (true);
            w->resized();
        }

        // Has to come before the parent's resized, which would otherwise lay the widget out with
        // its former size.
        storePlacement (*w);

        if (parent != nullptr)
            parent->resized();
    }

    markChanged();
}

void RackView::scaleSelectedWidgets (double spacingX, double spacingY, double widthFactor, double heightFactor)
{
    prepareForWidgetBoundsChange();

    for (auto* w : selection)
    {
        const double width = w->getWidth() * widthFactor, height = w->getHeight() * heightFactor;

        // Shrinking stops at 50 pixels: a widget 54 by 80 scaled by 0.9 in width would be 48.6
        // wide and is left alone. When neither factor is below 1 the limit does not apply, so
        // small widgets can still grow.
        if ((width >= 50.0 && height >= 50.0) || (widthFactor >= 1.0 && heightFactor >= 1.0))
        {
            w->setSize ((int) width, (int) height);
            w->constrainToPanel();
            storePlacement (*w);
        }
    }

    // The axis whose spacing changes decides the order, x before y, so that "first" and "second"
    // below are neighbours on it.
    if (spacingX != 1.0)
        std::stable_sort (selection.begin(), selection.end(), [] (VantorWidget* a, VantorWidget* b) { return a->getX() < b->getX(); });
    else if (spacingY != 1.0)
        std::stable_sort (selection.begin(), selection.end(), [] (VantorWidget* a, VantorWidget* b) { return a->getY() < b->getY(); });

    if (selection.size() >= 2)
    {
        const auto first = selection.getFirst()->getPosition();
        auto* second = selection[1];
        // The factor is applied to the second widget's position, not to the gap. For x = 100, 200
        // and 350 with 1.1 it goes to 220, the step becomes 120 and the third widget goes to 100 +
        // 2 * 120 = 340.
        second->setTopLeftPosition ((int) (second->getX() * spacingX), (int) (second->getY() * spacingY));
        second->constrainToPanel();
        storePlacement (*second);
        // Taken after constrainToPanel, so the later widgets follow the place the second one
        // really got.
        const auto step = second->getPosition() - first;

        for (int i = 2; i < selection.size(); ++i)
        {
            auto* w = selection[i];
            w->setTopLeftPosition (first + step * i);
            w->constrainToPanel();
            storePlacement (*w);
        }
    }

    markChanged();
}

void RackView::moveSelectedWidgets (juce::Point<int> delta, bool storePositions)
{
    for (auto* w : selection)
        delta = w->placement().limitMoveDelta (delta);

    if (delta.isOrigin())
        return;

    for (auto* w : selection)
    {
        // Measured from the stored position, not the present one, so delta is the total since the
        // last store. From x = 100, calls with 5 and then 12 lead to 105 and 112, not 117. No undo
        // step is made here; the caller has to record one before moving.
        w->setTopLeftPosition (w->placement().getLastPosition() + delta);
        w->constrainToPanel();

        if (storePositions)
            storePlacement (*w);
    }

    markChanged();
}

void RackView::deleteSelectedWidgets()
{
    if (! selection.isEmpty())
    {
        if (auto* panel = dynamic_cast<RackUnit*> (selection.getFirst()->getParentComponent()))
        {
            auto* state = new MyWidgetPreviousStateForUndeletion();
            state->panel = panel;

            // Written while the widgets still exist, and not as copies, since undo is to bring
            // back these same widgets.
            for (auto* w : selection)
                state->elements.add (w->createXml (false).release());

            juce::Component::SafePointer<RackView> self (this);
            // Here the undo function comes first and the empty forward one last, the other way
            // round from KVGenericUndoAction above.
            performUndoableAction ([self] (KVUndoSharedState* s)
                                   {
                                       if (self != nullptr)
                                           self->undelete (*static_cast<MyWidgetPreviousStateForUndeletion*> (s));
                                   },
                                   state, [] (KVUndoSharedState*) {});
        }
    }

    // A copy, because the selection must be empty before the inspector refreshes and before the
    // widgets go; otherwise both would still refer to widgets being deleted.
    const auto doomed = selection;
    selection.clear();

    releaseWidgetsBeforeDeletion (doomed);

    for (int i = doomed.size(); --i >= 0;)
        if (auto* panel = dynamic_cast<RackUnit*> (doomed[i]->getParentComponent()))
            panel->deleteWidget (doomed[i]);

    refreshWidgetSelectionPanel();

    // The rackspace script may have named a deleted widget.
    if (owner != nullptr)
    {
        KVScriptManager::CompileResult result;
        owner->getScriptOwner().compile (result, true);
    }

    markChanged();
}

void RackView::releaseWidgetsBeforeDeletion (const juce::Array<VantorWidget*>& doomed)
{
    // Nothing may keep hold of a widget that goes: the inspector shows the selection
    // without it (its pages and learn buttons let go), and MIDI learn aimed at one of
    // the widgets stops.
    refreshWidgetSelectionPanel();

    auto* listener = owner != nullptr ? MIDIControlListener::find (owner->getContext()) : nullptr;
    // The caller must already have taken the doomed widgets out of the selection, or the refresh
    // above would show them again. The cast gives the learn target's own pointer type, so that the
    // addresses can be compared.
    if (listener != nullptr && listener->isLearning())
        for (auto* w : doomed)
            if (listener->getLearnTarget() == static_cast<MIDIControlListenerCallback*> (w))
                listener->stopLearning();
}

void RackView::restackSelectedWidgets (Restack how)
{
    // Lowest in their panels first; widgets of different panels count as equal.
    auto order = selection;
    std::stable_sort (order.begin(), order.end(), [] (VantorWidget* a, VantorWidget* b)
    {
        auto* panel = dynamic_cast<RackUnit*> (a->getParentComponent());
        return panel != nullptr && panel == b->getParentComponent() && panel->getStackIndex (a) < panel->getStackIndex (b);
    });

    bool changedAny = false;

    auto move = [&changedAny] (VantorWidget* w, std::function<int (int index, int count)> place)
    {
        if (auto* panel = dynamic_cast<RackUnit*> (w->getParentComponent()))
        {
            const int index = panel->getStackIndex (w);
            // The clamp keeps a widget that is already at the end of the stack where it is; the
            // new index then equals the old one and nothing is marked changed.
            const int newIndex = juce::jlimit (0, panel->getNumWidgets() - 1, place (index, panel->getNumWidgets()));

            if (index >= 0 && newIndex != index)
            {
                panel->moveWidgetInStack (w, newIndex);
                changedAny = true;
            }
        }
    };

    switch (how)
    {
        case Restack::forward:  for (auto* w : order) move (w, [] (int i, int) { return i + 1; }); break;
        // Lowest first, so the moved widgets keep their order: from A B C D with B and C selected,
        // B goes on top, then C above it, giving A D B C.
        case Restack::toFront:  for (auto* w : order) move (w, [] (int, int n) { return n - 1; }); break;
        // Also lowest first: from A B C D, B moves under A and then C does, giving B C A D.
        case Restack::backward: for (auto* w : order) move (w, [] (int i, int) { return i - 1; }); break;
        case Restack::toBack:
            // Highest first, since each one goes to the very bottom: C and then B give B C A D,
            // where the other direction would swap them.
            for (int i = order.size(); --i >= 0;)
                move (order[i], [] (int, int) { return 0; });
            break;
    }

    if (changedAny)
        markChanged();
}

void RackView::undelete (MyWidgetPreviousStateForUndeletion& state)
{
    // The panel may have been removed since.
    if (state.panel == nullptr || ! panels.contains (state.panel.getComponent()))
        return;

    for (auto* element : state.elements)
    {
        const auto tables = RackSpace::getMidiTables (owner);
        // Restoring also enters the widget's MIDI assignments into the rackspace's tables again.
        // An element that makes no widget is skipped.
        auto w = VantorWidget::restoreFromXml (owner, *element, tables.assignments, tables.consumed);

        if (w != nullptr)
            state.panel->addWidget (std::move (w))->setEditMode (true);
    }

    state.panel->resized();
    showStatusInfo ("Undid widget deletion", true);
    markChanged();
}

void RackView::setMappedNodeOfSelectedWidgets (juce::uint32 nodeId)
{
    bool changedAny = false;

    for (auto* w : selection)
    {
        if (w->getMappedNodeId() != nodeId)
        {
            w->setMappedNode (nodeId);
            // A parameter index belongs to the node it was chosen for, so a new node starts
            // without one. Widgets already on this node keep their parameter.
            w->setMappedParameter (-1);
            changedAny = true;
        }
    }

    if (changedAny)
        markChanged();
}

//==============================================================================
// The clipboard

void RackView::sortSelectionInChildOrder()
{
    // The widgets of one panel take the places that panel's widgets hold in the
    // selection, in the panel's child order; widgets of different panels keep their
    // places against each other.
    std::map<juce::Component*, std::vector<int>> places;

    for (int i = 0; i < selection.size(); ++i)
        places[selection[i]->getParentComponent()].push_back (i);

    // If b2, a1 and b1 are selected and b1 lies below b2 in its panel, that panel holds places 0
    // and 2 and the result is b1, a1, b2. The map is ordered by address, which does not matter, as
    // each panel writes only to its own places.
    for (auto& [parent, indices] : places)
    {
        if (parent == nullptr || indices.size() < 2)
            continue;

        std::vector<VantorWidget*> widgets;

        for (auto i : indices)
            widgets.push_back (selection[i]);

        // The parent is captured by a copy of its own, because C++17 does not let a lambda capture
        // a structured binding by name.
        std::stable_sort (widgets.begin(), widgets.end(), [parent = parent] (VantorWidget* a, VantorWidget* b)
        {
            return parent->getIndexOfChildComponent (a) < parent->getIndexOfChildComponent (b);
        });

        for (size_t k = 0; k < indices.size(); ++k)
            selection.set (indices[k], widgets[k]);
    }
}

juce::String RackView::createClipboardText (juce::String& whatWasCopied)
{
    juce::XmlElement root (DocumentNames::clipboard);

    if (! selection.isEmpty())
    {
        // Pasting adds the widgets in document order, so writing them in child order keeps their
        // stacking. This reorders the selection itself, and with it the reference for aligning.
        sortSelectionInChildOrder();

        for (auto* w : selection)
            root.addChildElement (w->createXml (true).release());

        whatWasCopied = selection.size() == 1 ? juce::String ("1 widget") : juce::String (selection.size()) + " widgets";
    }
    else if (currentPanel != nullptr)
    {
        root.addChildElement (currentPanel->createXml (true).release());
        whatWasCopied = "Panel";
    }
    else
    {
        // Empty text means there is nothing to copy; copySelectionToClipboard then leaves the
        // clipboard as it was.
        return {};
    }

    return root.toString();
}

void RackView::copySelectionToClipboard (bool duplicate)
{
    juce::String what;
    const auto text = createClipboardText (what);

    if (text.isEmpty())
        return;

    juce::SystemClipboard::copyTextToClipboard (text);
    // The flag changes only this message; the caller does the pasting of a duplicate.
    showStatusMessage (what + (duplicate ? " duplicated" : " copied to clipboard"), false);
}

void RackView::pasteFromClipboard()
{
    if (editMode)
        pasteText (juce::SystemClipboard::getTextFromClipboard());
}

void RackView::pasteText (const juce::String& text)
{
    if (! editMode || text.isEmpty())
        return;

    const auto root = parseXmlText (text);

    if (root != nullptr && root->hasTagName (DocumentNames::clipboard) && owner != nullptr)
    {
        // Panels take precedence: widgets beside them at the top level of the clipboard are not
        // pasted. Widgets alone need a current panel to go into.
        if (root->getChildByName (DocumentNames::panel) != nullptr)
        {
            for (auto* element : root->getChildWithTagNameIterator (DocumentNames::panel))
            {
                auto* panel = addPanel (element->getIntAttribute ("size", 0), element->getIntAttribute ("style", 0));
                const auto tables = RackSpace::getMidiTables (owner);
                panel->restoreFromXml (*element, tables.assignments, tables.consumed);
                panel->setEditMode (true);

                if (panel->isShowing())
                    panel->grabKeyboardFocus();
            }
        }
        else if (root->getChildByName (DocumentNames::widget) != nullptr && currentPanel != nullptr)
        {
            auto& panel = *currentPanel;
            // The old selection goes first because pasteWidget adds to it, so afterwards exactly
            // the pasted widgets are selected.
            selectWidget (nullptr, true);

            for (auto* element : root->getChildWithTagNameIterator (DocumentNames::widget))
                pasteWidget (panel, *element);

            panel.repaint();

            if (panel.isShowing())
                panel.grabKeyboardFocus();
        }
    }

    markChanged();
}

void RackView::pasteWidget (RackUnit& panel, const juce::XmlElement& element)
{
    // Relies on pasteText having checked that there is an owner.
    const auto tables = RackSpace::getMidiTables (owner);
    auto made = VantorWidget::restoreFromXml (owner, element, tables.assignments, tables.consumed);

    if (made == nullptr)
        return;

    auto* w = panel.addWidget (std::move (made));

    const int mx = VantorWidget::panelMarginX, my = VantorWidget::panelMarginY;
    const int panelWidth = panel.getWidth(), panelHeight = panel.getHeight();
    const double usableWidth = panelWidth - 2 * mx, usableHeight = panelHeight - 2 * my;

    const int width = (int) (usableWidth * w->placement().getRelativeWidth()), height = (int) (usableHeight * w->placement().getRelativeHeight());
    // The relative position is that of the widget's centre, hence the half width. With, say, a
    // panel 800 wide and margins of 50, a relative x of 0.5 and width of 0.1 give 70 pixels at x =
    // 350 + 50 - 35 = 365, and 375 after the shift below.
    int x = (int) (usableWidth * w->placement().getRelativeX() + mx - width * 0.5);
    const int y = (int) (usableHeight * w->placement().getRelativeY() + my - height * 0.5);

    // Aside from the original, so that the copy is seen; to the left near the right edge.
    x += x < panelWidth - width - 10 ? 10 : -10;

    w->look().setCaptionHeightPending (true);
    w->setBounds (x, y, width, height);
    w->constrainToPanel();
    w->setVisible (true);
    w->setEditMode (true);
    // Stores the shifted place, as the values read from the element are still those of the
    // original.
    storePlacement (*w);
    // The widget is new and so not yet selected; without exclusive it joins those pasted before
    // it.
    selectWidget (w, false);
}
