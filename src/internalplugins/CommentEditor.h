#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class CommentProcessor;

/**
    The editor of a Comment block: a resizable window around one multi-line text field
    that edits the block's note as it is typed. While the note is empty the field shows
    the block's prompt, greyed, also while it has the keyboard focus (which it takes
    when the window opens). A note stored as the prompt itself is selected when the
    editor opens, so typing replaces it.

    Threads: message thread.
*/
class CommentEditor : public juce::AudioProcessorEditor,
                      private juce::TextEditor::Listener
{
public:
    explicit CommentEditor (CommentProcessor& block);
    ~CommentEditor() override;

    juce::TextEditor& getTextEditor() noexcept   { return textEditor; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void textEditorTextChanged (juce::TextEditor&) override;

    /** The text field, which draws its hint also while it has the focus. */
    struct NoteField : public juce::TextEditor
    {
        NoteField() : juce::TextEditor ("edtComment") {}
        void paintOverChildren (juce::Graphics&) override;
    };

    CommentProcessor& block;
    NoteField textEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommentEditor)
};
