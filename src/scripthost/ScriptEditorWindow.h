#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KVScriptManager;
class ScriptView;

/**
    The script editor window of one script owner (the gig script, a rackspace, the
    global rackspace, a song): a ScriptView in a window titled "Script Editor:  " and
    the owner's name.

    The owner creates it the first time its editor is shown, keeps it for its whole life
    and only hides and shows it, so the tabs and their texts survive closing. The
    window follows renames of the owner ("MSG_RACK_SPACE_MODIFIED"), keeps its place in
    the owner's scriptWindowState, and lets the application's shortcuts work while it
    has the focus (the key mappings of the main window's command manager, when a main
    window exists as it is built).

    Threads: message thread.
*/
class ScriptEditorWindow : public juce::DocumentWindow
{
public:
    explicit ScriptEditorWindow (KVScriptManager& owner);
    ~ScriptEditorWindow() override;

    /** Replaces the live tab's text (undo history cleared, caret at the start); the
        current tab and the scratch tabs stay as they are. */
    void loadContent (const juce::String& text);

    /** The live tab's text. */
    juce::String getContent() const;

    /** True when the live tab holds text that is not the owner's source. */
    bool hasUncompiledEdits() const;

    /** Retitles the window and renames the live tab after the owner's current name. */
    void updateTitles();

    /** Shows the window (centred on the mouse when the option says so), brings it to
        the front and gives the current tab's editor the focus. */
    void showEditor();

    ScriptView& getScriptView() const noexcept          { return *scriptView; }
    KVScriptManager& getScriptManager() const noexcept  { return scriptManager; }

    /** "Script Editor:  " + the owner's name. */
    static juce::String titleFor (const juce::String& ownerName)   { return "Script Editor:  " + ownerName; }

    void closeButtonPressed() override;

    /** Tells the application (its window-activation hook) that the window became
        active or inactive, as the main window does. */
    void activeWindowStatusChanged() override;
    void visibilityChanged() override;
    void moved() override;
    void resized() override;

private:
    void storeWindowState();

    ScriptView* scriptView = nullptr;       ///< owned as the content component
    KVScriptManager& scriptManager;
    juce::KeyListener* keyListener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptEditorWindow)
};
