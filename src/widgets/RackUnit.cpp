/*
 * Runs one panel of a rack: it owns a stack of widgets, lays them out, and turns mouse, keys, menu
 * choices, XML and palette drops into edits. Each widget keeps its place as fractions of a
 * reference area, and placeWidget turns those into pixels on every layout, so code that sets pixel
 * bounds itself has to store the fractions again afterwards. Selection, edit mode and panel order
 * belong to the RackView. In a palette drag, itemDragEnter must come first: it takes the snapshot
 * of drop targets that the later move and drop steps search.
 */
#include "widgets/RackUnit.h"

#include "base/DialogService.h"
#include "base/DocumentNames.h"
#include "base/SafeFileWriter.h"
#include "base/XmlFileReader.h"
#include "engine/RackSpace.h"
#include "ui/DefaultLookAndFeel.h"
#include "ui/MainWindowShortcuts.h"
#include "ui/MessageBoxes.h"
#include "ui/PanelFileChoosers.h"
#include "ui/WidgetPaletteSource.h"
#include "widgets/RackView.h"
#include "widgets/WidgetEditMenu.h"
#include "widgets/WidgetUndoUsingXmlState.h"

#include <cmath>

namespace
{
    constexpr double currentVersion = 4.2;

    /** Rounds half to even, as the layout does. */
    int roundEven (double v)   { return (int) std::nearbyint (v); }
}

// A style code above 11 becomes 0 unless it is customColourStyle.
RackUnit::RackUnit (RackView& owner, int size, int style)
    : rackView (owner), sizeCode (size), styleCode (style > 11 && style != customColourStyle ? 0 : style)
{
    // An opaque component promises to fill its whole area in paint, since JUCE leaves out what
    // lies behind it.
    setOpaque (true);
    setWantsKeyboardFocus (true);

    const juce::Colour red (0xff8b0000);
    // Scales a channel to about five sevenths and cuts off the fraction: 0x8b is 139, which gives
    // 99, so the label's background is a dark red at about half opacity.
    auto darker = [] (juce::uint8 c) { return (juce::uint8) (c * 0.71428573f); };
    replaceLabel.setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    replaceLabel.setJustificationType (juce::Justification::centred);
    replaceLabel.setEditable (false);
    replaceLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    replaceLabel.setColour (juce::Label::backgroundColourId,
                            juce::Colour (darker (red.getRed()), darker (red.getGreen()), darker (red.getBlue()), (juce::uint8) 0x7f));
    replaceLabel.setSize (10, 24);
    // Added hidden; itemDragMove shows it only while a drop would replace a widget.
    addChildComponent (replaceLabel);

    setSize (600, 400);
}

RackUnit::~RackUnit()
{
    // Widgets tell their rackspace when they go: last first, while the panel exists.
    while (! widgets.isEmpty())
    {
        // The array holds plain pointers, so the widget leaves it before being deleted; no entry
        // is then left pointing at freed memory, and the loop gets shorter on each pass.
        auto* w = widgets.removeAndReturn (widgets.size() - 1);
        rackView.forgetWidget (w);
        delete w;
    }
}

// Takes over ownership: from here on the panel deletes the widget, unless releaseWidget hands it
// back. The new widget goes to the end of the stack and so is drawn on top. A null widget is
// passed back as null.
VantorWidget* RackUnit::addWidget (std::unique_ptr<VantorWidget> widget)
{
    if (widget == nullptr)
        return nullptr;

    auto* w = widget.release();
    addAndMakeVisible (w);
    widgets.add (w);
    return w;
}

// Does nothing for null or for a widget of another panel. The view is told first, while the
// pointer is still valid, so that it keeps no reference to a deleted widget.
void RackUnit::deleteWidget (VantorWidget* widget)
{
    if (widget == nullptr || ! widgets.contains (widget))
        return;

    rackView.forgetWidget (widget);
    widgets.removeFirstMatchingValue (widget);
    removeChildComponent (widget);
    delete widget;
}

// Takes the widget off the panel without deleting it, so the caller must then own it. Unlike
// deleteWidget it does not tell the view to forget the widget.
void RackUnit::releaseWidget (VantorWidget* widget)
{
    if (widget == nullptr || ! widgets.contains (widget))
        return;

    widgets.removeFirstMatchingValue (widget);
    removeChildComponent (widget);
}

