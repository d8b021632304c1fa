/*
 * Hosts a script editor that fills the whole tab.
 */
#include "scripthost/CodeEditorTab.h"

CodeEditorTab::CodeEditorTab (KVScriptManager* owner)
    : scriptManager (owner)
{
    editor = std::make_unique<KVCodeEditorComponent> (document, &tokeniser, owner);

    const juce::Font mono (juce::Font::getDefaultMonospacedFontName(), (float) initialFontHeight, juce::Font::plain);
    editor->setFont (mono.withPointHeight ((float) initialFontHeight));
    addAndMakeVisible (*editor);
}

CodeEditorTab::~CodeEditorTab()
{
    // The editor refers to document and tokeniser, so it is destroyed before them, whatever the
    // member order.
    editor.reset();
}

void CodeEditorTab::resized()
{
    editor->setBounds (getLocalBounds());
}
