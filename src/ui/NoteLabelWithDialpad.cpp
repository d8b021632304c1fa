/*
 * Accepts a MIDI note typed as digits or as a note name, with the validator screening the text and
 * parseEntry() turning it into a number.
 */
#include "ui/NoteLabelWithDialpad.h"

#include "ui/DialpadValidators.h"

#include "base/MusicalText.h"
#include "ui/TextValidators.h"

using NoteLabelWithDialpad = KVTouchKeypad::NoteLabelWithDialpad;

NoteLabelWithDialpad::NoteLabelWithDialpad (const juce::String& componentName, const juce::String& labelText)
    : IntLabelWithDialpad (componentName, labelText)
{
    validator = [] (juce::String text, bool, int, int) { return isValidNoteEntry (text); };
}

NoteLabelWithDialpad::~NoteLabelWithDialpad() = default;

int NoteLabelWithDialpad::parseEntry (const juce::String& text) const
{
    auto trimmed = text;

    if (isUnsignedIntegerText (trimmed))
        return trimmed.getIntValue();

    // Only text that is not a plain number gets here, so "60" and "C3" both yield 60.
    return parseMidiNoteName (text);
}