// The index is clamped to the stack: with three widgets, 9 means 2, the top. A widget that is not
// on this panel is ignored.
void RackUnit::moveWidgetInStack (VantorWidget* widget, int newIndex)
{
    const int from = widgets.indexOf (widget);

    if (from < 0)
        return;

    newIndex = juce::jlimit (0, widgets.size() - 1, newIndex);

    if (newIndex == from)
        return;

    widgets.move (from, newIndex);

    // The children follow the stack: what is written last is drawn on top.
    for (auto* w : widgets)
        w->toFront (false);

    // Each toFront above put a widget over the label, so a visible label has to be raised again.
    if (replaceLabel.isVisible())
        replaceLabel.toFront (false);
}

// Size codes 10 to 13 stand for 1U to 4U. The view's resized() is called directly because the new
// code has to reach the layout even when the view's own bounds stay the same.
void RackUnit::setSizeInUnits (int newSize)
{
    sizeCode = newSize;
    rackView.resized();

    if (auto* owner = rackView.getOwner())
        owner->changed();
}

//==============================================================================
juce::Rectangle<int> RackUnit::getUsableArea() const
{
    // The margin comes off on both sides, so a panel smaller than its margins gives a zero or
    // negative size; callers check for that before they divide up the area.
    return { VantorWidget::panelMarginX, VantorWidget::panelMarginY,
             getWidth() - 2 * VantorWidget::panelMarginX, getHeight() - 2 * VantorWidget::panelMarginY };
}

// Moves the rectangle and never resizes it. With a margin of 10 on a panel 600 wide, a widget at x
// 580 and 50 wide would end at 630, so it is moved to 540.
juce::Rectangle<int> RackUnit::clampToUsableArea (juce::Rectangle<int> r) const
{
    const int mx = VantorWidget::panelMarginX, my = VantorWidget::panelMarginY;

    if (r.getX() < mx)
        r.setX (mx);
    else if (getWidth() - mx < r.getRight())
        r.setX (getWidth() - mx - r.getWidth());

    if (r.getY() < my)
        r.setY (my);
    else if (getHeight() - my < r.getBottom())
        r.setY (getHeight() - my - r.getHeight());

    return r;
}

// The relative position is that of the widget's centre, hence the half width and half height taken
// off. With a reference starting at 100 and 400 wide, a relative x of 0.5 and a relative width of
// 0.25 give a width of 100 and an x of 100 + 200 - 50 = 250.
void RackUnit::placeWidget (VantorWidget& w, juce::Rectangle<double> reference)
{
    const double width = reference.getWidth() * w.placement().getRelativeWidth(), height = reference.getHeight() * w.placement().getRelativeHeight();
    const double x = reference.getX() + reference.getWidth() * w.placement().getRelativeX() - width / 2.0;
    const double y = reference.getY() + reference.getHeight() * w.placement().getRelativeY() - height / 2.0;

    const auto bounds = clampToUsableArea ({ roundEven (x), roundEven (y), roundEven (width), roundEven (height) });
    // Set before setBounds, because a change of size calls the widget's resized() at once, and the
    // flag has to be up by then.
    w.look().setCaptionHeightPending (true);
    w.setBounds (bounds);
}

void RackUnit::resized()
{
    const auto usable = getUsableArea().toDouble();

    // Without any usable area the widgets keep their last bounds instead of collapsing; their
    // fractions are untouched, so the next real size places them correctly.
    if (usable.getWidth() <= 0.0 || usable.getHeight() <= 0.0)
        return;

    for (int i = 0; i < getNumWidgets(); ++i)
        placeWidget (*getWidget (i), usable);
}

void RackUnit::paint (juce::Graphics& g)
{
    RackUnitLook look;
    look.width = getWidth();
    look.height = getHeight();
    look.style = styleCode;
    look.customColour = juce::Colour (colour);
    look.isGlobal = rackView.getOwner() != nullptr && rackView.getOwner()->isGlobalRackspace();

    // Under any other look and feel the panel is a flat fill of its colour.
    if (auto* lf = dynamic_cast<VantorLookAndFeel*> (&getLookAndFeel()))
        lf->drawRackUnit (g, look);
    else
        g.fillAll (juce::Colour (colour));
}

