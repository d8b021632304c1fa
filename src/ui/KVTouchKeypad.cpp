/*
 * Builds a pad of keys and a text field through which the value of one label, currentLabel, is
 * entered. Clicks arrive in buttonClicked, which edits the field, steps the label or confirms;
 * edits of the field go on to the label through applyKeypadEntry. The constructor places
 * everything for the full layout and records those bounds, and updateLayout then chooses between
 * that layout and a compact strip with the field between two arrow keys. Calls into the label can
 * end with this keypad deleted, so code that runs after them checks a safe pointer first.
 */
#include "ui/KVTouchKeypad.h"

#include "ui/PathShapes.h"

#include "ui/BarBeatLabelWithDialpad.h"
#include "ui/DrawingHelpers.h"
#include "ui/LabelWithDialpad.h"

#include "base/AppProperties.h"

// Null until getSharedKeypad makes the keypad, and again once that keypad is destroyed.
KVTouchKeypad* KVTouchKeypad::sharedKeypad = nullptr;
int KVTouchKeypad::labelCount = 0;

namespace
{
constexpr float iconSide = 32.0f;

/** The picture enlargement of the character keys (digits, point, sign, colon, M): their
    faces fill the 48-pixel key as the arrow and Enter faces do, not the 16-pixel square
    a key's font would give them. */
constexpr int characterKeyEnlargement = -12;

/** A white icon on a transparent 32 x 32 view box. */
std::unique_ptr<juce::Drawable> makeIcon (const juce::Path& shape, bool filled, float strokeWidth = 2.5f)
{
    auto composite = std::make_unique<juce::DrawableComposite>();

    // An invisible frame keeps the view box at 32 x 32 whatever the shape's extent.
    auto frame = std::make_unique<juce::DrawablePath>();
    juce::Path framePath;
    framePath.addRectangle (0.0f, 0.0f, iconSide, iconSide);
    frame->setPath (framePath);
    frame->setFill (juce::Colours::transparentBlack);
    // The composite deletes its child drawables, so ownership is released to it here and for the
    // glyph below.
    composite->addAndMakeVisible (frame.release());

    auto glyph = std::make_unique<juce::DrawablePath>();
    glyph->setPath (shape);

    if (filled)
    {
        glyph->setFill (juce::Colours::white);
    }
    else
    {
        glyph->setFill (juce::Colours::transparentBlack);
        glyph->setStrokeFill (juce::Colours::white);
        glyph->setStrokeType (juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved,
                                                    juce::PathStrokeType::rounded));
    }

    composite->addAndMakeVisible (glyph.release());
    composite->resetContentAreaAndBoundingBoxToFitChildren();
    return composite;
}

/** A character's outline, centred in the view box and as tall as three quarters of it
    whatever the typeface's proportions (a font size alone leaves digits small). */
std::unique_ptr<juce::Drawable> makeCharacterIcon (const juce::String& character)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (juce::Font (26.0f, juce::Font::bold), character, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);

    // A character without an outline skips the scaling and leaves only the transparent frame, a
    // blank key face.
    if (! path.isEmpty())
    {
        constexpr float glyphHeight = iconSide * 0.75f;
        // The target is 32 wide and 24 high around (16, 16), so y runs from 4 to 28. Proportions
        // are kept: an outline of 13 x 20 grows by 24 / 20 = 1.2 to 15.6 x 24.
        const auto area = juce::Rectangle<float> (iconSide, glyphHeight).withCentre ({ iconSide / 2.0f, iconSide / 2.0f });
        path.applyTransform (path.getTransformToScaleToFit (area, true, juce::Justification::centred));
    }

    return makeIcon (path, true);
}

std::unique_ptr<juce::Drawable> makeDotIcon()
{
    juce::Path p;
    p.addEllipse (13.0f, 20.0f, 6.0f, 6.0f);
    return makeIcon (p, true);
}

