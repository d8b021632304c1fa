/*
 * Builds a resizable window around one multi-line, monospaced text editor, titled with the script
 * owner's name, and passes text in and out of it. The shared font height and style are read while
 * a window is being built.
 */
#include "script/host/ScriptEditorWindow.h"
#include "ui/WindowStateClamp.h"
#include "script/host/KVScriptManager.h"

std::atomic<float> ScriptEditorWindow::currentFontHeight { 12.0f };
std::atomic<int> ScriptEditorWindow::currentFontStyleFlags { 0 };

ScriptEditorWindow::ScriptEditorWindow (KVScriptManager& owner)
    : juce::DocumentWindow (owner.getScriptOwnerName(), juce::Colours::darkgrey, juce::DocumentWindow::allButtons, true)
{
    auto text = std::make_unique<juce::TextEditor> ("code");
    text->setMultiLine (true, false);
    text->setReturnKeyStartsNewLine (true);
    text->setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), currentFontHeight.load(), currentFontStyleFlags.load()));
    editor = text.get();
    // The window takes ownership here; the plain editor pointer kept above stays usable while this
    // content is in place.
    setContentOwned (text.release(), false);
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setSize (700, 500);

    // Comes after setSize so that a saved placement replaces the default 700 by 500.
    if (owner.scriptWindowState.isNotEmpty())
        restoreWindowStateFromString (WindowStateClamp::clampToScreens (owner.scriptWindowState));
}

ScriptEditorWindow::~ScriptEditorWindow() = default;

void ScriptEditorWindow::loadContent (const juce::String& text)
{
    // With false, listeners get no text-change message for text loaded by the program.
    editor->setText (text, false);
}

juce::String ScriptEditorWindow::getContent() const
{
    return editor->getText();
}