void RackUnit::mouseDown (const juce::MouseEvent& e)
{
    // The scroll position and the rail test are recorded before the edit mode check, because
    // dragging the rail scrolls the rack outside edit mode too.
    auto* viewport = findParentComponentOfClass<juce::Viewport>();
    viewStartY = viewport != nullptr ? viewport->getViewPositionY() : 0;
    dragOnRail = isOnRail (e.getMouseDownPosition());

    if (! rackView.editMode)
        return;

    // Clears the selection, so that a rubber band started by this press begins with nothing
    // selected.
    rackView.selectWidget (nullptr, true);
    rackView.setCurrentPanel (this);

    // JUCE expects a component to be on screen when it takes the focus; keyPressed needs that
    // focus to receive the shortcuts.
    if (isShowing())
        grabKeyboardFocus();

    refreshWidgetSelectionPanel();

    if (e.mods.isPopupMenu())
        showPanelMenu();
}

void RackUnit::mouseMove (const juce::MouseEvent& e)
{
    auto* viewport = findParentComponentOfClass<juce::Viewport>();
    bool canScroll = false;

    if (viewport != nullptr)
    {
        // The view's area as the viewport sees it. A view 900 high, scrolled by 100 in a viewport
        // 600 high, spans -100 to 800 and sticks out at both ends, so there is something to
        // scroll.
        const auto inViewport = viewport->getLocalArea (&rackView, rackView.getLocalBounds());
        canScroll = inViewport.getY() < 0 || inViewport.getBottom() > viewport->getHeight();
    }

    setMouseCursor (canScroll && isOnRail (e.getPosition()) ? juce::MouseCursor::DraggingHandCursor
                                                            : juce::MouseCursor::NormalCursor);
}

void RackUnit::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    // Measured from the press and not from the last event, so the scroll position is always worked
    // out from viewStartY: starting at 200, a drag 30 down gives 170, and no rounding error adds
    // up.
    const int dy = (int) std::nearbyint (e.position.y - e.mouseDownPosition.y);

    if (dragOnRail && dy != 0)
    {
        if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
            viewport->setViewPosition (0, viewStartY - dy);

        return;
    }

    // A rail drag that is back at its starting height has dy 0 and gets past the scroll branch;
    // the second rail test keeps it from opening a rubber band.
    if (! rackView.editMode || dragOnRail)
        return;

    const auto down = e.getMouseDownPosition(), now = e.getPosition();
    // Taking the smaller corner and absolute sizes lets the band grow in any direction: from (50,
    // 40) to (20, 10) it is at (20, 10), 30 by 30.
    rubberBand = { juce::jmin (down.x, now.x), juce::jmin (down.y, now.y), std::abs (now.x - down.x), std::abs (now.y - down.y) };
    rubberBandShown = true;

    for (auto* w : widgets)
    {
        // A band without width or height touches nothing, so shrinking it to a line deselects what
        // it had caught. selectWidget with false toggles, which is why it is called only when
        // touch and selection disagree.
        const bool touches = ! rubberBand.isEmpty() && ! w->getBounds().isEmpty() && rubberBand.intersects (w->getBounds());

        if (touches && ! w->placement().isSelected())
            rackView.selectWidget (w, false);
        else if (! touches && w->placement().isSelected())
            rackView.selectWidget (w, false);   // a selected widget is taken out again
    }

    repaint();
}

void RackUnit::mouseUp (const juce::MouseEvent&)
{
    // Only the flag is cleared; the old rectangle stays but is no longer drawn, and the selection
    // made by the drag remains.
    rubberBandShown = false;
    repaint();

    if (rackView.editMode && isShowing())
        grabKeyboardFocus();
}

// Drawn here and not in paint, because the widgets would cover it there.
void RackUnit::paintOverChildren (juce::Graphics& g)
{
    if (! rubberBandShown || rubberBand.isEmpty())
        return;

    g.setColour (juce::Colours::white.withAlpha (0.15f));
    g.fillRect (rubberBand);
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.drawRect (rubberBand, 1);
}