std::unique_ptr<juce::Drawable> makeBarIcon()
{
    juce::Path p;
    p.addRoundedRectangle (7.0f, 14.5f, 18.0f, 3.0f, 1.5f);
    return makeIcon (p, true);
}

std::unique_ptr<juce::Drawable> makeColonIcon()
{
    juce::Path p;
    p.addEllipse (13.0f, 7.0f, 6.0f, 6.0f);
    p.addEllipse (13.0f, 19.0f, 6.0f, 6.0f);
    return makeIcon (p, true);
}

std::unique_ptr<juce::Drawable> makeBackspaceIcon()
{
    juce::Path p;
    PathShapes::addPolygon (p, { { 11.0f, 8.0f }, { 28.0f, 8.0f }, { 28.0f, 24.0f }, { 11.0f, 24.0f },
                                 { 3.0f, 16.0f } });
    PathShapes::addPolyline (p, { { 15.0f, 12.0f }, { 23.0f, 20.0f } });
    PathShapes::addPolyline (p, { { 23.0f, 12.0f }, { 15.0f, 20.0f } });
    return makeIcon (p, false, 2.0f);
}

std::unique_ptr<juce::Drawable> makeReturnIcon()
{
    juce::Path p;
    PathShapes::addPolyline (p, { { 26.0f, 7.0f }, { 26.0f, 19.0f }, { 7.0f, 19.0f } });
    PathShapes::addPolyline (p, { { 13.0f, 13.0f }, { 7.0f, 19.0f }, { 13.0f, 25.0f } });
    return makeIcon (p, false, 3.0f);
}

/** A right-pointing (or left-pointing) chevron turned a quarter turn clockwise. */
std::unique_ptr<juce::Drawable> makeTurnedChevronIcon (bool pointingRight)
{
    juce::Path p;

    if (pointingRight)
    {
        PathShapes::addPolyline (p, { { 12.0f, 7.0f }, { 21.0f, 16.0f }, { 12.0f, 25.0f } });
    }
    else
    {
        PathShapes::addPolyline (p, { { 20.0f, 7.0f }, { 11.0f, 16.0f }, { 20.0f, 25.0f } });
    }

    // With y pointing down, the tip of the right chevron moves from (21, 16) to (16, 21) and
    // points down; the left one moves from (11, 16) to (16, 11) and points up. That is why
    // Decrement asks for the right-pointing shape.
    p.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi, 16.0f, 16.0f));
    return makeIcon (p, false, 3.5f);
}
} // namespace

