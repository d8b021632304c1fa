/*
 * Shows a grid of icon buttons that arrange the selected widgets, next to a legend of shortcut
 * keys. The position of a button in its array equals its Operation value, and this ties together
 * the button table, the icons, the enabling and the click handling. setSelection() stores weak
 * pointers and enables the buttons; a click goes through buttonClicked() to perform(), which first
 * drops widgets deleted since. Aligning, distributing and equal sizing are passed on to the view,
 * while centring and caption sizing change the widgets here and then report the change to the
 * view's owner.
 */
#include "mainwindow/panes/MultiWidgetPropertiesPanel.h"

#include "engine/RackSpace.h"
#include "ui/VantorLookAndFeel.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

#include <typeinfo>

namespace
{
// The component name and top left corner of one button; the size is the same 24 x 24 for the whole
// grid and is set in the constructor.
struct ButtonSpec
{
    const char* name;
    int x, y;
};

// In the order of MultiWidgetPropertiesPanel::Operation.
const ButtonSpec buttonSpecs[] = {
    { "btnAlignTop", 194, 48 },
    { "btnAlignLeft", 234, 48 },
    { "btnAlignBottom", 194, 80 },
    { "btnAlignRight", 234, 80 },
    { "btnAlignCenterH", 194, 112 },
    { "btnAlignCenterV", 234, 112 },
    { "btnDistributeHorizontal", 194, 144 },
    { "btnDistributeVertical", 234, 144 },
    { "btnSamesize", 194, 184 },
    { "btnMakeLabelsSame", 234, 184 },
};

const juce::Colour iconColour (0xffd8dde3);
const juce::Colour iconGuideColour (0xff5fa8e8);

/** The 32 x 32 icon of an operation: the widgets as blocks, and the line or the
    spacing they are brought to in the guide colour. */
juce::Image makeIcon (MultiWidgetPropertiesPanel::Operation op)
{
    using Op = MultiWidgetPropertiesPanel;
    // Cleared to transparent, so the panel's background shows between the shapes.
    juce::Image image (juce::Image::ARGB, 32, 32, true);
    juce::Graphics g (image);

    // Block and guide each set their own colour, so the cases below can draw them in any order.
    auto block = [&g] (float x, float y, float w, float h)
    {
        g.setColour (iconColour);
        g.fillRoundedRectangle (x, y, w, h, 1.5f);
    };
    auto guide = [&g] (float x1, float y1, float x2, float y2)
    {
        g.setColour (iconGuideColour);
        g.drawLine (x1, y1, x2, y2, 2.0f);
    };

    switch (op)
    {
        case Op::alignTop:      guide (2, 4, 30, 4);   block (6, 6, 8, 20);  block (18, 6, 8, 12); break;
        // Both blocks end at y 26 (6 + 20 and 14 + 12), just above the guide at 28.
        case Op::alignBottom:   guide (2, 28, 30, 28); block (6, 6, 8, 20);  block (18, 14, 8, 12); break;
        case Op::alignLeft:     guide (4, 2, 4, 30);   block (6, 6, 20, 8);  block (6, 18, 12, 8); break;
        case Op::alignRight:    guide (28, 2, 28, 30); block (6, 6, 20, 8);  block (14, 18, 12, 8); break;
        case Op::centreHorizontally:
            // The blocks span y 5 to 27 and 10 to 22, so both have their middle at 16, where the
            // guide runs. It is drawn last to lie over them.
            block (5, 5, 9, 22); block (18, 10, 9, 12); guide (2, 16, 30, 16); break;
        case Op::centreVertically:
            block (5, 5, 22, 9); block (10, 18, 12, 9); guide (16, 2, 16, 30); break;
        case Op::distributeHorizontally:
            // The blocks are 6 wide and start at x 3, 13 and 23. Their centres at 6, 16 and 26 are
            // evenly spaced, and the guide runs from the first to the last with a tick at the
            // middle one.
            block (3, 9, 6, 14); block (13, 9, 6, 14); block (23, 9, 6, 14);
            guide (6, 27, 26, 27); guide (16, 25, 16, 29); break;
        case Op::distributeVertically:
            block (9, 3, 14, 6); block (9, 13, 14, 6); block (9, 23, 14, 6);
            guide (27, 6, 27, 26); guide (25, 16, 29, 16); break;
        case Op::sameSize:
            block (4, 8, 10, 16); block (18, 8, 10, 16);
            guide (15, 13, 17, 13); guide (15, 19, 17, 19); break;
        case Op::captionsSameSize:
            g.setColour (iconColour);
            g.drawRect (4, 8, 11, 20, 1);
            g.drawRect (17, 4, 11, 24, 1);
            g.setColour (iconGuideColour);
            g.fillRect (4, 8, 11, 5);
            g.fillRect (17, 4, 11, 5);
            break;
        case Op::numOperations: break;
    }

    return image;
}
} // namespace

