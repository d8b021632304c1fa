/*
 * Splits or pads each text on its way into the label and draws a hint over the normal painting
 * while nothing is entered. setText fills hintText, and paint asks isHintVisible whether to draw
 * it. The editor callbacks run the base class first, then repaint or hand the focus to the parent,
 * and hold a SafePointer because the listeners called on the way may delete the label.
 */
#include "ui/KVEditableLabel.h"

#include "ui/HintText.h"

KVEditableLabel::KVEditableLabel (const juce::String& componentName, const juce::String& labelText)
    : juce::Label (componentName, labelText)
{
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::CaretComponent::caretColourId, juce::Colour (0xfff5f5f5));
    // The base constructor has stored labelText as it stands, marker included; this second pass
    // takes the hint out. minimumLength is still 0 here, so a constructor text is not padded.
    setText (labelText, juce::dontSendNotification);
}

KVEditableLabel::~KVEditableLabel() = default;

void KVEditableLabel::setText (const juce::String& newText, juce::NotificationType notification)
{
    const int markerIndex = newText.indexOf (hintMarker);

    if (markerIndex >= 0)
    {
        // "Name!@#$%type here" gives the text "Name" and the hint "type here". This path returns
        // before the padding, and the hint stays for later texts that have no marker.
        hintText = newText.substring (markerIndex + juce::String (hintMarker).length());
        juce::Label::setText (newText.substring (0, markerIndex), notification);
        repaint();
        return;
    }

    const int length = newText.length();

    if (minimumLength > 0 && length < minimumLength)
    {
        // With minimumLength 5 and padString "0", "42" gets three zeros and becomes "00042". The
        // result has exactly the minimum length only when padString is one character.
        juce::Label::setText (juce::String::repeatedString (padString, minimumLength - length) + newText,
                              notification);
        return;
    }

    juce::Label::setText (newText, notification);
}

bool KVEditableLabel::isHintVisible() const
{
    if (hintText.isEmpty())
        return false;

    // An open editor holds text that the label does not have yet, so the editor decides.
    if (auto* editor = getCurrentTextEditor())
        return editor->isEmpty();

    return getText().isEmpty();
}

void KVEditableLabel::mouseEnter (const juce::MouseEvent&)
{
    if (! mouseOver)
    {
        mouseOver = true;
        repaint();
    }
}

void KVEditableLabel::mouseExit (const juce::MouseEvent&)
{
    if (mouseOver)
    {
        mouseOver = false;
        repaint();

        if (focusParentAfterEdit)
            focusParent();
    }
}

void KVEditableLabel::paint (juce::Graphics& g)
{
    juce::Label::paint (g);

    if (isHintVisible())
        drawHintText (g, hintText, findColour (juce::Label::textColourId),
                      getFont(), getWidth(), getHeight());
}

void KVEditableLabel::textEditorTextChanged (juce::TextEditor& editor)
{
    juce::Component::SafePointer<KVEditableLabel> self (this);
    juce::Label::textEditorTextChanged (editor);

    if (self != nullptr)
        repaint();
}

void KVEditableLabel::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    juce::Component::SafePointer<KVEditableLabel> self (this);
    juce::Label::textEditorReturnKeyPressed (editor);

    if (self != nullptr && focusParentAfterEdit)
        focusParent();
}

void KVEditableLabel::textEditorFocusLost (juce::TextEditor& editor)
{
    juce::Component::SafePointer<KVEditableLabel> self (this);
    // Label::textEditorTextChanged also ends the edit once the label has lost the focus, so the
    // text is committed before the parent takes the focus.
    textEditorTextChanged (editor);

    if (self != nullptr && focusParentAfterEdit)
        focusParent();
}

void KVEditableLabel::focusParent()
{
    if (auto* parent = getParentComponent())
        parent->grabKeyboardFocus();
}
