#pragma once

#include "ui/KVEditableLabel.h"
#include "ui/KVTouchKeypad.h"

#include <functional>

/**
    The base of the dial-pad value labels: value fields that show their value as label
    text and change it in three ways:
    - dragging up or down steps the value, faster the further the pointer moves (steps =
      round(distance^2 / dragDivisor) once the pointer has moved dragThreshold pixels);
    - a click opens the shared touch keypad in a call-out box; Enter applies;
    - a Shift-click calls onShiftClick instead.

    Each kind parses, validates and steps in its own way (applyKeypadEntry, stepValue)
    and chooses the keypad's keys (showKeypad). A refused entry is never applied: the
    keypad's field shows a red outline and the label keeps its text.

    The label's text is the value store; owners read it with getLabelText,
    getLabelDoubleValue and getLabelIntValue, or learn of entries through onValueEntered.

    Every label counts itself in the keypad family; the last one to go deletes the shared
    keypad. A label destroyed while the keypad edits it detaches itself first and closes
    the call-out box.

    Threads: message thread.
*/
class KVTouchKeypad::LabelWithDialpad : public KVEditableLabel
{
public:
    LabelWithDialpad (const juce::String& componentName, const juce::String& labelText);
    ~LabelWithDialpad() override;

    /** Steps the value by direction units; with notify the result is applied. */
    virtual void stepValue (int direction, bool notify);

    /** Sets the shared keypad's keys for this kind (base: hides the colon key). */
    virtual void showKeypad();

    /** Validates the text and marks the keypad's field; with notify, applies it. */
    virtual void applyKeypadEntry (juce::String text, bool notify) = 0;

    /** Sets the range and the characters copied into the keypad when it opens. */
    void setRange (double newMinimum, double newMaximum, const juce::String& newAllowedCharacters);

    /** Sets dragDivisor when divisor lies in [1, 250). */
    void setDragSensitivity (float divisor);

    /** Opens the shared keypad for this label. */
    void openKeypad();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    std::function<void (juce::String text, double value)> onValueEntered;
    std::function<void()> onShiftClick;

    bool rangeSet = false;
    double minimum = 0.0, maximum = 0.0;
    juce::String textAtOpening;                             ///< the text when the keypad opened (then each differing confirm)
    juce::String allowedCharacters { "-1234567890.:" };     ///< copied into the keypad when it opens
    int dragStartY = -1;                                    ///< screen y of the last drag step; -1: none in this press
    float dragDivisor = 25.0f;
    int dragThreshold = 4;
    bool dragStepping = true;

protected:
    /** When the keypad shows for this label: puts t into its field (which validates it),
        focuses the field and, with notify, applies t. Otherwise applies t (notify as given). */
    void showOrApply (const juce::String& t, bool notify);

    /** The keypad when it is showing for this label, else null. */
    KVTouchKeypad* keypadIfShowingForThis() const;

    /** Marks the keypad's field when it is showing for this label. */
    void markEntry (bool valid);

    /** Sets the keys' visibility (only when the shared keypad exists). */
    static void setKeysVisible (std::initializer_list<KVButton* KVTouchKeypad::*> keys, bool visible);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelWithDialpad)
};

/** The keypad field's text while the keypad shows for the label, else the label's text. */
juce::String getLabelText (const juce::Label* label);

/** getLabelText read as a real number (leniently: leading blanks, sign, digits). */
double getLabelDoubleValue (const juce::Label* label);

/** The label's own text read as an integer (the keypad is not consulted). */
int getLabelIntValue (const juce::Label* label);
