#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*
    Grey hints in text fields. A text that contains the marker "!@#$%" carries a hint:
    "!@#$%rackspace name" shows an empty field with the faint hint "rackspace name".
    KVEditableLabel and KVTextEditor recognise the marker in their own setText.

    JUCE's Label::setText and TextEditor::setText are not virtual, so a call through a
    plain juce::Label or juce::TextEditor pointer would bypass the hint handling. Code
    that holds such a pointer sets texts through setLabelText and setEditorText, which
    reach the system's own setText whenever the field is one of its types.

    Threads: message thread.
*/

/** The five characters that start a hint. */
inline constexpr const char* hintMarker = "!@#$%";

/** Sets a label's text; a KVEditableLabel (or any label derived from it) receives it
    through its own setText, so hints and padding apply. */
void setLabelText (juce::Label& label, const juce::String& text, juce::NotificationType notification);

/** Sets an editor's text; a KVTextEditor receives it through its own setText. */
void setEditorText (juce::TextEditor& editor, const juce::String& text, bool sendTextChangeMessage);

/** Draws a faint hint as the editable fields do: the colour with alpha 0x3f, in the
    font, inside (6, 0, width - 4, height), centred-left, with an ellipsis. */
void drawHintText (juce::Graphics& g, const juce::String& hint, juce::Colour colour,
                   const juce::Font& font, int width, int height);
