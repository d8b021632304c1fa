#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A label whose text can be edited in place and which shows a faint hint while it is
    empty. A text given to setText that contains the hint marker "!@#$%" sets the hint
    to the part after the marker and the text to the part before it. Short texts can be
    padded on the left up to minimumLength.

    The label highlights itself while the mouse is over it (the look-and-feel reads
    mouseOver) and can hand the keyboard focus to its parent when an edit ends or the
    mouse leaves (focusParentAfterEdit).

    JUCE's Label::setText is not virtual: set this label's text through this class (or
    setLabelText in ui/HintText.h) so the marker and the padding are honoured.

    Threads: message thread.
*/
class KVEditableLabel : public juce::Label
{
public:
    KVEditableLabel (const juce::String& componentName, const juce::String& labelText);
    ~KVEditableLabel() override;

    /** Sets the text, taking a hint from it or padding it (see the class comment). */
    void setText (const juce::String& newText, juce::NotificationType notification);

    /** The hint is drawn only while the visible text (the editor's, while one is open) is empty. */
    bool isHintVisible() const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    bool mouseOver = false;                 ///< the mouse is over the label
    juce::String hintText;                  ///< faint text shown while empty
    int minimumLength = 0;                  ///< shorter texts are padded on the left
    juce::String padString { " " };         ///< what the padding repeats
    bool focusParentAfterEdit = false;      ///< give the parent the focus after an edit

private:
    void focusParent();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVEditableLabel)
};
