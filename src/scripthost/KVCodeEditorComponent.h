#pragma once

#include "scripthost/CodeTemplateList.h"
#include "scripthost/ScriptHelperPanel.h"
#include <juce_gui_extra/juce_gui_extra.h>

class KVScriptManager;

/**
    The code editor of a script editor tab: the toolkit's code editor with what a
    KVScript author needs on top.

    - An error line, drawn as a translucent red band beneath the text and above the
      selection, which the script view sets after a compile and the next key press or
      insertion clears.
    - Automatic indentation on Return after the control words, re-indentation of a line
      that begins with "end" (any text after it on the line is kept), and indentation of
      braces typed on blank lines.
    - Code templates for the owner's kind in the context menu and behind the view's
      template button; for rackspaces, a generated section of handle declarations
      between "//$<AutoDeclare>" and "//$</AutoDeclare>".
    - Template placeholders such as "<variable name>": Tab selects the next one.
    - The code helper (ScriptHelperPanel) at the caret on Ctrl+Shift+Space, following
      the word being typed.
    - The word at the caret and the insertion of a suggestion over it.
    - Typing, Return, Tab and insertions mark the script's owner changed (through the
      ScriptView above the editor).

    Threads: message thread.
*/
class KVCodeEditorComponent : public juce::CodeEditorComponent
{
public:
    KVCodeEditorComponent (juce::CodeDocument& document, juce::CodeTokeniser* tokeniser, KVScriptManager* owner);
    ~KVCodeEditorComponent() override;

    //==============================================================================
    /** The highlighted line (-1: none); repaints when it changes. */
    void setErrorLine (int line);
    int getErrorLine() const noexcept                       { return errorLine; }

    /** The band's colour: red at alpha 0x26. */
    static constexpr juce::uint32 errorLineColour = 0x26ff0000;

    //==============================================================================
    bool keyPressed (const juce::KeyPress& key) override;
    void handleReturnKey() override;
    void handleTabKey() override;
    void handleEscapeKey() override;
    void insertTextAtCaret (const juce::String& text) override;
    void paint (juce::Graphics& g) override;

    //==============================================================================
    /** The text around the caret that a suggestion would replace (trimmed). */
    juce::String wordAtCaret();

    /** Puts the text in place of the word at the caret and selects its first
        placeholder. */
    void insertSuggestion (const juce::String& text);

    /** Selects the next template placeholder from the caret on (ten lines), else the
        first in the ten lines from ten lines above; false when there is none. */
    bool selectNextPlaceholder();

    /** Tells the owner of the view above the editor that its script was edited. */
    void markScriptChanged();

    //==============================================================================
    /** Fills the menu with the templates of the owner's kind and remembers the list
        for performPopupMenuAction. */
    void buildTemplateMenu (juce::PopupMenu& menu, KVScriptManager* owner);

    void addPopupMenuItems (juce::PopupMenu& menu, const juce::MouseEvent* event) override;
    void performPopupMenuAction (int menuItemID) override;

    /** Inserts a template and a line break at the caret and selects its first
        placeholder. */
    void insertCodeTemplate (const CodeTemplateEntry& entry);

    /** Writes (or rewrites in place) the section of the owner's handle declarations. */
    void writeAutoDeclareSection();

    /** The item id of "Auto declare blocks and widgets" in the last template menu. */
    int getAutoDeclareItemId() const noexcept               { return autoDeclareItemId; }

    static const juce::String autoDeclareStartMarker, autoDeclareEndMarker;

    /** The type name written for a handle's symbol type number. */
    static juce::String handleTypeName (int symbolType);

    ScriptHelperPanel& getHelperPanel() noexcept            { return *helperPanel; }

    /** The characters that end a word for the code helper. */
    static const juce::String wordDelimiters;

    /** Leading white space of a line, line breaks removed first. */
    static juce::String leadingWhitespaceOf (const juce::String& line);

    /** The indentation of the brace block that encloses the position (blockIndent),
        and the indentation a new line there takes (lastLineIndent); true when a line
        above opens a brace block. */
    bool computeBlockIndent (juce::CodeDocument::Position pos, const juce::String& tab,
                             juce::String& blockIndent, juce::String& lastLineIndent);

private:
    juce::CodeDocument::Position scanWordStart (juce::CodeDocument::Position p);
    juce::CodeDocument::Position scanWordEnd (juce::CodeDocument::Position p);
    void reindentEnd();
    void fillSelectionHighlight (juce::Graphics& g);

    void showHelperPanel();
    void filterHelperPanel();
    int findAutoDeclareEndLine() const;
    bool replaceAutoDeclareSection (const juce::String& section);   ///< true: replaced in place

    std::unique_ptr<ScriptHelperPanel> helperPanel;
    KVScriptManager* scriptManager = nullptr;
    const CodeTemplateList* currentTemplateList = nullptr;
    int autoDeclareItemId = 0;
    int errorLine = -1;
    juce::Colour paperColour, selectionColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVCodeEditorComponent)
};

/**
    Finds a template placeholder ("<name>" or "<name : type>") in the line from
    startIndex on; anchored, only one that begins exactly at startIndex. foundIndex is
    its index in the line, foundText its text; false (and -1, empty) when none.
*/
bool findPlaceholder (const juce::String& line, int startIndex, int& foundIndex, juce::String& foundText, bool anchored);