// Tries the group shortcuts first, which need at least two selected widgets, then deletion, then
// the arrow keys. Returning true consumes the key; false lets JUCE offer it to the parent
// components.
bool RackUnit::keyPressed (const juce::KeyPress& key)
{
    if (! rackView.editMode)
        return false;

    const auto mods = key.getModifiers();

    if (rackView.getNumSelectedWidgets() >= 2)
    {
        // With two or more widgets selected, Alt with a letter puts them in the link group of that
        // letter, and Alt with any other key takes them out. Every Alt key ends here, so Alt with
        // an arrow does not move such a selection.
        if (mods.isAltDown())
        {
            const int code = key.getKeyCode();
            const bool letter = code >= 'A' && code <= 'Z';
            rackView.forEachSelectedWidget ([&] (VantorWidget* w)
            {
                if (letter)
                    w->valueState().setLinkGroup (juce::String::charToString ((juce::juce_wchar) code));
                else
                    w->valueState().leaveLinkGroup();
                return false;
            });

            if (auto* owner = rackView.getOwner())
                owner->changed();

            refreshWidgetSelectionPanel();
            return true;
        }

        // The text character, unlike the key code, tells 'f' from 'F', so Shift picks the other
        // axis. A character not listed falls through to deletion and the arrow keys.
        switch (key.getTextCharacter())
        {
            case '=': rackView.makeSelectedSameSize(); return true;
            case '+': rackView.scaleSelectedWidgets (1, 1, 1.05, 1.05); return true;
            case '-': rackView.scaleSelectedWidgets (1, 1, 0.95, 0.95); return true;
            case 'f': rackView.scaleSelectedWidgets (1.05, 1, 1, 1); return true;
            case 'c': rackView.scaleSelectedWidgets (0.95, 1, 1, 1); return true;
            case 'F': rackView.scaleSelectedWidgets (1, 1.05, 1, 1); return true;
            case 'C': rackView.scaleSelectedWidgets (1, 0.95, 1, 1); return true;
            case 'd': rackView.distributeSelectedHorizontally(); return true;
            case 'D': rackView.distributeSelectedVertically(); return true;
            case 't': rackView.alignSelectedTop(); return true;
            case 'b': rackView.alignSelectedBottom(); return true;
            case 'l': rackView.alignSelectedLeft(); return true;
            case 'r': rackView.alignSelectedRight(); return true;
            default: break;
        }
    }

    const bool plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();

    // Deletes only without modifiers. With Shift the key reaches the last return below and is
    // consumed without effect; with Ctrl alone it is passed on.
    if (plain && (key.isKeyCode (juce::KeyPress::deleteKey) || key.isKeyCode (juce::KeyPress::backspaceKey)))
    {
        rackView.deleteSelectedWidgets();
        return true;
    }

    // Arrow keys move by one pixel, or by ten with Shift; y grows downwards, so up is negative.
    const int step = mods.isShiftDown() ? 10 : 1;
    juce::Point<int> delta;

    if (key.isKeyCode (juce::KeyPress::upKey))          delta = { 0, -step };
    else if (key.isKeyCode (juce::KeyPress::downKey))   delta = { 0, step };
    else if (key.isKeyCode (juce::KeyPress::leftKey))   delta = { -step, 0 };
    else if (key.isKeyCode (juce::KeyPress::rightKey))  delta = { step, 0 };
    else
        return mods.isShiftDown();

    // Only a key that moves records the geometry: a step for every other key would fill
    // the undo history with steps that put nothing back.
    if (rackView.getNumSelectedWidgets() > 0)
    {
        // Has to come before the move, since the undo step must hold the bounds as they were.
        rackView.prepareForWidgetBoundsChange();
        rackView.moveSelectedWidgets (delta, true);
    }

    // An arrow key is consumed even with nothing selected, so it does not reach the parents.
    return true;
}

//==============================================================================
// The panel menu

