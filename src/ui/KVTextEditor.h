#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A text editor that shows a faint hint while it is empty. A text given to setText
    that contains the hint marker "!@#$%" makes its first five characters dropped and the
    rest (trimmed) the hint, and leaves the editor empty: the marker is expected at the
    start, where every caller puts it.

    JUCE's TextEditor::setText is not virtual: set this editor's text through this class
    (or setEditorText in ui/HintText.h).

    Threads: message thread.
*/
class KVTextEditor : public juce::TextEditor
{
public:
    explicit KVTextEditor (const juce::String& componentName);
    ~KVTextEditor() override;

    /** Sets the text, or the hint (see the class comment). */
    void setText (const juce::String& newText, bool sendTextChangeMessage = true);

    void paint (juce::Graphics&) override;

    /** Makes this a one-line filter field of a picker: editable, with a caret, without
        scroll bars or pop-up menu, Return not starting a new line, the hint shown. */
    void setUpAsFilterField (const juce::String& hint);

    juce::String hintText;      ///< faint text shown while empty

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVTextEditor)
};
