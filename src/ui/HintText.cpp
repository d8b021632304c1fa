/*
 * Picks the right setText() by the field's run-time type and draws the faint hint text.
 */
#include "ui/HintText.h"

#include "ui/KVEditableLabel.h"
#include "ui/KVTextEditor.h"

void setLabelText (juce::Label& label, const juce::String& text, juce::NotificationType notification)
{
    // The cast also succeeds for classes derived from KVEditableLabel and gives null for other
    // labels, which take JUCE's own path.
    if (auto* editable = dynamic_cast<KVEditableLabel*> (&label))
        editable->setText (text, notification);
    else
        label.setText (text, notification);
}

void setEditorText (juce::TextEditor& editor, const juce::String& text, bool sendTextChangeMessage)
{
    if (auto* hinted = dynamic_cast<KVTextEditor*> (&editor))
        hinted->setText (text, sendTextChangeMessage);
    else
        editor.setText (text, sendTextChangeMessage);
}

void drawHintText (juce::Graphics& g, const juce::String& hint, juce::Colour colour,
                   const juce::Font& font, int width, int height)
{
    // Replaces the colour's own alpha with 63 of 255, about a quarter. The cast selects the
    // overload that takes a byte, not a fraction.
    g.setColour (colour.withAlpha ((juce::uint8) 0x3f));
    g.setFont (font);
    g.drawText (hint, 6, 0, width - 4, height, juce::Justification::centredLeft, true);
}