KVTouchKeypad::KVTouchKeypad()
{
    // Indexed by the digit itself: 5 lies at (72, 54), the middle of the block, and 0 at (72, 154)
    // below the 8. Keys are 64 x 48, so columns 68 apart and rows 50 apart leave gaps of 4 and 2
    // pixels.
    const int digitX[] = { 72, 4, 72, 140, 4, 72, 140, 4, 72, 140 };
    const int digitY[] = { 154, 4, 4, 4, 54, 54, 54, 104, 104, 104 };

    for (int digit : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 0 })
        digitKeys[(size_t) digit] = addKey (juce::String (digit), makeCharacterIcon (juce::String (digit)),
                                            digitX[digit], digitY[digit], {}, {}, characterKeyEnlargement);

    // btnM, btnMinus and btnColon share the place (4, 154), and the one added last lies on top.
    // updateLayout makes all three visible in the full layout, so a choice among them has to be
    // made after that call.
    btnM = addKey ("btnM", makeCharacterIcon ("M"), 4, 154, {},
                   "Use this suffix to interpret the entered number as a MIDI value. Example: 64m", characterKeyEnlargement);
    btnPoint = addKey ("btnPoint", makeDotIcon(), 140, 154, {}, {}, characterKeyEnlargement);
    btnBackspace = addKey ("btnBackspace", makeBackspaceIcon(), 212, 104, juce::Colour (0x90ff0000), "Backspace", -10);

    textField = std::make_unique<juce::TextEditor> ("lblTextValue");
    textField->setMultiLine (false, false);
    textField->setReturnKeyStartsNewLine (false);
    textField->setReadOnly (false);
    textField->setScrollbarsShown (false);
    textField->setCaretVisible (true);
    textField->setPopupMenuEnabled (false);
    textField->setText ({}, false);
    textField->setFont (juce::Font (48.0f).withTypefaceStyle ("Regular"));
    textField->setJustification (juce::Justification::centred);
    textField->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
    addAndMakeVisible (*textField);
    textField->setBounds (4, 208, 272, 48);

    btnDecrement = addKey ("btnDecrement", makeTurnedChevronIcon (true), 212, 54, juce::Colour (0xffd2691e), "Decrement", -5);
    btnIncrement = addKey ("btnIncrement", makeTurnedChevronIcon (false), 212, 4, juce::Colour (0xffd2691e), "Increment", -5);
    btnReturn = addKey ("btnReturn", makeReturnIcon(), 212, 154, juce::Colour (0x902fff00), "Enter", -5);
    btnMinus = addKey ("btnMinus", makeBarIcon(), 4, 154, {}, {}, characterKeyEnlargement);
    btnColon = addKey ("btnColon", makeColonIcon(), 4, 154, {}, {}, characterKeyEnlargement);

    // Passes each edit on as it is typed, with false as the second argument where confirm passes
    // true. Code that fills the field without meaning an entry therefore calls setText with false,
    // which does not trigger this callback.
    textField->onTextChange = [this]
    {
        if (currentLabel != nullptr)
            currentLabel->applyKeypadEntry (textField->getText(), false);
    };
    textField->onReturnKey = [this] { confirm (callOutBox.getComponent(), false); };
    textField->onEscapeKey = [this] { dismissBox(); };

    setWantsKeyboardFocus (true);
    addKeyListener (this);

    setSize (fullWidth, fullHeight);

    // Has to run after the last child is placed and before updateLayout, which may move the field
    // and the arrow keys into the compact strip. A child added later would have no entry here and
    // would not be put back by applyFullLayout.
    for (auto* child : getChildren())
        fullLayoutBounds[child] = child->getBounds();

    // Taken after the outline was made transparent above, so setEntryValid (true) returns to no
    // visible outline.
    normalOutlineColour = textField->findColour (juce::TextEditor::focusedOutlineColourId);
    updateLayout();
}

KVTouchKeypad::~KVTouchKeypad()
{
    removeKeyListener (this);
    fullLayoutBounds.clear();
    textField.reset();
    keys.clear();

    // Lets the next getSharedKeypad build a new keypad instead of returning a deleted one.
    if (sharedKeypad == this)
        sharedKeypad = nullptr;
}

KVTouchKeypad& KVTouchKeypad::getSharedKeypad()
{
    if (sharedKeypad == nullptr)
        sharedKeypad = new KVTouchKeypad();

    return *sharedKeypad;
}

// A label that is still current after the keypad has left the screen does not count, and neither
// does a null label.
bool KVTouchKeypad::isTouchKeypadShowingFor (const juce::Label* label)
{
    return sharedKeypad != nullptr && label != nullptr && sharedKeypad->isShowing()
        && static_cast<const juce::Label*> (sharedKeypad->currentLabel) == label;
}

// keys owns the button; the returned pointer is borrowed and lasts as long as the keypad. A
// transparent colour, the default juce::Colour, keeps the button's normal colour. A negative
// sizeReduction enlarges the picture.
KVButton* KVTouchKeypad::addKey (const juce::String& name, std::unique_ptr<juce::Drawable> icon, int x, int y,
                                 juce::Colour colour, const juce::String& tooltip, int sizeReduction)
{
    auto* key = keys.add (new KVButton (name));
    key->setButtonText ({});   // the face is the picture alone
    key->setImage (icon.release());
    key->imageSizeReduction = sizeReduction;

    if (! colour.isTransparent())
        key->setColour (juce::TextButton::buttonColourId, colour);

    if (tooltip.isNotEmpty())
        key->setTooltip (tooltip);

    key->addListener (this);
    addAndMakeVisible (key);
    key->setBounds (x, y, 64, 48);
    return key;
}

