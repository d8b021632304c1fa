/*
 * Splits what setText receives into real text or a hint, and paints the hint over the base editor
 * while the editor is empty.
 */
#include "ui/KVTextEditor.h"

#include "ui/HintText.h"

KVTextEditor::KVTextEditor (const juce::String& componentName) : juce::TextEditor (componentName, 0) {}

KVTextEditor::~KVTextEditor() = default;

void KVTextEditor::setText (const juce::String& newText, bool sendTextChangeMessage)
{
    if (newText.contains (hintMarker))
    {
        // "!@#$% Search " gives the hint "Search".
        hintText = newText.substring (juce::String (hintMarker).length()).trim();
        juce::TextEditor::setText ({}, sendTextChangeMessage);
        // Clearing an editor that is already empty changes nothing in the base class, so a new
        // hint needs its own repaint.
        repaint();
        return;
    }

    // The base class has to be named here; a plain setText would call itself without end. hintText
    // is kept and shows again once the text is deleted.
    juce::TextEditor::setText (newText, sendTextChangeMessage);
}

void KVTextEditor::setUpAsFilterField (const juce::String& hint)
{
    setMultiLine (false);
    setReturnKeyStartsNewLine (false);
    setReadOnly (false);
    setScrollbarsShown (false);
    setCaretVisible (true);
    setPopupMenuEnabled (false);
    setText (juce::String (hintMarker) + hint, false);
}

void KVTextEditor::paint (juce::Graphics& g)
{
    juce::TextEditor::paint (g);

    if (hintText.isNotEmpty() && isEmpty())
        drawHintText (g, hintText, findColour (juce::TextEditor::textColourId), getFont(), getWidth(), getHeight());
}
