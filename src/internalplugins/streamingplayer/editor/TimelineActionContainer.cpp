/*
 * Builds and runs one row of the action list. The constructor sets up the row's fixed buttons,
 * while the controls of the action's kind live in itemHolder and are looked up by name through the
 * find functions. The row does not know its own position: paint() and resized() ask the owner for
 * it, and button clicks are passed on to the owner, which changes the list.
 */
#include "internalplugins/streamingplayer/editor/TimelineActionContainer.h"

#include "internalplugins/streamingplayer/editor/TimelineActionToolListPanel.h"
#include "ui/DblLabelWithDialpad.h"
#include "ui/IPAddressLabelWithDialpad.h"
#include "ui/IntLabelWithDialpad.h"

namespace
{
    /** A white picture on a 32 x 32 canvas. */
    std::unique_ptr<juce::Drawable> makeIcon (const juce::Path& filled, const juce::Path& outlined)
    {
        auto icon = std::make_unique<juce::DrawableComposite>();
        const juce::Rectangle<float> canvas (0.0f, 0.0f, 32.0f, 32.0f);

        // An empty square spans the canvas, so the picture is placed by its canvas, not
        // by the extent of its shapes.
        juce::Path square;
        square.addRectangle (canvas);
        auto backdrop = std::make_unique<juce::DrawablePath>();
        backdrop->setPath (square);
        backdrop->setFill (juce::Colours::transparentBlack);
        // The composite deletes its child drawables, so release() hands each one over to it.
        icon->addAndMakeVisible (backdrop.release());

        auto fill = std::make_unique<juce::DrawablePath>();
        fill->setPath (filled);
        fill->setFill (juce::Colours::white);
        icon->addAndMakeVisible (fill.release());

        if (! outlined.isEmpty())
        {
            auto outline = std::make_unique<juce::DrawablePath>();
            outline->setPath (outlined);
            // The outlined shapes get no fill, so that where they overlap both outlines stay
            // visible.
            outline->setFill (juce::Colours::transparentBlack);
            outline->setStrokeFill (juce::Colours::white);
            outline->setStrokeThickness (2.5f);
            icon->addAndMakeVisible (outline.release());
        }

        // Content area and bounding box are the same square, so the shapes keep their coordinates
        // unscaled until the button fits the icon.
        icon->setContentArea (canvas);
        icon->setBoundingBox (canvas);
        return icon;
    }

    /** A minus sign. */
    std::unique_ptr<juce::Drawable> makeRemoveIcon()
    {
        juce::Path bar;
        bar.addRoundedRectangle (4.0f, 13.5f, 24.0f, 5.0f, 1.5f);
        return makeIcon (bar, {});
    }

    /** Two overlapping rounded squares, the front one with a plus sign. */
    std::unique_ptr<juce::Drawable> makeDuplicateIcon()
    {
        juce::Path squares, plus;
        squares.addRoundedRectangle (3.0f, 3.0f, 18.0f, 18.0f, 3.0f);
        squares.addRoundedRectangle (11.0f, 11.0f, 18.0f, 18.0f, 3.0f);
        // Both bars of the plus are centred on (20, 20), the middle of the front square, which
        // spans 11 to 29: 18.75 + 1.25 and 14 + 6 both give 20.
        plus.addRectangle (18.75f, 14.0f, 2.5f, 12.0f);
        plus.addRectangle (14.0f, 18.75f, 12.0f, 2.5f);
        return makeIcon (plus, squares);
    }
}

TimelineActionContainer::TimelineActionContainer (TimelineActionToolListPanel& o) : owner (o)
{
    btnRemove.setTooltip (TRANS ("Remove this action"));
    btnRemove.setConnectedEdges (juce::Button::ConnectedOnRight);
    btnRemove.setImage (makeRemoveIcon().release());
    btnUp.setTooltip (TRANS ("Move this action up"));
    btnDown.setTooltip (TRANS ("Move this action down"));
    lblPosition.setFont (juce::Font (15.0f, juce::Font::plain));
    lblPosition.setJustificationType (juce::Justification::centredLeft);
    lblPosition.setEditable (false, false, false);
    lblPosition.setColour (juce::Label::textColourId, juce::Colour (0x8cffffff));
    itemHolder.setName ("itemHolder");
    toggleEnable.setTooltip (TRANS ("Enable this action"));
    toggleEnable.setButtonText ({});
    toggleEnable.setToggleState (true, juce::dontSendNotification);
    btnDuplicate.setTooltip (TRANS ("Add similar action"));
    btnDuplicate.setConnectedEdges (juce::Button::ConnectedOnLeft);
    btnDuplicate.setImage (makeDuplicateIcon().release());
    btnDuplicate.imageSizeReduction = -2;

    // The casts give the list one element type; without them the compiler could not deduce it from
    // the different control classes.
    for (auto* c : { (juce::Component*) &btnRemove, (juce::Component*) &btnUp, (juce::Component*) &btnDown,
                     (juce::Component*) &lblPosition, (juce::Component*) &itemHolder, (juce::Component*) &toggleEnable,
                     (juce::Component*) &btnDuplicate })
        addAndMakeVisible (c);

    for (auto* b : { (juce::Button*) &btnRemove, (juce::Button*) &btnUp, (juce::Button*) &btnDown,
                     (juce::Button*) &toggleEnable, (juce::Button*) &btnDuplicate })
        b->addListener (this);

    // These controls stay at fixed places whatever the row's size; resized() only lays out
    // itemHolder.
    btnRemove.setBounds (0, 40, 20, 20);
    btnUp.setBounds (2, 71, 16, 8);
    btnDown.setBounds (2, 83, 16, 8);
    lblPosition.setBounds (0, 0, 40, 24);
    toggleEnable.setBounds (32, 64, 32, 32);
    btnDuplicate.setBounds (32, 40, 20, 20);
    // This calls resized() at once, and so owner.indexOf() while the row is still being
    // constructed. A row the owner does not list yet gets the number "00" until a later resized().
    setSize (688, 120);
}

