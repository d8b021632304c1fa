// The code editor: indentation on Return, "end" and braces; placeholders and Tab; the
// word at the caret and suggestions put in its place; the error band; edits marking
// the owner changed.
#include "../scriptsystem/ScriptOwnerHarness.h"
#include "scripthost/KVCodeEditorComponent.h"
#include "scripthost/KVScriptCodeTokeniser.h"
#include "scripthost/ScriptView.h"

using namespace kvtest;

namespace
{
using Position = juce::CodeDocument::Position;

/** An editor over a document; "|" in the text marks the caret. */
struct Editor
{
    explicit Editor (const juce::String& textWithCaret)
    {
        editor.setSize (600, 400);
        const int caret = textWithCaret.indexOfChar ('|');
        editor.loadContent (textWithCaret.removeCharacters ("|"));
        editor.moveCaretTo (Position (doc, juce::jmax (0, caret)), false);
    }

    /** The text with "|" at the caret and line feeds for line ends. */
    juce::String text() const
    {
        auto all = doc.getAllContent();
        const int caret = editor.getCaretPos().getPosition();
        return (all.substring (0, caret) + "|" + all.substring (caret)).replace ("\r\n", "\n");
    }

    void type (const juce::String& s)
    {
        for (auto c : s)
        {
            if (c == '\n')
                editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            else
                editor.insertTextAtCaret (juce::String::charToString (c));
        }
    }

    juce::CodeDocument doc;
    KVScriptCodeTokeniser tokeniser;
    KVCodeEditorComponent editor { doc, &tokeniser, nullptr };
};

juce::String lf (const juce::String& s)    { return s.replace ("\r\n", "\n"); }
} // namespace

TEST (KVCodeEditorComponent, IndentationOnReturnEndAndBraces)
{
    struct Case { const char* before; const char* typed; const char* after; };
    const Case cases[] = {
        // after a control word: one step deeper; the words are compared with their case
        { "    if x > 1 then|", "\n", "    if x > 1 then\n        |" },
        { "    If x > 1 then|", "\n", "    If x > 1 then\n    |" },
        { "  for i = 0; i < 3; i = i + 1 do|", "\n", "  for i = 0; i < 3; i = i + 1 do\n    |" },   // to the next tab stop
        { "while(x)|", "\n", "while(x)\n    |" },
        { "x = 1|", "\n", "x = 1\n|" },
        // a broken line keeps its text, indented like the line above
        { "    x = 1|y = 2", "\n", "    x = 1\n    |y = 2" },
        // "end" one level inside its block moves out to its "if"
        { "if a then\n    x = 1\n    end|", "\n", "if a then\n    x = 1\nend\n|" },
        // "then" on a line of its own one level deeper: two levels out
        { "if a\n    then\n        x = 1\n        end|", "\n", "if a\n    then\n        x = 1\nend\n|" },
        // an "else" between them stops the scan one level in
        { "if a\n    then x = 1\n    else\n        x = 2\n        end|", "\n",
          "if a\n    then x = 1\n    else\n        x = 2\n    end\n    |" },
        // text after "end" is kept
        { "if a then\n    x = 1\n    end // done|", "\n", "if a then\n    x = 1\nend // done\n|" },
        // braces typed on a blank line follow the block
        { "    Function f() {\n        x = 1\n        |", "}", "    Function f() {\n        x = 1\n    }|" },
        { "    Function f() {\n        x = 1\n|", "{", "    Function f() {\n        x = 1\n        {|" },
        { "x = 1\n    |", "}", "x = 1\n}|" },
        { "    Function f() {|", "\n", "    Function f() {\n        |" },
    };

    for (auto& c : cases)
    {
        Editor e (juce::String (c.before).replace ("\n", "\r\n"));
        e.type (c.typed);
        EXPECT_EQ (e.text(), c.after) << "before: " << c.before;
    }
}