// Searches by component name, "7" or "btnM" for example, which stays set although addKey empties
// the button text. Null when no key has the name.
KVButton* KVTouchKeypad::findKey (const juce::String& name) const
{
    for (auto* key : keys)
        if (key->getName() == name)
            return key;

    return nullptr;
}

// Reads the option on every call, so a changed setting takes effect at the next one. The arrow
// keys and the field belong to both layouts and are not hidden. btnReturn is not hidden either,
// but in the compact layout it keeps its place at y = 154, far below the 18-pixel strip, and is
// clipped.
void KVTouchKeypad::updateLayout()
{
    const bool full = getAppProperties().getUseDialpadEditor();

    for (auto* key : digitKeys)
        key->setVisible (full);

    for (auto* key : { btnPoint, btnBackspace, btnM, btnMinus, btnColon })
        key->setVisible (full);

    if (full)
        applyFullLayout();
    else
        applyCompactLayout();
}

void KVTouchKeypad::resetFieldFont (float height)
{
    // setFont applies only to text inserted afterwards, so the text is taken out and put back to
    // get the new height.
    textField->setFont (textField->getFont().withHeight (height));
    const auto text = textField->getText();
    textField->clear();
    textField->setText (text, false);
}

void KVTouchKeypad::applyFullLayout()
{
    setSize (fullWidth, fullHeight);

    for (auto* child : getChildren())
    {
        const auto it = fullLayoutBounds.find (child);
        const auto bounds = it != fullLayoutBounds.end() ? it->second : juce::Rectangle<int>();

        if (bounds.getWidth() > 0)
            child->setBounds (bounds);
    }

    // Needs the field's restored bounds, so it follows the loop: a field 48 pixels high gets a
    // font of 48.
    resetFieldFont ((float) textField->getHeight());
    btnDecrement->setConnectedEdges (0);
    btnIncrement->setConnectedEdges (0);
}

void KVTouchKeypad::applyCompactLayout()
{
    // The field ends up 50 pixels wider than the label: a label of 60 gives a width of 112 plus
    // both arrow keys, and a field of 110. Because the width follows currentLabel, the layout has
    // to be applied again when another label takes over. Without a label the strip is 150 wide.
    const int width = currentLabel != nullptr ? currentLabel->getWidth() + 2 * (arrowKeyWidth + 26) : 150;
    setSize (width, 18);

    textField->setBounds (arrowKeyWidth + 1, 1, width - 2 * arrowKeyWidth - 2, 16);
    resetFieldFont (16.0f);

    btnDecrement->setBounds (0, 0, arrowKeyWidth, getHeight());
    // Uses the field's right edge, so the field has to be placed first; the key then ends exactly
    // at the strip's right edge.
    btnIncrement->setBounds (textField->getRight() + 1, 0, arrowKeyWidth, getHeight());
    btnIncrement->setConnectedEdges (juce::Button::ConnectedOnLeft);
    btnDecrement->setConnectedEdges (juce::Button::ConnectedOnRight);
}

void KVTouchKeypad::setEntryValid (bool valid)
{
    // This is the outline of the focused field, so the red shows only while the field has the
    // keyboard focus.
    textField->setColour (juce::TextEditor::focusedOutlineColourId, valid ? normalOutlineColour : juce::Colour (0xffff0000));
    textField->repaint();
}

// Only ever shrinks the font, one unit at a time, so a larger size has to be restored with
// resetFieldFont first. The floor of 0.1 ends the loop even when the field leaves no room: a
// height of 1 goes to 0.1 and stops there.
void KVTouchKeypad::fitFieldFontTo (const juce::String& sample)
{
    auto font = textField->getFont();
    const int available = textField->getWidth() - 6;

    while ((int) std::ceil (font.getStringWidthFloat (sample)) > available && font.getHeight() > 0.1f)
        font.setHeight (juce::jmax (0.1f, font.getHeight() - 1.0f));

    textField->applyFontToAllText (font);
}