TimelineActionContainer::~TimelineActionContainer()
{
    // Members are destroyed in reverse order of declaration, which would leave the helper until
    // after the buttons and itemHolder. Resetting it here lets its destructor still use them.
    rowHelper.reset();
}

// A JUCE component does not delete its children, so the controls, which must have been created
// with new, are freed here. Deleting a child also removes it from itemHolder and moves later ones
// down an index; counting backwards therefore misses none. The row helper is left alone and must
// not use the controls afterwards.
void TimelineActionContainer::deleteItems()
{
    for (int i = itemHolder.getNumChildComponents(); --i >= 0;)
        delete itemHolder.getChildComponent (i);
}

EngineContext* TimelineActionContainer::findContext() const
{
    return owner.context;
}

void TimelineActionContainer::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    // Shades the first, third, fifth row and so on. A row that is not listed has index -1, and -1
    // % 2 is -1 in C++, so it stays unshaded.
    if (owner.indexOf (this) % 2 == 0)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0c));
        g.fillRect (g.getClipBounds());
    }

    g.setColour (juce::Colour (0x64ffffff));
    g.fillRect (0, h - 1, w, 1);
    g.drawRect (0, h - 1, w, 1, 5);

    // The badge behind the number, of which only the lower right lies inside the row.
    g.setColour (juce::Colour (0x31f0ffff));
    // The rectangle ends at x = -24 + 57 = 33 and y = -16 + 40 = 24, so a 33 x 24 patch shows,
    // with only its lower right corner rounded.
    g.fillRoundedRectangle (-24.0f, -16.0f, 57.0f, 40.0f, 10.0f);

    g.setColour (juce::Colour (0x4fffffff));
    g.fillRect (60, 8, 1, 100);
}

void TimelineActionContainer::resized()
{
    // In a row 120 pixels high the holder gets 113 and ends at y = 114, clear of the separator on
    // the last pixel row.
    itemHolder.setBounds (64, 1, getWidth() - 64, juce::roundToInt (getHeight() * 0.9417));
    const int index = owner.indexOf (this);
    const int n = index >= 0 ? index + 1 : 0;
    // Index 0 reads "01" and index 11 reads "12". The number is written only here, so after rows
    // were moved, added or removed it is right only once resized() has run again.
    lblPosition.setText ((n < 10 ? "0" : "") + juce::String (n), juce::dontSendNotification);
}

// Looks at the direct children only, in their order in itemHolder, and needs the exact name. With
// two controls of one name the later one is never found.
juce::Component* TimelineActionContainer::findItem (const juce::String& name) const
{
    for (auto* c : itemHolder.getChildren())
        if (c->getName() == name)
            return c;

    return nullptr;
}

// Casting a null pointer gives null, so a missing control and one of another type look the same to
// the caller, who has to check the result.
KVColoredCheckbox* TimelineActionContainer::findColoredCheckbox (const juce::String& n) const   { return dynamic_cast<KVColoredCheckbox*> (findItem (n)); }
juce::TextEditor* TimelineActionContainer::findTextEditor (const juce::String& n) const        { return dynamic_cast<juce::TextEditor*> (findItem (n)); }
juce::Label* TimelineActionContainer::findLabel (const juce::String& n) const                  { return dynamic_cast<juce::Label*> (findItem (n)); }
juce::ToggleButton* TimelineActionContainer::findToggleButton (const juce::String& n) const    { return dynamic_cast<juce::ToggleButton*> (findItem (n)); }
juce::ComboBox* TimelineActionContainer::findComboBox (const juce::String& n) const            { return dynamic_cast<juce::ComboBox*> (findItem (n)); }

KVTouchKeypad::DblLabelWithDialpad* TimelineActionContainer::findDblLabelWithDialpad (const juce::String& n) const
{
    return dynamic_cast<KVTouchKeypad::DblLabelWithDialpad*> (findItem (n));
}

KVTouchKeypad::IntLabelWithDialpad* TimelineActionContainer::findIntLabelWithDialpad (const juce::String& n) const
{
    return dynamic_cast<KVTouchKeypad::IntLabelWithDialpad*> (findItem (n));
}

KVTouchKeypad::IPAddressLabelWithDialpad* TimelineActionContainer::findIPAddressLabelWithDialpad (const juce::String& n) const
{
    return dynamic_cast<KVTouchKeypad::IPAddressLabelWithDialpad*> (findItem (n));
}

void TimelineActionContainer::buttonClicked (juce::Button* button)
{
    // Nothing of the row is used after the owner has been called, which matters if removing the
    // action ends the row's life. Duplicating passes on only the action's name, not the values in
    // this row's controls. The enable toggle matches no branch: its state stays in the button.
    if (button == &btnRemove)
        owner.removeAction (this);
    else if (button == &btnDuplicate)
        owner.insertAction (actionName);
    else if (button == &btnUp)
        owner.moveAction (this, -1);
    else if (button == &btnDown)
        owner.moveAction (this, 1);
}