MultiWidgetPropertiesPanel::MultiWidgetPropertiesPanel()
{
    setName ("Multi Widget Properties");

    title.setFont (juce::Font (15.0f, juce::Font::plain));
    title.setJustificationType (juce::Justification::centredLeft);
    title.setEditable (false, false, false);
    addAndMakeVisible (title);

    const auto right = juce::Justification::centredRight, left = juce::Justification::centredLeft;
    addLabel ("Align top (t)", { 8, 48, 176, 24 }, right);
    addLabel ("Align left (l)", { 270, 48, 170, 24 }, left);
    addLabel ("Align bottom (b)", { 8, 80, 176, 24 }, right);
    addLabel ("Align right (r)", { 270, 80, 170, 24 }, left);
    addLabel ("Center horizontally", { 8, 112, 176, 24 }, right);
    addLabel ("Center vertically", { 270, 112, 170, 24 }, left);
    addLabel ("Distribute horizontally (d)", { 8, 144, 176, 24 }, right);
    addLabel ("Distribute vertically (D)", { 270, 144, 170, 24 }, left);
    addLabel ("Make same size (=)", { 8, 184, 176, 24 }, right);
    addLabel ("Make captions same size", { 270, 184, 170, 24 }, left);

    addLabel ("Additional Keyboard shortcuts", { 472, 0, 200, 24 }, juce::Justification::centred);
    // addLabel() gives its labels one common name, so this one is renamed right after it was
    // added, while it is still the last.
    labels.getLast()->setName ("lblProperties");
    // This text and the next form two columns matched line by line. Both have eight lines with the
    // fourth empty, and share top and height; a line added to one needs its partner in the other.
    addLabel ("Bigger\nSmaller\nSame\n\nH Closer\nV Closer\nH Further\nV Further", { 500, 66, 82, 122 },
              juce::Justification::topRight);
    addLabel ("(+) \n(-)\n(=)\n\n(c)\n(C) \n(f)\n(F)", { 588, 66, 48, 122 }, juce::Justification::topLeft);

    // Adding in enum order makes the array index equal to the operation, which getButton(),
    // setSelection() and buttonClicked() rely on.
    for (int op = 0; op < numOperations; ++op)
    {
        auto* b = buttons.add (new juce::ImageButton (buttonSpecs[op].name));
        b->setButtonText ("new button");
        // The empty images for mouse-over and pressed fall back to the normal icon, so hovering
        // differs just by the blue overlay. The 32 pixel icon is scaled to the button's 24.
        b->setImages (false, true, true,
                      makeIcon ((Operation) op), 1.0f, juce::Colour(),
                      {}, 1.0f, juce::Colour (0x81235B99),
                      {}, 1.0f, juce::Colour());
        b->setBounds (buttonSpecs[op].x, buttonSpecs[op].y, 24, 24);
        b->addListener (this);
        addAndMakeVisible (b);
    }

    // Has to come after the loop above, since it indexes the buttons. With no selection it
    // disables those whose state depends on the number of widgets.
    setSelection (nullptr, nullptr);
    setSize (600, 400);
}

MultiWidgetPropertiesPanel::~MultiWidgetPropertiesPanel()
{
    for (auto* b : buttons)
        b->removeListener (this);
}

void MultiWidgetPropertiesPanel::addLabel (const juce::String& text, juce::Rectangle<int> bounds, juce::Justification justification)
{
    auto* label = labels.add (new juce::Label ("new label", text));
    label->setFont (juce::Font (15.0f, juce::Font::plain));
    label->setJustificationType (justification);
    label->setEditable (false, false, false);
    label->setBounds (bounds);
    addAndMakeVisible (label);
}

// Copies the pointers into weak ones, so the caller's array need not outlive the call. The
// centring and caption buttons are not touched here; perform() does nothing to the widgets for
// them when fewer than two are left.
void MultiWidgetPropertiesPanel::setSelection (RackView* newView, const juce::Array<VantorWidget*>* selectedWidgets)
{
    view = newView;
    selection.clearQuick();

    if (selectedWidgets != nullptr)
        for (auto* w : *selectedWidgets)
            selection.add (w);

    const int n = selection.size();
    bool allOneKind = n > 1;

    // Compares the exact run-time class of each widget with that of the first, so a derived class
    // counts as another kind. With none or one selected, the flag starts false and the loop does
    // not run.
    for (int i = 1; i < n && allOneKind; ++i)
        allOneKind = selection[i] != nullptr && selection[0] != nullptr
                     && typeid (*selection[i].getComponent()) == typeid (*selection[0].getComponent());

    for (auto op : { alignTop, alignBottom, alignLeft, alignRight })
        buttons[op]->setEnabled (n > 1);

    buttons[sameSize]->setEnabled (allOneKind);
    buttons[distributeHorizontally]->setEnabled (n > 2);
    buttons[distributeVertically]->setEnabled (n > 2);
}

// Keeps the order of the selection. If the first widget has been deleted, the next one still alive
// becomes the reference for centring and captions.
juce::Array<VantorWidget*> MultiWidgetPropertiesPanel::liveSelection() const
{
    juce::Array<VantorWidget*> live;

    for (auto& w : selection)
        if (w != nullptr)
            live.add (w.getComponent());

    return live;
}

