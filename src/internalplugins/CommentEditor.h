#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class CommentProcessor;

/**
    The editor of a Comment block: a resizable window around one multi-line text field
    that edits the block's note as it is typed. A new block's default note is selected
    when the editor opens, so typing replaces it.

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

    CommentProcessor& block;
    juce::TextEditor textEditor { "edtComment" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommentEditor)
};
