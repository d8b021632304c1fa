// The code helper: rows from the owner's system functions and the three SendOSCMessage
// forms, the filter by the word at the caret, the keys that show, move and hide it, and
// the chosen entry put in place of the word with its first placeholder selected; and
// for the real owner kinds, exactly the functions each kind's scripts may call.
#include "../scriptsystem/ScriptOwnerHarness.h"
#include "scripthost/KVCodeEditorComponent.h"
#include "scripthost/KVScriptCodeTokeniser.h"
#include "scripthost/ScriptHelperPanel.h"
#include "scripthost/SystemFunctionInfo.h"

#include <map>
#include <set>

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

TEST (ScriptHelperPanel, ListsExactlyWhatEachOwnerKindMayCall)
{
    // What the helper offers, per owner kind: the function names of its rows (the
    // three SendOSCMessage forms aside) and each row's insert text by name.
    struct Listing { std::set<juce::String> names; std::map<juce::String, juce::String> inserts; };
    std::map<ScriptOwnerKind, Listing> listings;
    const ScriptOwnerKind kinds[] = { ScriptOwnerKind::gigScript, ScriptOwnerKind::rackspace,
                                      ScriptOwnerKind::song, ScriptOwnerKind::scriptlet };

    for (auto kind : kinds)
    {
        TestScriptOwner owner (kind, "Owner");
        const auto compiled = owner.compileSource ("var x : Integer\n", false);
        ASSERT_EQ (compiled.status, CompileStatus::succeeded) << compiled.message;

        juce::CodeDocument doc;
        KVScriptCodeTokeniser tokeniser;
        KVCodeEditorComponent editor (doc, &tokeniser, &owner);
        editor.setSize (700, 500);
        editor.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, ' '));
        ASSERT_TRUE (editor.getHelperPanel().isVisible());

        const auto& entries = editor.getHelperPanel().getEntries();
        ASSERT_GT (entries.size(), 3u);
        auto& listing = listings[kind];

        for (size_t i = 0; i < entries.size() - 3; ++i)
        {
            const auto name = entries[i].insertText.upToFirstOccurrenceOf ("(", false, false);
            EXPECT_TRUE (listing.names.insert (name).second) << name << " twice";
            listing.inserts[name] = entries[i].insertText;
        }
        for (size_t i = entries.size() - 3; i < entries.size(); ++i)
            EXPECT_TRUE (entries[i].displayText.startsWith ("SendOSCMessage")) << entries[i].displayText;

        // Exactly the functions the owner's scripts can call: those its engine runs.
        std::set<juce::String> callable;
        for (auto& f : owner.getRuntimeEngine().getSystemFunctionMap())
            callable.insert (f.first);
        EXPECT_EQ (listing.names, callable) << ScriptOwnerKinds::getKindWord (kind);
    }

    // The four kinds offer four different lists.
    for (auto a : kinds)
        for (auto b : kinds)
            if (a != b)
                EXPECT_NE (listings[a].names, listings[b].names) << (int) a << " " << (int) b;

    // Blocks' parameters are a rackspace's business; a scriptlet plays notes without a block.
    EXPECT_EQ (listings[ScriptOwnerKind::rackspace].names.count ("SetParameter"), 1u);
    EXPECT_EQ (listings[ScriptOwnerKind::gigScript].names.count ("SetParameter"), 0u);
    EXPECT_EQ (listings[ScriptOwnerKind::song].names.count ("SetParameter"), 0u);
    EXPECT_NE (listings[ScriptOwnerKind::scriptlet].inserts["PlayNote"], listings[ScriptOwnerKind::rackspace].inserts["PlayNote"]);
}

TEST (ScriptHelperPanel, AScriptletsChosenFunctionIsInsertedWithItsFirstPlaceholderSelected)
{
    TestScriptOwner owner (ScriptOwnerKind::scriptlet, "Scriptlet");
    (void) owner.getScriptPrelude();   // what opening its editor does

    juce::CodeDocument doc;
    KVScriptCodeTokeniser tokeniser;
    KVCodeEditorComponent editor (doc, &tokeniser, &owner);
    editor.setSize (700, 500);
    editor.loadContent ("Initialization\n    PlayNo\nEnd\n");
    editor.moveCaretTo ({ doc, 1, 10 }, false);
    editor.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, ' '));

    auto& panel = editor.getHelperPanel();
    ASSERT_TRUE (panel.isVisible());
    ASSERT_FALSE (panel.getList().getFilteredRows().empty());
    const auto chosen = panel.getEntries()[(size_t) panel.getList().getFilteredRows().front()].insertText;
    ASSERT_TRUE (chosen.startsWith ("PlayNote(<")) << chosen;

    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (doc.getAllContent(), "Initialization\n    " + chosen + "\nEnd\n");
    const auto selected = editor.getHighlightedRegion();
    const auto text = doc.getAllContent().substring (selected.getStart(), selected.getEnd());
    EXPECT_EQ (text, chosen.fromFirstOccurrenceOf ("(", false, false).upToFirstOccurrenceOf (">", true, false));
}
