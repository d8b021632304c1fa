#pragma once

#include "scripthost/KVCodeEditorComponent.h"
#include "scripthost/KVScriptCodeTokeniser.h"

class KVScriptManager;

/**
    One tab of the script editor: a document, its tokeniser and the code editor over
    both, which fills the tab.

    Threads: message thread.
*/
class CodeEditorTab : public juce::Component
{
public:
    explicit CodeEditorTab (KVScriptManager* owner);
    ~CodeEditorTab() override;

    void resized() override;

    /** The point height a new tab starts with (the view then gives it the shared font). */
    static constexpr int initialFontHeight = 12;

    juce::CodeDocument document;
    KVScriptCodeTokeniser tokeniser;
    std::unique_ptr<KVCodeEditorComponent> editor;     ///< declared last: it refers to both
    KVScriptManager* scriptManager = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CodeEditorTab)
};