void RackUnit::showPanelMenu()
{
    // The menu is shown asynchronously. Entries with a lambda do their own work; those with a
    // result number go to handlePanelMenuResult.
    juce::PopupMenu menu;
    WidgetEditMenu::addClipboardEntries (menu, rackView);
    menu.addSeparator();

    // The panel can be deleted while the menu or a file chooser is open; the pointer then turns
    // null and the callbacks do nothing.
    juce::Component::SafePointer<RackUnit> self (this);
    menu.addItem ("Unlock all widgets", [self]
    {
        if (self == nullptr)
            return;

        for (auto* w : self->widgets)
            w->setIgnoresMouse (false);

        if (auto* owner = self->rackView.getOwner())
            owner->changed();
    });

    menu.addSeparator();
    menu.addItem (removePanelResult, "Remove this panel...");

    juce::PopupMenu addMenu;
    // The size code is added to the base number, so the handler gets it back by subtraction:
    // newPanelResult + 12 yields 12, a 3U panel.
    addMenu.addItem (newPanelResult + 10, "New 1U panel");
    addMenu.addItem (newPanelResult + 11, "New 2U panel");
    addMenu.addItem (newPanelResult + 12, "New 3U panel");
    addMenu.addItem (newPanelResult + 13, "New 4U panel");
    addMenu.addSeparator();
    addMenu.addItem ("Load panel...", [self]
    {
        if (self == nullptr)
            return;

        // Loading needs only the view, so the chooser holds on to that and still works if this
        // panel is removed in the meantime.
        juce::Component::SafePointer<RackView> view (&self->rackView);
        loadPanelFileWithChooser ("Load panel", [view] (const juce::File& file)
        {
            return view != nullptr ? view->getAddPanelControl().loadPanelFile (file) : juce::Result::fail ("Not a valid KV Panel file");
        });
    });
    menu.addSubMenu ("Add new panel", addMenu);
    menu.addSeparator();

    menu.addItem ("Save panel...", [self]
    {
        // Tested here and again in the chooser's callback, because the panel may go while the user
        // is picking a file.
        if (self != nullptr)
            savePanelFileWithChooser ("Save as panel template", [self] (const juce::File& file)
            {
                if (self != nullptr)
                    self->savePanelToFile (file);
            });
    });

    menu.addSeparator();
    // A negative index disables both moves; otherwise the first panel cannot go up and the last
    // cannot go down.
    const int index = rackView.getPanelIndex (this);
    menu.addItem (moveUpResult, "Move UP", index > 0);
    menu.addItem (moveDownResult, "Move DOWN", index >= 0 && index < rackView.getNumPanels() - 1);
    menu.addSeparator();

    // Code 10 is labelled 1U and takes the first convert number; the panel's present size is
    // greyed out.
    for (int size = 10; size <= 13; ++size)
        menu.addItem (convertTo1UResult + size - 10, "Convert to " + juce::String (size - 9) + "U panel", size != sizeCode);

    // The panel holds its view by reference, so both must still exist when the result arrives.
    juce::Component::SafePointer<RackView> view (&rackView);
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(), [self, view] (int result)
    {
        if (self != nullptr && view != nullptr)
            self->handlePanelMenuResult (result);
    });
}

// A dismissed menu reports 0, which is no item's number, so nothing happens.
void RackUnit::handlePanelMenuResult (int result)
{
    auto& view = rackView;

    if (result == removePanelResult)
    {
        // The answer is the index of the button, so 0 is "Yes". The removal deletes this object:
        // no member may be touched after it, and the function ends right there.
        const int answer = DialogService::show ({ DialogService::Icon::question, "Remove this panel?",
                                                  "Are you sure you want to remove this panel?", { "Yes", "No" } });
        if (answer == 0)
            view.removePanel (this);   // deletes this panel
    }
    else if (result == moveUpResult || result == moveDownResult)
    {
        view.movePanel (this, result == moveUpResult ? -1 : 1);
    }
    else if (result >= convertTo1UResult && result <= convertTo1UResult + 3)
    {
        // The reverse of the menu's numbering: convertTo1UResult + 2 gives 12, a 3U panel.
        convertToSize (10 + result - convertTo1UResult);
    }
    else if (result >= newPanelResult + 10 && result <= newPanelResult + 13)
    {
        view.addPanel (result - newPanelResult, 0);
    }
}

bool RackUnit::convertToSize (int newSize)
{
    // Returns false when the size stays as it is or the user cancels. Only shrinking asks, since
    // growing leaves room for the widgets.
    if (newSize == sizeCode)
        return false;

    if (newSize < sizeCode)
    {
        const int answer = DialogService::show ({ DialogService::Icon::question, "Panel resize",
                                                  "Reducing the panel height will reposition and shrink your widgets.",
                                                  { "OK", "Cancel" } });
        if (answer != 0)
            return false;
    }

    // The new code must be in place before the content height is computed, so that the view's
    // total height counts this panel at its new size.
    setSizeInUnits (newSize);
    rackView.setSize (rackView.getWidth(), rackView.computeContentHeight (true));
    return true;
}