void MultiWidgetPropertiesPanel::centreOnLine (const juce::Array<VantorWidget*>& widgets, bool horizontalLine)
{
    if (widgets.size() < 2)
        return;

    const auto* first = widgets.getFirst();
    // The first widget stays where it is and gives the line. For example, at y 20 with height 50
    // the line is at 45, and a widget of height 20 moves to y 35. Halves of odd sizes are rounded
    // down.
    const int c = horizontalLine ? first->getY() + first->getHeight() / 2 : first->getX() + first->getWidth() / 2;

    for (int i = 1; i < widgets.size(); ++i)
    {
        auto* w = widgets[i];

        if (horizontalLine)
            w->setTopLeftPosition (w->getX(), c - w->getHeight() / 2);
        else
            w->setTopLeftPosition (c - w->getWidth() / 2, w->getY());

        // Comes before storing, so the stored placement is the one kept inside the panel. A widget
        // held back by the panel's edge may therefore end up off the line.
        w->constrainToPanel();
        RackView::storePlacement (*w);
    }
}

void MultiWidgetPropertiesPanel::makeCaptionsSameSize (const juce::Array<VantorWidget*>& widgets)
{
    if (widgets.size() < 2)
        return;

    const auto* first = widgets.getFirst();
    // The proportion is relative to a widget's own height, so the common measure is in pixels.
    // With a first widget 100 high and a proportion of 0.2 this is 20 pixels: a widget 50 high
    // gets 0.4, while one 10 high would need 2.0 and is left alone.
    const float captionPixels = (float) first->getHeight() * (float) first->look().getCaptionProportion();

    for (int i = 1; i < widgets.size(); ++i)
    {
        auto* w = widgets[i];

        // A widget lower than the caption (or of no height) keeps its own caption.
        if (w->getHeight() > 0)
        {
            const double p = (double) (captionPixels / (float) w->getHeight());

            if (p >= 0.0 && p <= 1.0)
            {
                w->look().setCaptionProportion (p);
                // Set before resized() is called, so the layout already finds both the new
                // proportion and the flag.
                w->look().setCaptionHeightPending (true);
                w->resized();
            }
        }

        RackView::storePlacement (*w);

        if (auto* panel = w->getParentComponent())
            panel->resized();
    }
}

// Both the widgets and the view are fetched anew through the weak pointers, since either may have
// been deleted after the selection was handed over.
void MultiWidgetPropertiesPanel::perform (Operation op)
{
    auto widgets = liveSelection();
    auto* v = view.getComponent();

    switch (op)
    {
        // The view's operations take no widget list from here: they work on the view's own
        // selection.
        case alignTop:               if (v != nullptr) v->alignSelectedTop(); break;
        case alignLeft:              if (v != nullptr) v->alignSelectedLeft(); break;
        case alignBottom:            if (v != nullptr) v->alignSelectedBottom(); break;
        case alignRight:             if (v != nullptr) v->alignSelectedRight(); break;
        case distributeHorizontally: if (v != nullptr) v->distributeSelectedHorizontally(); break;
        case distributeVertically:   if (v != nullptr) v->distributeSelectedVertically(); break;
        case sameSize:               if (v != nullptr) v->makeSelectedSameSize(); break;

        case centreHorizontally:
        case centreVertically:
        case captionsSameSize:
            // Leaves before the owner is told of a change, as nothing would have been altered.
            if (widgets.size() < 2)
                break;

            if (op == captionsSameSize)
                makeCaptionsSameSize (widgets);
            else
                centreOnLine (widgets, op == centreHorizontally);

            // No undo step, but the gig has changed: quitting asks to save it.
            if (v != nullptr && v->getOwner() != nullptr)
                v->getOwner()->changed();
            break;

        case numOperations: break;
    }

    // The legend's keys go to the panel at once.
    if (! widgets.isEmpty())
        if (auto* panel = widgets.getFirst()->getParentComponent(); panel != nullptr && panel->isShowing())
            panel->grabKeyboardFocus();
}

void MultiWidgetPropertiesPanel::buttonClicked (juce::Button* b)
{
    // A button that is not in the array gives -1 and is ignored; otherwise the index is the
    // operation.
    const int op = buttons.indexOf (dynamic_cast<juce::ImageButton*> (b));

    if (op >= 0)
        perform ((Operation) op);
}

void MultiWidgetPropertiesPanel::paint (juce::Graphics& g)
{
    VantorLookAndFeel::fillWithBackgroundTile (g, *this, juce::Colour (0xff303030));
    g.setColour (juce::Colour (0x10F0FFFF));
    // The faint plate behind the shortcut legend: it spans x 469 to 669 and y 48 to 208, around
    // the two text columns.
    g.fillRect (469, 48, 200, 160);
    g.setColour (juce::Colour (0x39FFFFFF));
    g.fillRect (0, 0, getWidth(), 24);
}

void MultiWidgetPropertiesPanel::resized()
{
    // At a width of 600 the title gets 163 pixels (162.6 rounded).
    title.setBounds (120, 0, juce::roundToInt (getWidth() * 0.271), 24);
}
