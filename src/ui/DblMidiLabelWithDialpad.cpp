/*
 * Accepts a value either as a percentage or as a MIDI number with the suffix "m", and steps it in
 * the notation the label already shows. Entries are converted by parsePercentOrMidiValue(), and
 * parseEntry() pairs the number with its text to two decimals.
 */
#include "ui/DblMidiLabelWithDialpad.h"

#include "ui/DialpadValidators.h"

#include "ui/TextValidators.h"

using DblMidiLabelWithDialpad = KVTouchKeypad::DblMidiLabelWithDialpad;

DblMidiLabelWithDialpad::DblMidiLabelWithDialpad (const juce::String& componentName, const juce::String& labelText)
    : StringLabelWithDialpad (componentName, labelText)
{
    validator = defaultPercentValidator;
}

DblMidiLabelWithDialpad::~DblMidiLabelWithDialpad() = default;

std::pair<juce::String, double> DblMidiLabelWithDialpad::parseEntry (const juce::String& text) const
{
    const double value = parsePercentOrMidiValue (text);
    return { juce::String (value, 2), value };
}

void DblMidiLabelWithDialpad::stepValue (int direction, bool notify)
{
    const auto text = getLabelText (this);
    int midiValue = -1;

    // Applying an entry may run callbacks that delete this label, so the pointer is tested before
    // the keypad is looked up at the end.
    juce::Component::SafePointer<DblMidiLabelWithDialpad> self (this);

    if (parseMidiSuffixValue (text, midiValue))
    {
        // The suffix is put back so that the next step takes this branch again. "126m" goes up to
        // "127m" and stays there; minimum and maximum play no part here.
        const auto next = juce::String (juce::jlimit (0, 127, midiValue + direction)) + "m";

        if (auto* keypad = keypadIfShowingForThis())
            keypad->getTextField().setText (next, true);
        else
            applyKeypadEntry (next, notify);
    }
    else
    {
        const double current = text.getDoubleValue();

        if (rangeSet && ! ((direction > 0 && current < maximum) || (direction < 0 && current > minimum)))
            return;

        double next = current + direction;

        if (juce::ModifierKeys::currentModifiers.isShiftDown() && stepFunction)
            next = stepFunction (current, direction);

        if (rangeSet)
            next = juce::jlimit (minimum, juce::jmax (minimum, maximum), next);

        // The percentage is passed on with one decimal place: 50.5 stepped up becomes "51.5".
        showOrApply (juce::String (next, 1), notify);
    }

    if (self != nullptr)
        if (auto* keypad = keypadIfShowingForThis())
            keypad->getTextField().grabKeyboardFocus();
}

void DblMidiLabelWithDialpad::showKeypad()
{
    // The M key is offered for the suffix, while minus and colon are hidden.
    setKeysVisible ({ &KVTouchKeypad::btnMinus, &KVTouchKeypad::btnColon }, false);
    setKeysVisible ({ &KVTouchKeypad::btnM, &KVTouchKeypad::btnPoint,
                      &KVTouchKeypad::btnDecrement, &KVTouchKeypad::btnIncrement }, true);
}