void RackUnit::savePanelToFile (const juce::File& file)
{
    // A panel template that was not written must not look saved.
    if (const auto result = saveDocument (file); result.failed())
        showWarningBox ("Save panel", result.getErrorMessage() + ": " + file.getFullPathName(), false);
}

// JUCE reports a visibility change only to the component whose own flag changed, so it is passed
// on to the widgets by hand.
void RackUnit::visibilityChanged()
{
    for (int i = 0; i < getNumWidgets(); ++i)
        getWidget (i)->visibilityChanged();
}

void RackUnit::setEditMode (bool editing)
{
    for (int i = 0; i < getNumWidgets(); ++i)
        getWidget (i)->setEditMode (editing);

    if (editing && isShowing())
        grabKeyboardFocus();
}

//==============================================================================
std::unique_ptr<juce::XmlElement> RackUnit::createXml (bool forCopy) const
{
    auto e = std::make_unique<juce::XmlElement> (DocumentNames::panel);
    e->setAttribute ("size", sizeCode);
    e->setAttribute ("style", styleCode);
    // Written as eight hex digits with alpha first, such as "ff8b0000"; going through 64 bits
    // keeps a set alpha bit from being taken for a sign.
    e->setAttribute ("color", juce::String::toHexString ((juce::int64) colour));
    // Restoring reads this number to choose the reference area: from 4.0 on, the fractions refer
    // to the area inside the margins.
    e->setAttribute ("ver", "4.2");

    // The parent element takes ownership of each child, hence the release().
    for (int i = 0; i < getNumWidgets(); ++i)
        e->addChildElement (getWidget (i)->createXml (forCopy).release());

    return e;
}

// Adds the stored widgets to those already on the panel and clears nothing first. Without a
// "color" attribute the present colour stays.
void RackUnit::restoreFromXml (const juce::XmlElement& element, MidiAssignmentTable* assignments,
                               ConsumedEventTable* consumedEvents)
{
    if (element.hasAttribute ("color"))
        colour = (juce::uint32) element.getStringAttribute ("color").getHexValue32();

    // A missing "ver" reads as 0 and so counts as the older geometry.
    const double version = element.getStringAttribute ("ver").getDoubleValue();

    // Before version 4 the geometry was relative to the whole panel.
    const auto reference = version < 4.0 ? getLocalBounds().toDouble() : getUsableArea().toDouble();

    for (auto* child : element.getChildWithTagNameIterator (DocumentNames::widget))
    {
        auto widget = VantorWidget::restoreFromXml (rackView.getOwner(), *child, assignments, consumedEvents);

        if (widget == nullptr)
            continue;

        auto* w = addWidget (std::move (widget));
        w->setEditMode (rackView.editMode);

        if (reference.getWidth() > 0.0 && reference.getHeight() > 0.0)
        {
            placeWidget (*w, reference);

            // Old fractions are turned into pixels once and stored again against the usable area;
            // otherwise the next layout would shift the widget. On a panel 600 wide with a margin
            // of 10, an x of 0.25 is 150 in the old sense but 10 + 145 = 155 in the new one.
            if (version < 4.0)
            {
                w->placement().setLastPosition (w->getPosition());
                w->placement().storeRelativePosition();
                w->placement().storeRelativeSize();
            }
        }
    }

    // A separate pass, so the whole panel exists before any value is set; widgets that ignore
    // variations get their own current value set again.
    for (int i = 0; i < getNumWidgets(); ++i)
        if (auto* w = getWidget (i); w->ignoresVariations)
            w->setWidgetValue (w->currentValue(), true);
}

// Text that does not parse gives a null root, which loadFromXml turns into a failure.
juce::Result RackUnit::loadFromXmlText (const juce::String& text)
{
    const auto root = parseXmlText (text);
    return loadFromXml (root.get());
}