void KVTouchKeypad::paint (juce::Graphics& g)
{
    drawRoundedBoxWithShadow (g, 1, 1, getWidth() - 2, getHeight() - 2, 2);

    // The height tells which layout is active: white at about 5 % over the full keypad, about 15 %
    // over the compact strip.
    const auto alpha = (juce::uint8) (getHeight() == fullHeight ? 0x0c : 0x26);
    g.setColour (juce::Colour (0xffffffff).withAlpha (alpha));
    g.fillRoundedRectangle (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f, 2.0f);
}

void KVTouchKeypad::dismissBox()
{
    if (auto* box = callOutBox.getComponent())
        box->dismiss();
}

// Enter works in two steps. With "64" at opening and "72" typed, the first Enter applies 72,
// remembers it as textAtOpening and selects it, so the next digit starts a new number. A second
// Enter finds the text unchanged, applies it again and dismisses the box. A null box is allowed
// and simply stays undismissed.
void KVTouchKeypad::confirm (juce::CallOutBox* box, bool selectLater)
{
    if (currentLabel == nullptr)
        return;

    const auto text = textField->getText();
    juce::Component::SafePointer<KVTouchKeypad> self (this);
    currentLabel->applyKeypadEntry (text, true);

    // An owner reacting to the value may have deleted the label, or every label and
    // with the last one this keypad.
    if (self == nullptr || currentLabel == nullptr)
        return;

    if (text != currentLabel->textAtOpening)
    {
        currentLabel->textAtOpening = text;

        if (selectLater)
        {
            // On the Enter button's path, buttonClicked still moves the focus after this returns,
            // so the selection waits for a later message. The field may be gone by then, hence the
            // safe pointer.
            juce::MessageManager::callAsync ([field = juce::Component::SafePointer<juce::TextEditor> (textField.get())]
            {
                if (field != nullptr)
                {
                    field->grabKeyboardFocus();
                    field->selectAll();
                }
            });
        }
        else
        {
            textField->selectAll();
        }
    }
    else if (box != nullptr)
    {
        box->dismiss();
    }
}

void KVTouchKeypad::buttonClicked (juce::Button* button)
{
    juce::Component::SafePointer<KVTouchKeypad> self (this);
    textField->grabKeyboardFocus();

    for (int digit = 0; digit < 10; ++digit)
        if (button == digitKeys[(size_t) digit])
            textField->insertTextAtCaret (juce::String (digit));

    if (button == btnM)
    {
        // The suffix is accepted once; a further press on a text like "64m" adds nothing.
        if (! textField->getText().contains ("m"))
            textField->insertTextAtCaret ("m");
    }
    else if (button == btnPoint)
    {
        // The point key types ":" for a bar-and-beat label. The cast of a null label gives null,
        // so "." is the choice when there is none.
        const bool barBeat = dynamic_cast<BarBeatLabelWithDialpad*> (currentLabel) != nullptr;
        textField->insertTextAtCaret (barBeat ? ":" : ".");
    }
    else if (button == btnMinus)
    {
        textField->insertTextAtCaret ("-");
    }
    else if (button == btnColon)
    {
        textField->insertTextAtCaret (":");
    }
    else if (button == btnBackspace)
    {
        // Sent as a key press so that the editor applies its own rule: delete the selection, or
        // else the character before the caret.
        textField->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    }
    else if (button == btnDecrement || button == btnIncrement)
    {
        if (currentLabel != nullptr)
            currentLabel->stepValue (button == btnIncrement ? 1 : -1, true);
    }
    else if (button == btnReturn)
    {
        // Enter does nothing unless the keypad sits inside a call-out box.
        if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
            confirm (box, true);
    }

    // Stepping and applying reach the label's owner, which may delete this keypad.
    if (self != nullptr)
        textField->grabKeyboardFocus();
}
