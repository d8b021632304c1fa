/*
 * Draws the standard JUCE keyboard and darkens the keys that outsideSplit reports, one key at a
 * time as each is painted. It also fills combo boxes with the 128 notes to choose from.
 */
#include "midi/SplitShadedKeyboard.h"

SplitShadedKeyboard::SplitShadedKeyboard (juce::MidiKeyboardState& state)
    : juce::MidiKeyboardComponent (state, juce::MidiKeyboardComponent::horizontalKeyboard)
{
    setName ("keyboard");
}

SplitShadedKeyboard::~SplitShadedKeyboard() = default;

// Item ids are the note plus one, because a combo box keeps id 0 for "nothing selected": note 60
// has id 61. Items are appended, so the box should come in empty.
void SplitShadedKeyboard::fillNoteChoices (juce::ComboBox& box)
{
    // Sharps, middle C (60) in octave 3: "C3 (60)".
    for (int note = 0; note < 128; ++note)
        box.addItem (juce::MidiMessage::getMidiNoteName (note, true, true, 3) + " (" + juce::String (note) + ")", note + 1);
    box.setTextWhenNothingSelected ("<any>");
    box.setTextWhenNoChoicesAvailable ("(no choices)");
}

void SplitShadedKeyboard::shadeIfOutside (int note, juce::Graphics& g, juce::Rectangle<float> area) const
{
    if (outsideSplit (note))
    {
        // 0xbf is 191 of 255, about three quarters opaque, so the key still shows through.
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xbf));
        g.fillRect (area);
    }
}

void SplitShadedKeyboard::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                         juce::Colour lineColour, juce::Colour textColour)
{
    juce::MidiKeyboardComponent::drawWhiteNote (note, g, area, isDown, isOver, lineColour, textColour);
    // Shading comes last, so it also dims the pressed and hover colours.
    shadeIfOutside (note, g, area);
}

void SplitShadedKeyboard::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                         juce::Colour fill)
{
    juce::MidiKeyboardComponent::drawBlackNote (note, g, area, isDown, isOver, fill);
    shadeIfOutside (note, g, area);
}