// The tag is checked before anything changes, so a wrong document leaves the panel as it was.
juce::Result RackUnit::loadFromXml (const juce::XmlElement* root)
{
    if (root == nullptr || ! root->hasTagName (DocumentNames::panel))
        return juce::Result::fail ("Not a valid KV Panel file");

    // The size comes first because it lays the rack out again, and restoreFromXml takes the
    // panel's bounds as the reference for placing the widgets.
    setSizeInUnits (root->getStringAttribute ("size").getIntValue());
    styleCode = root->getStringAttribute ("style").getIntValue();
    repaint();

    auto* owner = rackView.getOwner();
    const auto tables = RackSpace::getMidiTables (owner);
    restoreFromXml (*root, tables.assignments, tables.consumed);
    return juce::Result::ok();
}

juce::Result RackUnit::loadDocument (const juce::File& file)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("Not a valid KV Panel file");

    // Only a regular file of sensible size is opened (a pipe would never end).
    juce::String problem;
    const auto root = parseXmlFile (file, XmlReadLimits::maxDocumentBytes, &problem);

    if (root == nullptr)
        return juce::Result::fail ("Not a valid KV Panel file: " + problem);

    return loadFromXml (root.get());
}

// Gives a general message only; savePanelToFile adds the path before showing it.
juce::Result RackUnit::saveDocument (const juce::File& file) const
{
    const auto text = createXml (true)->toString();

    if (SafeFileWriter::write (file, text).wasOk())
        return juce::Result::ok();

    return juce::Result::fail ("Couldn't write to the file");
}

//==============================================================================
// Drops from the widget palette

namespace
{
    const WidgetPaletteSource* paletteOf (const juce::DragAndDropTarget::SourceDetails& details)
    {
        // Null when the drag comes from another kind of component, or when the source has been
        // deleted during the drag.
        return dynamic_cast<const WidgetPaletteSource*> (details.sourceComponent.get());
    }
}

// The comparison is strict: with a margin of 10, x = 10 is still outside and 11 is inside.
bool RackUnit::isInsideUsableArea (juce::Point<int> p) const
{
    const int mx = VantorWidget::panelMarginX, my = VantorWidget::panelMarginY;
    return mx < p.x && p.x < getWidth() - mx && my < p.y && p.y < getHeight() - my;
}

bool RackUnit::isInterestedInDragSource (const SourceDetails& details)
{
    return paletteOf (details) != nullptr;
}

void RackUnit::itemDragEnter (const SourceDetails&)
{
    dragHovering = true;
    replaceLabel.setVisible (false);
    dropTargets.clear();

    for (auto* w : widgets)
    {
        // Only the middle of a widget counts as a target, so a drop near its edge adds a new
        // widget. A widget at x 40 and 100 wide gives a zone from 65, 50 wide.
        const auto b = w->getBounds();
        dropTargets.emplace_back (w, juce::Rectangle<int> (b.getX() + b.getWidth() / 4, b.getY() + b.getHeight() / 4,
                                                           juce::jmax (0, b.getWidth() - 2 * (b.getWidth() / 4)),
                                                           juce::jmax (0, b.getHeight() - 2 * (b.getHeight() / 4))));
    }

    repaint();
}

// Finds the widget that a drop would restyle: one of the same kind but with another style, with
// the point in its inner zone. Several widgets dropped at once never replace one.
VantorWidget* RackUnit::findReplaceTarget (const WidgetStyle& style, int count, juce::Point<int> at) const
{
    if (count >= 2)
        return nullptr;

    // The snapshot may be older than the last deletion, so the pointer is looked up in the stack
    // before it is followed; the order of these tests matters.
    for (auto& [w, inner] : dropTargets)
        if (widgets.contains (w) && inner.contains (at) && w->getType() == style.widgetKind && w->getStyle() != style.styleIndex)
            return w;

    return nullptr;
}

void RackUnit::itemDragMove (const SourceDetails& details)
{
    const auto* palette = paletteOf (details);
    const auto* style = palette != nullptr ? palette->getSelectedStyle() : nullptr;
    auto* target = style != nullptr ? findReplaceTarget (*style, palette->getDropCount(), details.localPosition.toInt()) : nullptr;

    if (target != nullptr)
    {
        replaceLabel.setBounds (target->getBounds());
        replaceLabel.setVisible (true);
        replaceLabel.toFront (false);
    }
    else
    {
        replaceLabel.setVisible (false);
    }

    // Move events come in quick succession, so the panel is repainted only when the pointer
    // crosses the border of the usable area.
    if (const bool inside = isInsideUsableArea (details.localPosition.toInt()); inside != dragHovering)
    {
        dragHovering = inside;
        repaint();
    }
}

