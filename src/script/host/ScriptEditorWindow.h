#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>

class KVScriptManager;

/**
    The script editor window of one script owner.

    This is the minimal form that the script editor will replace: a window named after
    the owner that shows the owner's source text, and the font state that the options
    store saves with "ScriptEditorFontName", "ScriptEditorFontHeight" and
    "ScriptEditorFontStyle".

    Threads: message thread.
*/
class ScriptEditorWindow : public juce::DocumentWindow
{
public:
    explicit ScriptEditorWindow (KVScriptManager& owner);
    ~ScriptEditorWindow() override;

    /** Shows the text in the editor. */
    void loadContent (const juce::String& text);

    /** The text the editor shows. */
    juce::String getContent() const;

    void closeButtonPressed() override              { setVisible (false); }

    /** The editor's current font height (initially 12). */
    static std::atomic<float> currentFontHeight;

    /** The editor's current font style flags (initially 0). */
    static std::atomic<int> currentFontStyleFlags;

private:
    juce::TextEditor* editor = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptEditorWindow)
};