TEST (KVCodeEditorComponent, PlaceholdersAreFoundAndTabWalksThem)
{
    struct Find { const char* line; int from; bool anchored; int index; const char* text; };
    const Find finds[] = {
        { "var <variable name> : <type>", 0, false, 4, "<variable name>" },
        { "var <variable name> : <type>", 5, false, 22, "<type>" },
        { "f(<arg1 : Integer>)", 0, false, 2, "<arg1 : Integer>" },
        { "if a < b then", 0, false, -1, "" },
        { "x <name>", 1, true, -1, "" },
        { "x <name>", 2, true, 2, "<name>" },
        { "< spaced name >", 0, true, 0, "< spaced name >" },
        { "short", 9, false, -1, "" },
    };

    for (auto& f : finds)
    {
        int index;
        juce::String text;
        EXPECT_EQ (findPlaceholder (f.line, f.from, index, text, f.anchored), f.index >= 0) << f.line;
        EXPECT_EQ (index, f.index) << f.line;
        EXPECT_EQ (text, f.text) << f.line;
    }

    // Tab selects the next placeholder, also some lines further; after the last it
    // goes back to the first in the ten lines above; with none it inserts spaces.
    juce::String text ("|a = <first>\r\n");
    for (int i = 0; i < 5; ++i)
        text << "\r\n";
    text << "b = <second : Integer>\r\n";
    Editor e (text);

    const auto selected = [&e] { return e.doc.getTextBetween (Position (e.doc, e.editor.getHighlightedRegion().getStart()),
                                                              Position (e.doc, e.editor.getHighlightedRegion().getEnd())); };
    const auto tab = [&e] { e.editor.keyPressed (juce::KeyPress (juce::KeyPress::tabKey)); };

    tab();
    EXPECT_EQ (selected(), "<first>");
    tab();
    EXPECT_EQ (selected(), "<second : Integer>");
    tab();
    EXPECT_EQ (selected(), "<first>");

    Editor plain ("x|");
    plain.editor.keyPressed (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_EQ (plain.text(), "x   |");
}

TEST (KVCodeEditorComponent, WordAtCaretAndSuggestions)
{
    struct Case { const char* before; const char* word; const char* suggestion; const char* after; };
    const Case cases[] = {
        // the word runs on to the next delimiter, not to the next blank
        { "x = Si| + y", "Si + y", "SineWave(<freq : Double>)", "x = SineWave(<freq : Double>)|" },
        // before "(" or "," only the letters before the caret
        { "Pri|(a)", "Pri", "Print", "Print|(a)" },
        { "f(ab|, c)", "ab", "abs", "f(abs|, c)" },
        // after a blank at the end of a line nothing is replaced
        { "x = |", "", "Round(<value : Double>)", "x = Round(<value : Double>)|" },
    };

    for (auto& c : cases)
    {
        Editor e (c.before);
        EXPECT_EQ (e.editor.wordAtCaret(), c.word) << c.before;
        e.editor.insertSuggestion (c.suggestion);

        // a suggestion with a placeholder selects it, the caret at its end
        auto expected = juce::String (c.after);
        if (juce::String (c.suggestion).contains ("<"))
        {
            const auto all = e.doc.getAllContent();
            EXPECT_EQ (all, expected.removeCharacters ("|")) << c.before;
            EXPECT_FALSE (e.editor.getHighlightedRegion().isEmpty()) << c.before;
        }
        else
        {
            EXPECT_EQ (e.text(), expected) << c.before;
        }
    }
}

TEST (KVCodeEditorComponent, ErrorBandUntilTheNextKeyAndEditsMarkTheOwner)
{
    struct MarkingOwner : TestScriptOwner
    {
        MarkingOwner() : TestScriptOwner (ScriptOwnerKind::rackspace, "Marked") {}
        void markOwnerChanged() override     { ++marks; }
        int marks = 0;
    };

    MarkingOwner owner;
    ScriptView view (&owner);
    auto& editor = *view.getCodeEditor (0);

    editor.setErrorLine (3);
    EXPECT_EQ (editor.getErrorLine(), 3);
    editor.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (editor.getErrorLine(), -1);
    EXPECT_EQ (owner.marks, 0);   // moving the caret is no edit

    editor.setErrorLine (0);
    editor.insertTextAtCaret ("x");
    EXPECT_EQ (editor.getErrorLine(), -1);
    EXPECT_EQ (owner.marks, 1);
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    editor.keyPressed (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_GE (owner.marks, 3);

    // Without a view above it, an editor marks nothing.
    Editor alone ("|");
    alone.type ("abc\n");
    EXPECT_EQ (lf (alone.doc.getAllContent()), "abc\n");
}

TEST (KVCodeEditorComponent, AutoDeclareWritesAndRewritesItsSection)
{
    struct HandlesOwner : TestScriptOwner
    {
        HandlesOwner() : TestScriptOwner (ScriptOwnerKind::rackspace, "Handles") {}
        std::vector<std::pair<juce::String, int>> getHandleDeclarations() override     { return handles; }
        std::vector<std::pair<juce::String, int>> handles;
    };

    HandlesOwner owner;
    juce::CodeDocument doc;
    KVScriptCodeTokeniser tokeniser;
    KVCodeEditorComponent editor (doc, &tokeniser, &owner);
    editor.setSize (600, 400);

    const auto autoDeclare = [&]
    {
        juce::PopupMenu menu;
        editor.addPopupMenuItems (menu, nullptr);
        editor.performPopupMenuAction (editor.getAutoDeclareItemId());
    };

    // Nothing to declare: the comment box, two empty lines, then the old (empty) text.
    autoDeclare();
    EXPECT_EQ (doc.getAllContent(), "//$<AutoDeclare>\n// DO NOT EDIT THIS SECTION MANUALLY\n\n"
                                    "// **************************************************\n"
                                    "// * Nothing to declare. Please enable some widgets *\n"
                                    "// * or blocks for scripting and auto declare again *\n"
                                    "// **************************************************\n\n"
                                    "//$</AutoDeclare>\n\n\n");
    EXPECT_FALSE (doc.getUndoManager().canUndo());

    // Handles: one line each; run again, the section is replaced in place and a caret
    // below it stays on its line of text.
    owner.handles = { { "kb", 14 }, { "vol", 21 }, { "odd", 99 } };
    doc.replaceAllContent ("var a : Integer\r\nInitialization\r\nEnd\r\n");
    autoDeclare();
    const auto once = doc.getAllContent();
    EXPECT_TRUE (once.startsWith ("//$<AutoDeclare>\n// DO NOT EDIT THIS SECTION MANUALLY\nVar\n   kb : MidiInBlock\n"
                                  "   vol : Widget\n   odd : UnknownType\n//$</AutoDeclare>\n\n\nvar a : Integer")) << once;

    editor.moveCaretTo ({ doc, 10, 3 }, false);   // in "Initialization"
    ASSERT_TRUE (doc.getLine (10).startsWith ("Initialization"));
    owner.handles = { { "kb", 14 } };
    autoDeclare();
    EXPECT_EQ (doc.getAllContent(), once.replace ("   vol : Widget\n   odd : UnknownType\n", ""));
    EXPECT_EQ (editor.getCaretPos().getLineNumber(), 8);
    EXPECT_EQ (editor.getCaretPos().getIndexInLine(), 3);
    EXPECT_TRUE (doc.getLine (8).startsWith ("Initialization"));

    // A caret inside the section goes to the line after its end marker.
    editor.moveCaretTo ({ doc, 2, 0 }, false);
    autoDeclare();
    EXPECT_TRUE (doc.getLine (editor.getCaretPos().getLineNumber() - 1).startsWith ("//$</AutoDeclare>"));

    // Offered for rackspaces only.
    TestScriptOwner song (ScriptOwnerKind::song, "Song");
    KVCodeEditorComponent songEditor (doc, &tokeniser, &song);
    juce::PopupMenu menu;
    songEditor.addPopupMenuItems (menu, nullptr);
    bool offered = false;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        offered = offered || it.getItem().text == "Auto declare blocks and widgets";
    EXPECT_FALSE (offered);
}

TEST (KVCodeEditorComponent, TemplateInsertedSelectsItsFirstPlaceholder)
{
    Editor e ("x = 1|\r\n");
    juce::PopupMenu menu;
    e.editor.buildTemplateMenu (menu, nullptr);
    e.editor.performPopupMenuAction (0x50003);   // "Integer variable"

    EXPECT_EQ (lf (e.doc.getAllContent()), "x = 1var <variable name> : Integer\n\n\n");
    const auto selected = e.editor.getHighlightedRegion();
    EXPECT_EQ (e.doc.getAllContent().substring (selected.getStart(), selected.getEnd()), "<variable name>");
}
