#include "internalplugins/CommentEditor.h"

#include "internalplugins/CommentProcessor.h"
#include "ui/VantorLookAndFeel.h"

CommentEditor::CommentEditor (CommentProcessor& b)
    : juce::AudioProcessorEditor (b), block (b)
{
    textEditor.setMultiLine (true, true);
    textEditor.setReturnKeyStartsNewLine (true);
    textEditor.setReadOnly (false);
    textEditor.setScrollbarsShown (true);
    textEditor.setCaretVisible (true);
    textEditor.setPopupMenuEnabled (true);
    textEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x1a5f9ea0));
    textEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    textEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    textEditor.setFont (textEditor.getFont().withHeight (16.0f));
    textEditor.setText (block.getText(), false);
    textEditor.setTextToShowWhenEmpty (CommentProcessor::promptText, juce::Colours::white.withAlpha (0.55f));
    textEditor.applyFontToAllText (textEditor.getFont());
    textEditor.addListener (this);
    addAndMakeVisible (textEditor);

    setResizable (true, true);
    setSize (480, 300);

    // Once the window is up: the focus goes to the note; a note stored as the prompt
    // itself (by blocks made before the prompt became a hint) is selected, so that the
    // first key typed replaces it.
    juce::Component::SafePointer<CommentEditor> self (this);
    juce::MessageManager::callAsync ([self]
    {
        if (self == nullptr)
            return;

        self->textEditor.grabKeyboardFocus();

        if (self->textEditor.getText().trim() == CommentProcessor::promptText)
            self->textEditor.selectAll();
    });
}

CommentEditor::~CommentEditor()
{
    textEditor.removeListener (this);
}

void CommentEditor::textEditorTextChanged (juce::TextEditor&)
{
    block.setText (textEditor.getText());
}

void CommentEditor::NoteField::paintOverChildren (juce::Graphics& g)
{
    juce::TextEditor::paintOverChildren (g);

    // The framework draws the hint only while the field has no focus; the note's field
    // takes the focus as the window opens, and the performer should still see it.
    if (hasKeyboardFocus (false) && getTotalNumChars() == 0 && getTextToShowWhenEmpty().isNotEmpty())
    {
        g.setColour (juce::Colours::white.withAlpha (0.55f));
        g.setFont (getFont());
        const juce::Rectangle<int> area (getLeftIndent(), getTopIndent(), getWidth() - 2 * getLeftIndent(), getHeight() - getTopIndent());
        if (! area.isEmpty())
            g.drawFittedText (getTextToShowWhenEmpty(), area, juce::Justification::topLeft, 4);
    }
}

void CommentEditor::paint (juce::Graphics& g)
{
    VantorLookAndFeel::fillWithBackgroundTile (g, *this, juce::Colours::black);
}

void CommentEditor::resized()
{
    textEditor.setBounds (2, 2, getWidth() - 4, getHeight() - 4);
}
