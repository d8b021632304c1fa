/*
 * Turns presses on a value label into steps or keypad edits. mouseDown only changes the cursor;
 * mouseDrag steps once the threshold is passed and records the drag in dragStartY; mouseUp treats
 * a press with no recorded drag as a click and opens the keypad, or calls onShiftClick. All labels
 * share one keypad, whose currentLabel says which of them it edits, and labelCount decides when it
 * is deleted.
 */
#include "ui/LabelWithDialpad.h"

using LabelWithDialpad = KVTouchKeypad::LabelWithDialpad;

LabelWithDialpad::LabelWithDialpad (const juce::String& componentName, const juce::String& labelText)
    : KVEditableLabel (componentName, labelText)
{
    setColour (juce::Label::backgroundColourId, juce::Colour (0x20ffffff));
    ++KVTouchKeypad::labelCount;
}

LabelWithDialpad::~LabelWithDialpad()
{
    if (auto* keypad = KVTouchKeypad::sharedKeypad; keypad != nullptr && keypad->currentLabel == this)
    {
        // Nothing may reach this label once it is gone: detach it and close the box.
        keypad->currentLabel = nullptr;
        keypad->dismissBox();
    }

    if (--KVTouchKeypad::labelCount == 0)
        delete KVTouchKeypad::sharedKeypad;   // clears sharedKeypad
}

void LabelWithDialpad::stepValue (int, bool) {}

void LabelWithDialpad::showKeypad()
{
    setKeysVisible ({ &KVTouchKeypad::btnColon }, false);
}

void LabelWithDialpad::setRange (double newMinimum, double newMaximum, const juce::String& newAllowedCharacters)
{
    minimum = newMinimum;
    maximum = newMaximum;
    rangeSet = true;
    allowedCharacters = newAllowedCharacters;
}

void LabelWithDialpad::setDragSensitivity (float divisor)
{
    if (divisor >= 1.0f && divisor < 250.0f)
        dragDivisor = divisor;
}

KVTouchKeypad* LabelWithDialpad::keypadIfShowingForThis() const
{
    return KVTouchKeypad::isTouchKeypadShowingFor (this) ? KVTouchKeypad::sharedKeypad : nullptr;
}

void LabelWithDialpad::markEntry (bool valid)
{
    if (auto* keypad = keypadIfShowingForThis())
        keypad->setEntryValid (valid);
}

void LabelWithDialpad::setKeysVisible (std::initializer_list<KVButton* KVTouchKeypad::*> keys, bool visible)
{
    if (auto* keypad = KVTouchKeypad::sharedKeypad)
        for (auto key : keys)
            (keypad->*key)->setVisible (visible);
}

void LabelWithDialpad::showOrApply (const juce::String& t, bool notify)
{
    if (auto* keypad = keypadIfShowingForThis())
    {
        keypad->textField->setText (t, true);
        keypad->textField->grabKeyboardFocus();

        if (notify)
            applyKeypadEntry (t, notify);
    }
    else
    {
        applyKeypadEntry (t, notify);
    }
}

void LabelWithDialpad::mouseDown (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

void LabelWithDialpad::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragStepping || e.eventComponent != this || ! isEnabled())
        return;

    // The distance is measured from the press point in any direction, so a sideways move also
    // passes the threshold; the vertical distance only starts counting from there.
    if (e.getDistanceFromDragStart() < dragThreshold)
        return;

    const int y = e.getScreenY();

    if (dragStartY < 0)
        dragStartY = y;

    const int diff = dragStartY - y;

    if (diff == 0)
        return;

    // Squaring makes fast moves count more: with the divisor at 25, 3 pixels give 0.36 and no
    // step, 4 give 0.64 and one step, 10 give 4 steps. Below one step dragStartY stays put, so
    // slow movement adds up until it counts.
    const int steps = juce::roundToInt ((float) diff * (float) diff / dragDivisor);

    if (steps < 1)
        return;

    // The step may lead to this label being deleted, so dragStartY is written afterwards only if
    // the label survives.
    juce::Component::SafePointer<LabelWithDialpad> self (this);
    stepValue (diff > 0 ? steps : -steps, true);

    if (self != nullptr)
        dragStartY = y;
}

void LabelWithDialpad::mouseUp (const juce::MouseEvent& e)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);

    if (isEnabled() && dragStartY < 0)
    {
        if (e.mods.isShiftDown())
        {
            if (onShiftClick)
            {
                juce::Component::SafePointer<LabelWithDialpad> self (this);
                onShiftClick();

                if (self == nullptr)
                    return;
            }
        }
        else
        {
            openKeypad();
            mouseExit (e);
        }
    }

    dragStartY = -1;
}

void LabelWithDialpad::openKeypad()
{
    auto container = std::make_unique<juce::Component>();
    auto& keypad = KVTouchKeypad::getSharedKeypad();

    keypad.currentLabel = this;
    keypad.setEntryValid (true);

    container->addAndMakeVisible (keypad);
    keypad.updateLayout();

    textAtOpening = getText();
    // Must follow updateLayout, which sets the visibility of the keys and would undo this label's
    // own choice.
    showKeypad();

    keypad.textField->clear();
    keypad.textField->setText (getText().retainCharacters (allowedCharacters), false);

    // Runs after this method returns, when the box has been launched: a field that is not showing
    // cannot take the focus. The keypad may be gone by then, hence the safe pointer.
    juce::MessageManager::callAsync ([field = juce::Component::SafePointer<juce::TextEditor> (keypad.textField.get())]
    {
        if (field != nullptr)
        {
            field->grabKeyboardFocus();
            field->selectAll();
        }
    });

    // The box takes its size from the container, so this has to come before the launch. The box
    // owns the container, but the shared keypad is only a child in it and is not deleted with it.
    container->setSize (keypad.getWidth(), keypad.getHeight());

    auto& box = juce::CallOutBox::launchAsynchronously (std::move (container), getScreenBounds(), nullptr);
    box.setName ("Keypad");   // the window's title, which window tools find it by
    keypad.callOutBox = &box;
    box.setDismissalMouseClicksAreAlwaysConsumed (true);
    box.setArrowSize ((float) (keypad.getWidth() / 6));
}

juce::String getLabelText (const juce::Label* label)
{
    if (label == nullptr)
        return {};

    if (KVTouchKeypad::isTouchKeypadShowingFor (label))
        return KVTouchKeypad::getSharedKeypadIfExists()->getTextField().getText();

    return label->getText();
}

double getLabelDoubleValue (const juce::Label* label)
{
    // While the keypad is open for the label this is the number being typed, which may not have
    // been applied yet.
    return getLabelText (label).getDoubleValue();
}

int getLabelIntValue (const juce::Label* label)
{
    return label != nullptr ? label->getText().getIntValue() : 0;
}
