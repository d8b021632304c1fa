// The code helper: rows from the owner's system functions and the three SendOSCMessage
// forms, the filter by the word at the caret, the keys that show, move and hide it, and
// the chosen entry put in place of the word with its first placeholder selected.
#include "../system/ScriptOwnerHarness.h"
#include "script/host/KVCodeEditorComponent.h"
#include "script/host/KVScriptCodeTokeniser.h"
#include "script/host/ScriptHelperPanel.h"
#include "script/host/SystemFunctionInfo.h"

using namespace kvtest;

namespace
{
/** An owner offering a handful of functions. */
struct FunctionsOwner : TestScriptOwner
{
    FunctionsOwner() : TestScriptOwner (ScriptOwnerKind::rackspace, "Helper") {}

    int getNumBuiltinDeclarations() override            { return (int) functions.size(); }
    SystemFunctionInfo getBuiltinDeclaration (int i) override
    {
        SystemFunctionInfo info;
        info.name = functions[(size_t) i][0];
        info.declaration = functions[(size_t) i][1];
        info.parameterHint = functions[(size_t) i][2];
        info.description = functions[(size_t) i][3];
        return info;
    }

    std::vector<std::array<juce::String, 4>> functions {
        { "Size", "function Size(a : array) autotype returns integer system", "(<a : array>)", "Returns the size of an array" },
        { "ResizeWindow", "function ResizeWindow(w : integer, h : integer) system", "(<w : integer>, <h : integer>)", "Resizes" },
        { "Print", "function Print(s : string) system", "(<s : string>)", "Prints to the log" },
        { "Odd", "Odd(x : integer)", "(<x : integer>)", "Declared without the words" },
    };
};

struct Helper
{
    Helper()
    {
        editor.setSize (700, 500);
        editor.loadContent ("x = ");
        editor.moveCaretTo ({ doc, 0, 4 }, false);
    }

    ScriptHelperPanel& panel()                   { return editor.getHelperPanel(); }
    ScriptHelperPanel::SuggestionsListBox& list(){ return panel().getList(); }
    void key (int code, juce::ModifierKeys m = {}, juce::juce_wchar c = 0)   { editor.keyPressed (juce::KeyPress (code, m, c)); }
    void openHelper()   { key (juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, ' '); }

    FunctionsOwner owner;
    juce::CodeDocument doc;
    KVScriptCodeTokeniser tokeniser;
    KVCodeEditorComponent editor { doc, &tokeniser, &owner };
};
} // namespace

TEST (ScriptHelperPanel, RowsFromTheCatalogueRecords)
{
    struct Case { const char* declaration; const char* display; };
    const Case cases[] = {
        { "function Size(a : array) autotype returns integer system", "Size(a : array) autotype returns integer" },
        { "function Print(s : string) system", "Print(s : string)" },
        { "Odd(x : integer)", "Odd(x : integer)" },
    };

    for (auto& c : cases)
    {
        SystemFunctionInfo info;
        info.name = "N";
        info.declaration = c.declaration;
        info.parameterHint = "(<p>)";
        info.description = "D";
        const auto entry = ScriptHelperPanel::getFunctionEntry (info);
        EXPECT_EQ (entry.displayText, c.display);
        EXPECT_EQ (entry.insertText, "N(<p>)");
        EXPECT_EQ (entry.description, "D");
    }

    Helper h;
    h.panel().loadEntries();
    ASSERT_EQ (h.panel().getEntries().size(), 7u);   // the functions first, the three forms last
    EXPECT_EQ (h.panel().getEntries()[0].displayText, "Size(a : array) autotype returns integer");
    EXPECT_TRUE (h.panel().getEntries()[4].displayText.startsWith ("SendOSCMessage{address : OSCAddress, values}"));
    EXPECT_TRUE (h.panel().getEntries()[6].insertText.startsWith ("SendOSCMessage { <address : OSCAddress>, <value> } {"));

    // An owner without functions: the three forms.
    TestScriptOwner bare (ScriptOwnerKind::song, "Bare");
    ScriptHelperPanel alone (&bare);
    alone.loadEntries();
    EXPECT_EQ (alone.getEntries().size(), 3u);
}

TEST (ScriptHelperPanel, FilterKeysAndChoosing)
{
    Helper h;
    h.doc.replaceAllContent ("x = SIZ");
    h.editor.moveCaretTo ({ h.doc, 0, 7 }, false);

    h.openHelper();
    ASSERT_TRUE (h.panel().isVisible());
    EXPECT_EQ (h.list().filterText, "SIZ");
    EXPECT_EQ (h.list().getFilteredRows(), (std::vector<int> { 0, 1 }));   // Size, ResizeWindow (any case)
    EXPECT_EQ (h.panel().getDescription().getText(), "Returns the size of an array");
    const auto caret = h.editor.getCaretRectangle();
    EXPECT_EQ (h.panel().getPosition(), juce::Point<int> (caret.getX(), caret.getBottom()));

    // Cursor down moves the list's selection, not the caret.
    h.key (juce::KeyPress::downKey);
    EXPECT_EQ (h.list().getSelectedRow(), 1);
    EXPECT_EQ (h.panel().getDescription().getText(), "Resizes");
    EXPECT_EQ (h.editor.getCaretPos().getPosition(), 7);
    h.key (juce::KeyPress::upKey);

    // Typing narrows or widens the list; nothing matching shows every entry.
    h.editor.insertTextAtCaret ("zzz");
    EXPECT_TRUE (h.list().getFilteredRows().empty());
    EXPECT_EQ (h.list().getNumRows(), 7);
    for (int i = 0; i < 3; ++i)
        h.key (juce::KeyPress::backspaceKey);
    EXPECT_EQ (h.list().getFilteredRows().size(), 2u);

    // Return puts the chosen call in place of the word and selects its placeholder.
    h.key (juce::KeyPress::returnKey);
    EXPECT_FALSE (h.panel().isVisible());
    EXPECT_EQ (h.doc.getAllContent(), "x = Size(<a : array>)");
    const auto selected = h.editor.getHighlightedRegion();
    EXPECT_EQ (h.doc.getAllContent().substring (selected.getStart(), selected.getEnd()), "<a : array>");

    // Ctrl+Shift+Space again hides it; "(" hides it.
    h.openHelper();
    EXPECT_TRUE (h.panel().isVisible());
    h.openHelper();
    EXPECT_FALSE (h.panel().isVisible());
    h.editor.moveCaretToEnd (false);
    h.openHelper();
    ASSERT_TRUE (h.panel().isVisible());
    h.editor.insertTextAtCaret ("(");
    EXPECT_FALSE (h.panel().isVisible());
}