void RackUnit::itemDragExit (const SourceDetails&)
{
    replaceLabel.setVisible (false);
    dragHovering = false;
    repaint();
}

void RackUnit::itemDropped (const SourceDetails& details)
{
    const auto* palette = paletteOf (details);

    if (palette != nullptr)
        if (const auto* style = palette->getSelectedStyle())
            dropStyle (*style, palette->getDropCount(), palette->isDropVertical(), details.localPosition.toInt());

    // JUCE ends a drag with either a drop or an exit, so the drop has to clear the hover state
    // itself.
    replaceLabel.setVisible (false);
    dragHovering = false;
    repaint();
}

// Either restyles the widget under the pointer or adds new ones in a row or column; a count below
// one is treated as one.
void RackUnit::dropStyle (const WidgetStyle& style, int count, bool vertically, juce::Point<int> at)
{
    replaceLabel.setVisible (false);
    count = juce::jmax (1, count);

    if (count == 1)
    {
        if (auto* target = findReplaceTarget (style, count, at))
        {
            // Recorded before the style changes, so that undo has the old one to restore.
            if (target->getStyle() != style.styleIndex)
                WidgetUndoUsingXmlState::record (*target, WidgetUndoUsingXmlState::restoreStyle);

            target->setWidgetStyle (style.styleIndex);
            target->resized();
            target->repaint();
            rackView.selectWidget (nullptr, true);   // it alone, even when it was selected
            rackView.selectWidget (target, true);

            if (isShowing())
                grabKeyboardFocus();

            // A new style is an edit like any other: the gig must ask to be saved.
            if (auto* owner = rackView.getOwner())
                owner->changed();

            return;
        }
    }

    // Tested only after the replacement, so it limits new widgets alone.
    if (! isInsideUsableArea (at))
        return;

    auto* owner = rackView.getOwner();
    std::vector<std::unique_ptr<VantorWidget>> made;

    // Nine drawbars make an organ's set of nine, coloured as the footages are. The palette
    // names each drawbar by its colour; "Organ Drawbars" is their group.
    const bool drawbar = style.category == "Organ Drawbars" || style.name == "Organ Drawbars";

    if (count == 9 && drawbar && style.styleIndex >= 10 && style.styleIndex <= 12)
    {
        for (int drawbarStyle : { 11, 11, 12, 12, 10, 12, 10, 10, 12 })
            made.push_back (VantorWidget::createWidget (owner, VantorWidget::knob, drawbarStyle, true));
    }
    else
    {
        for (int i = 0; i < count; ++i)
            made.push_back (VantorWidget::createWidget (owner, style.widgetKind, style.styleIndex, true));
    }

    // Scales new widgets to the panel's width: at twice the reference width, a widget 40 wide
    // becomes 80.
    const double k = getWidth() / referenceWidth;
    int offset = 0, i = 0;

    for (auto& widget : made)
    {
        if (widget == nullptr)
            continue;

        auto* w = widget.get();
        w->setEditMode (true);
        const int width = w->getWidth(), height = w->getHeight();
        int x = at.x - width / 2, y = at.y - height / 2;
        const int newWidth = juce::roundToInt (width * k), newHeight = juce::roundToInt (height * k);

        if (vertically)
            y += offset;
        else
            x += offset;

        w->setBounds (x, y, newWidth, newHeight);
        addWidget (std::move (widget));
        // The widget needs its parent before it can be constrained, and the fractions are stored
        // after that, so they describe the corrected bounds and the next layout leaves it in
        // place.
        w->constrainToPanel();
        w->placement().storeRelativeSize();
        w->placement().storeRelativePosition();
        w->look().setCaptionHeightPending (true);
        w->resized();
        // The first widget replaces the old selection and the rest join it. The counter skips
        // failed creations, so the first one actually made does this.
        rackView.selectWidget (w, i == 0);

        if (isShowing())
            grabKeyboardFocus();

        // Leaves a gap of two pixels: after a widget 50 wide the next starts 52 further on.
        offset += (vertically ? newHeight : newWidth) + 2;
        ++i;
    }

    if (owner != nullptr)
        owner->changed();
}
