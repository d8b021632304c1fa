// The Comment block: its note as state, its description, and its editor (with a
// screenshot): a new block's note empty with the prompt shown as a hint, a click and
// typing giving exactly the typed note, a note stored as the prompt kept and
// selected on opening so that typing replaces it.
#include "internalplugins/CommentEditor.h"
#include "internalplugins/CommentProcessor.h"
#include "MessagePump.h"
#include "Screenshot.h"
#include "../ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace kvtest;
using namespace uitest;

TEST (Comment, SavesItsNoteAsPlainUtf8Bytes)
{
    CommentProcessor block;
    juce::MemoryBlock state;
    block.getStateInformation (state);
    EXPECT_EQ (state.getSize(), 0u) << "a new block's note is empty";

    const juce::String note (juce::CharPointer_UTF8 ("Capo 2 \xe2\x80\x94 Gr\xc3\xbc\xc3\x9f" "e \xf0\x9f\x8e\xb8\nline two"));
    block.setText (note);
    block.getStateInformation (state);
    EXPECT_EQ (state.getSize(), note.getNumBytesAsUTF8());

    CommentProcessor other;
    other.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (other.getText(), note);
    juce::MemoryBlock again;
    other.getStateInformation (again);
    EXPECT_EQ (again, state);

    other.setStateInformation (nullptr, 0);
    EXPECT_EQ (other.getText(), "");
}

TEST (Comment, HasNoConnectionsParametersOrBypass)
{
    CommentProcessor block;
    juce::PluginDescription d;
    block.fillInPluginDescription (d);
    EXPECT_EQ (d.name, "Comment");
    EXPECT_EQ (d.category, "System and Miscellaneous");
    EXPECT_EQ (d.fileOrIdentifier, "4249");
    EXPECT_EQ (d.uniqueId, 4249);
    EXPECT_EQ (d.numInputChannels + d.numOutputChannels, 0);
    EXPECT_EQ (block.getTotalNumInputChannels() + block.getTotalNumOutputChannels(), 0);
    EXPECT_FALSE (block.acceptsMidi() || block.producesMidi());
    EXPECT_EQ (block.getParameters().size(), 0);
    EXPECT_FALSE (block.bypassable);
    EXPECT_FALSE (block.checkBusesLayoutSupported (block.getBusesLayout()));
}

TEST (CommentEditor, ANewBlockShowsThePromptAsAHintAndKeepsExactlyWhatIsTyped)
{
    SystemLook look;
    CommentProcessor block;
    std::unique_ptr<juce::AudioProcessorEditor> editor (block.createEditor());
    auto* comment = dynamic_cast<CommentEditor*> (editor.get());
    ASSERT_NE (comment, nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);
    pump (100);

    auto& text = comment->getTextEditor();
    EXPECT_EQ (text.getText(), "");
    EXPECT_EQ (text.getTextToShowWhenEmpty(), CommentProcessor::promptText);

    // The prompt is drawn on the first line, also while the note has the focus it
    // takes as the window opens: light glyphs there, none further down.
    auto lightPixelsIn = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.45f)
                    ++n;
        return n;
    };
    const auto empty = uitest::render (*editor);
    EXPECT_GT (lightPixelsIn (empty, { 20, 4, 300, 20 }), 40) << "the prompt is shown";
    EXPECT_EQ (lightPixelsIn (empty, { 20, 60, 300, 100 }), 0);
    saveScreenshot (*editor, "comment-editor-new");

    // The performer clicks into the note (which puts the caret where the click was)
    // and types.
    click (text);
    for (auto c : juce::String ("Capo 2"))
        text.keyPressed (juce::KeyPress (0, {}, c));
    text.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    for (auto c : juce::String ("slow intro"))
        text.keyPressed (juce::KeyPress (0, {}, c));
    EXPECT_TRUE (pumpUntil ([&] { return block.getText() == "Capo 2\nslow intro"; })) << block.getText();
    saveScreenshot (*editor, "comment-editor-typed");
}

TEST (CommentEditor, SelectsANoteStoredAsThePromptSoTypingReplacesIt)
{
    SystemLook look;
    CommentProcessor block;
    // As blocks were once made: the prompt itself stored as the note.
    const juce::String stored (CommentProcessor::promptText);
    block.setStateInformation (stored.toRawUTF8(), (int) stored.getNumBytesAsUTF8());
    EXPECT_EQ (block.getText(), stored);
    std::unique_ptr<juce::AudioProcessorEditor> editor (block.createEditor());
    auto* comment = dynamic_cast<CommentEditor*> (editor.get());
    ASSERT_NE (comment, nullptr);
    EXPECT_EQ (editor->getWidth(), 480);
    EXPECT_EQ (editor->getHeight(), 300);
    EXPECT_TRUE (editor->isResizable());

    editor->addToDesktop (0);
    editor->setVisible (true);
    auto& text = comment->getTextEditor();
    EXPECT_TRUE (pumpUntil ([&] { return text.getHighlightedRegion().getLength() == 48; }));

    // The text editor tells its listeners from the message loop.
    text.insertTextAtCaret ("X");
    EXPECT_TRUE (pumpUntil ([&] { return block.getText() == "X"; })) << block.getText();
    text.insertTextAtCaret ("\nsecond line");
    EXPECT_TRUE (pumpUntil ([&] { return block.getText() == "X\nsecond line"; })) << block.getText();
    EXPECT_EQ (text.getBounds(), juce::Rectangle<int> (2, 2, 476, 296));

    const auto file = saveScreenshot (*editor, "comment-editor");
    EXPECT_TRUE (file.existsAsFile());
    editor.reset();

    // Reopened with another note: shown, nothing selected.
    std::unique_ptr<juce::AudioProcessorEditor> again (block.createEditor());
    again->addToDesktop (0);
    again->setVisible (true);
    auto& text2 = dynamic_cast<CommentEditor*> (again.get())->getTextEditor();
    pump (100);
    EXPECT_EQ (text2.getText(), "X\nsecond line");
    EXPECT_EQ (text2.getHighlightedRegion().getLength(), 0);
    saveScreenshot (*again, "comment-editor-note");
}
