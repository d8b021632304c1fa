// The script view: live and scratch tabs, Compile from the live tab with its log, caret
// and error band, the unreplaced-template message, script files (CR LF, no BOM, whole
// or not at all, a failed save reported), the recent list and the shared font.
#include "../scriptsystem/ScriptOwnerHarness.h"
#include "MessagePump.h"
#include "PipeReleaser.h"
#include "Screenshot.h"
#include "WidgetLookDoubles.h"
#include "TempFolder.h"
#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/FileChooserService.h"
#include "base/KVOptionsFile.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/OptionKeys.h"
#include "scripthost/KVCodeEditorComponent.h"
#include "scripthost/ScriptEditorWindow.h"
#include "scripthost/ScriptView.h"
#include "script/vm/KVScriptAssembler.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "script/vm/ScriptRunWatchdog.h"

using namespace kvtest;

namespace
{
/** A rackspace-kind owner named Piano with its editor window (created, not shown). */
struct ViewFixture : public ::testing::Test
{
    // The members, the owner included, exist before this body runs. The global broadcaster and bus
    // are swapped for the fixture's own before showScriptEditor, and the old pointers are kept for
    // the destructor. Showing and then hiding leaves a window behind, which view() relies on.
    ViewFixture()
    {
        catalogueLookAndFeel();   // the application's look, as screenshots show it
        previousBroadcaster = KorvaneNotificationSystem::getGlobalsBroadcaster();
        previousBus = KorvaneNotificationSystem::getGlobalsBus();
        KorvaneNotificationSystem::setGlobalsBroadcaster (&broadcaster);
        KorvaneNotificationSystem::setGlobalsBus (&bus);
        broadcaster.addActionListener (&bus);
        owner.showScriptEditor();
        owner.hideScriptEditor();
    }

    // Runs before any member is destroyed, so the script is cleared while the fixture's bus is
    // still installed. The globals must be put back here, or they would point at dead objects in
    // the next test. The listener is removed because the bus is destroyed before the broadcaster
    // that holds it.
    ~ViewFixture() override
    {
        owner.clearScript();
        broadcaster.removeActionListener (&bus);
        KorvaneNotificationSystem::setGlobalsBus (previousBus);
        KorvaneNotificationSystem::setGlobalsBroadcaster (previousBroadcaster);
    }

    // Dereferences the window unchecked, so it is valid only while the owner keeps its editor
    // window. The helpers below all go through it.
    ScriptView& view()                  { return owner.getScriptEditorWindow()->getScriptView(); }
    // The index must belong to an existing tab, since the pointer is not checked. Tab 0 is the
    // live one.
    KVCodeEditorComponent& tab (int i)  { return *view().getCodeEditor (i); }
    juce::String text (int i)           { return tab (i).getDocument().getAllContent(); }
    juce::StringArray tabNames()        { return view().getTabs().getTabNames(); }
    juce::Colour logColour()            { return view().getLog().findColour (juce::TextEditor::textColourId); }

    // Replaces the whole text of a tab instead of sending keys. It also makes that tab the current
    // one, so a test that needs another tab in front has to select it afterwards.
    void type (int tabIndex, const juce::String& s)
    {
        view().getTabs().setCurrentTabIndex (tabIndex);
        tab (tabIndex).loadContent (s);
    }

    juce::ActionBroadcaster broadcaster;
    KorvaneNotificationSystem bus { "Globals" };
    juce::ActionBroadcaster* previousBroadcaster = nullptr;
    KorvaneNotificationSystem* previousBus = nullptr;
    ScriptCallbackScheduler scheduler;
    // Declared last and therefore destroyed first, while the scheduler, bus and broadcaster still
    // exist.
    TestScriptOwner owner { ScriptOwnerKind::rackspace, "Piano" };
};

using ScriptViewTabs = ViewFixture;
using ScriptViewCompile = ViewFixture;
using ScriptViewFiles = ViewFixture;

/** A script whose line 12 holds an unreplaced placeholder at column 4. */
juce::String scriptWithPlaceholder()
{
    juce::String s;
    for (int i = 1; i < 12; ++i)
        s << "var v" << i << " : Integer\r\n";
    s << "var <variable name> : Integer\r\n";
    return s;
}
} // namespace

TEST_F (ScriptViewTabs, LiveTabAndScratchTabs)
{
    EXPECT_EQ (tabNames(), juce::StringArray ("Piano Script (Live)"));
    EXPECT_EQ (view().getTabs().getTabBackgroundColour (0), juce::Colour (0xff006400));

    // Finds a button by component name among the view's direct children. The click is only posted,
    // so the loop runs for 10 ms before returning. A name that matches nothing is passed over
    // silently, and only the checks after the call would show it.
    const auto click = [this] (const char* name)
    {
        for (auto* c : view().getChildren())
            if (c->getName() == name)
                if (auto* button = dynamic_cast<juce::Button*> (c))
                    button->triggerClick();
        pump (10);
    };

    click ("btnAddTab");
    click ("btnAddTab");
    EXPECT_EQ (tabNames(), juce::StringArray ({ "Piano Script (Live)", "New Script", "New Script" }));
    // A new tab goes to the end and becomes current.
    EXPECT_EQ (view().getTabs().getCurrentTabIndex(), 2);
    EXPECT_EQ (view().getTabs().getTabBackgroundColour (2), juce::Colours::white);

    // Removing tab 2 leaves tab 1 current; removing tab 1 of three leaves the former
    // tab 2, now tab 1, current.
    type (2, "two");
    click ("btnRemoveTab");
    EXPECT_EQ (view().getTabs().getNumTabs(), 2);
    EXPECT_EQ (view().getTabs().getCurrentTabIndex(), 1);

    // Back to three tabs, now with a known text in the last one, so the check on text (1) can tell
    // which of the two scratch tabs survived.
    click ("btnAddTab");
    type (2, "former two");
    view().getTabs().setCurrentTabIndex (1);
    click ("btnRemoveTab");
    EXPECT_EQ (view().getTabs().getCurrentTabIndex(), 1);
    EXPECT_EQ (text (1), "former two");

    // The live tab cannot be removed.
    DialogService::ScopedHandler boxes (0);
    view().getTabs().setCurrentTabIndex (0);
    click ("btnRemoveTab");
    // Asserted, not expected, because the next lines index the first request.
    ASSERT_EQ (boxes.getRequests().size(), 1u);
    EXPECT_EQ (boxes.getRequests()[0].title, "Cannot remove tab");
    EXPECT_EQ (boxes.getRequests()[0].message, "You cannot remove the active script tab.");
    EXPECT_EQ (view().getTabs().getNumTabs(), 2);

    // A scratch tab copied into the live tab replaces its text, compiles nothing.
    type (1, "var fromScratch : Integer");
    // type() has just made the scratch tab current, and the current tab is the one copied.
    click ("btnCopyToRackspace");
    EXPECT_EQ (view().getTabs().getCurrentTabIndex(), 0);
    EXPECT_EQ (text (0), "var fromScratch : Integer");
    // The owner's source would be filled by a compile, so empty here means that only the editor
    // text changed.
    EXPECT_EQ (owner.getSource(), "");
}

TEST_F (ScriptViewCompile, CompileTakesTheLiveTabAndShowsTheResult)
{
    // Collects the script log, where Print output goes. The compile result is read from the view's
    // own log instead.
    ScriptLogCapture log;
    type (0, "var x : Integer\r\nInitialization\r\n  Print(\"hello from the editor\")\r\nEnd\r\n");
    view().addEditorTab();
    // The scratch tab is left in front with text that cannot compile, so success below can only
    // come from the live tab.
    type (1, "this is not a script");
    tab (0).moveCaretTo ({ tab (0).getDocument(), 1, 4 }, false);

    view().compileLiveTab();

    EXPECT_EQ (view().getTabs().getCurrentTabIndex(), 0);
    EXPECT_EQ (owner.getSource(), text (0));
    EXPECT_EQ (text (1), "this is not a script");
    EXPECT_TRUE (view().getLog().getText().endsWith ("Compilation successful.\n")) << view().getLog().getText();
    EXPECT_EQ (logColour(), juce::Colour (0xff006400));
    EXPECT_EQ (tab (0).getCaretPos().getLineNumber(), 1);
    EXPECT_EQ (tab (0).getCaretPos().getIndexInLine(), 4);
    EXPECT_FALSE (tab (0).getDocument().getUndoManager().canUndo());
    EXPECT_EQ (tab (0).getErrorLine(), -1);
    // The compile result can be read as soon as compileLiveTab returns, but the script's own
    // output is waited for with the message loop running.
    EXPECT_TRUE (pumpUntil ([&] { return log.getLines().joinIntoString ("\n").contains ("hello from the editor"); }))
        << log.getLines().joinIntoString ("\n");
    pump (50);
    saveScreenshot (view(), "script-editor-compile-success");

    // A syntax error: message in dark red, caret at the error, its line banded until
    // the next key.
    type (0, "var x : Integer\r\nvar y : Integer\r\nvar ) : Integer\r\n");
    // Puts a scratch tab in front again, so the next check shows that compiling switches back to
    // the live tab.
    view().getTabs().setCurrentTabIndex (1);
    view().compileLiveTab();
    EXPECT_EQ (view().getTabs().getCurrentTabIndex(), 0);
    EXPECT_TRUE (view().getLog().getText().contains ("Line 3")) << view().getLog().getText();
    EXPECT_EQ (logColour(), juce::Colour (0xff8b0000));
    EXPECT_EQ (tab (0).getErrorLine(), 2);
    EXPECT_EQ (tab (0).getCaretPos().getLineNumber(), 2);
    view().addEditorTab();
    type (2, "// a scratch tab");
    // Switching away and back sends no key to the live tab. The band lasts until the key press
    // below.
    view().getTabs().setCurrentTabIndex (0);
    pump (50);
    saveScreenshot (view(), "script-editor-syntax-error");

    // The key is handed straight to the editor, so no keyboard focus is needed. An arrow key is
    // enough to drop the band, although it changes no text.
    tab (0).keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_EQ (tab (0).getErrorLine(), -1);

    // An empty live tab: the compiler's message in black, no band, caret left alone.
    type (0, "  \r\n");
    tab (0).moveCaretTo ({ tab (0).getDocument(), 1, 0 }, false);
    view().compileLiveTab();
    EXPECT_EQ (view().getLog().getText(), "Nothing to compile, but the answer is still 42 :)\n");
    EXPECT_EQ (logColour(), juce::Colour (0xff000000));
    EXPECT_EQ (tab (0).getErrorLine(), -1);
}

TEST_F (ScriptViewCompile, UnreplacedTemplateIsNamed)
{
    type (0, scriptWithPlaceholder());
    view().compileLiveTab();

    const auto log = view().getLog().getText();
    EXPECT_EQ (log, "Syntax Error: Line 12, Col 5: Code template <variable name> not replaced. \n"
                    "Press TAB within the editor to highlight a template and replace it.\n");
    EXPECT_EQ (tab (0).getErrorLine(), 11);
    EXPECT_EQ (tab (0).getCaretPos().getLineNumber(), 11);
    EXPECT_EQ (tab (0).getCaretPos().getIndexInLine(), 4);
    pump (50);
    saveScreenshot (view(), "script-editor-unreplaced-template");

    // A "<" that starts no placeholder keeps the compiler's own message and the caret.
    type (0, "var x : Integer\r\nx < 3\r\n");
    // The caret is parked on the first line, away from the error on the second, so any move would
    // be noticed.
    tab (0).moveCaretTo ({ tab (0).getDocument(), 0, 2 }, false);
    view().getLog().clear();
    // The result is built by hand and passed to showCompileResult, so the message is fixed and no
    // compile runs. Column 3 is the "<" of "x < 3", counted from one.
    KVScriptCompiler::Result r;
    r.status = CompileStatus::failed;
    r.message = "Rack (Rackspace) - Syntax Error in \"Main\": Line 2, Col 3: Extraneous input '<'";
    r.line = 2;
    r.column = 3;
    view().showCompileResult (r);
    EXPECT_EQ (view().getLog().getText(), r.message + "\n");
    EXPECT_EQ (tab (0).getCaretPos().getLineNumber(), 0);
    EXPECT_EQ (tab (0).getErrorLine(), 1);
}

TEST_F (ScriptViewCompile, ACleanUpThatNeverEndsIsStoppedAndCompileGoesOn)
{
    // The loaded program's "$sysclean" loops for ever; Compile runs it on this thread.
    const auto limitBefore = ScriptRunWatchdog::getLimitMs();
    // The limit is shared by the whole process, so the old value is kept and put back on the last
    // line. The checks in between are expectations, not assertions, so a failed one does not skip
    // that step.
    ScriptRunWatchdog::setLimitMs (300);

    KVScriptAssembler a;
    // "$sysinit" stops at once, while "$sysclean" is a single jump to its own label and never ends
    // by itself.
    a.setCallbackHere ("$sysinit");
    a.emit (KVOpcode::Stop);
    a.setCallbackHere ("$sysclean");
    auto loop = a.newLabel();
    a.place (loop);
    a.emitJump (KVOpcode::Jump, loop);
    a.finish();
    // Loaded straight into the engine, without the compiler. The owner's system callbacks are
    // resolved afterwards, since they belong to the program just loaded.
    owner.getRuntimeEngine().loadProgram (a, {});
    owner.resolveSystemCallbacks();

    ScriptLogCapture log;
    type (0, "var x : Integer\r\n");
    // Compiling a valid script first runs the clean-up of the loaded program. That is cut off
    // after 300 ms, and the new script must still be compiled and installed.
    view().compileLiveTab();

    EXPECT_TRUE (log.getLines().joinIntoString ("\n").contains ("Script stopped: $sysclean ran longer than 300 ms"))
        << log.getLines().joinIntoString ("\n");
    EXPECT_TRUE (view().getLog().getText().contains ("Compilation successful.")) << view().getLog().getText();
    EXPECT_TRUE (owner.getRuntimeEngine().hasProgram());
    EXPECT_TRUE (owner.isScriptingEnabled());
    ScriptRunWatchdog::setLimitMs (limitBefore);
}

TEST_F (ScriptViewFiles, SavedScriptsAreCrLfWithoutBomAndLoadBack)
{
    TempFolder folder;
    const auto file = folder / "Foo.kvscript";
    // One line ending of each kind: a lone LF, a CR LF and a lone CR. Each must come out as
    // exactly one CR LF, so the existing pair must not be doubled. The two-byte character shows
    // that the text is written as UTF-8.
    const auto mixed = juce::String::fromUTF8 ("var a : Integer\nvar b : Integer\r\nvar \xc3\xa4 : Integer\r");

    ASSERT_TRUE (ScriptView::writeScriptFile (file, mixed).wasOk());
    juce::MemoryBlock bytes;
    // Read as raw bytes, so no text loading can hide a changed line ending.
    file.loadFileAsData (bytes);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes.getData(), (int) bytes.getSize()),
               juce::String::fromUTF8 ("var a : Integer\r\nvar b : Integer\r\nvar \xc3\xa4 : Integer\r\n"));
    // 0xef is the first byte of a UTF-8 byte order mark.
    EXPECT_NE ((unsigned char) bytes[0], 0xef);

    // Loaded back and saved again: the same bytes.
    view().addEditorTab();
    // Loads into the current tab, here the one just added, which takes the file's name without its
    // extension.
    view().loadScriptFile (file);
    EXPECT_EQ (tabNames()[1], "Foo");
    const auto again = folder / "Again.kvscript";
    // Answers each save request with the same file, so the live tab's save further down writes to
    // it too. The bytes are compared before that happens.
    FileChooserService::ScopedHandler chooser ([&] (const FileChooserService::Request&) { return std::optional<juce::File> (again); });
    view().saveScriptToFile();
    juce::MemoryBlock bytesAgain;
    again.loadFileAsData (bytesAgain);
    EXPECT_EQ (bytesAgain, bytes);
    EXPECT_EQ (tabNames()[1], "Again");

    // The live tab proposes the owner's name and keeps its own.
    view().getTabs().setCurrentTabIndex (0);
    view().saveScriptToFile();
    // back() is the newest request, the one made for the live tab.
    EXPECT_EQ (chooser.getRequests().back().initialLocation.getFileName(), "Piano Script");
    EXPECT_EQ (chooser.getRequests().back().title, "Save script to file");
    EXPECT_EQ (tabNames()[0], "Piano Script (Live)");
}

TEST_F (ScriptViewFiles, AFailedSaveIsReportedAndTheTabKeepsItsName)
{
    TempFolder folder;
    // The parent folder does not exist, so the write has to fail whatever rights the test runs
    // with.
    const auto target = (folder / "no such folder").getChildFile ("Lost.kvscript");

    view().addEditorTab();
    type (1, "var kept : Integer");
    FileChooserService::ScopedHandler chooser ([&] (const FileChooserService::Request&) { return std::optional<juce::File> (target); });
    // Catches the error box, so the test can read its title and message.
    DialogService::ScopedHandler boxes (0);
    view().saveScriptToFile();

    ASSERT_EQ (boxes.getRequests().size(), 1u);
    EXPECT_EQ (boxes.getRequests()[0].title, "Error");
    EXPECT_TRUE (boxes.getRequests()[0].message.startsWith ("The script could not be saved.")) << boxes.getRequests()[0].message;
    // A scratch tab takes the name of its file only after a successful save, so this one is still
    // called "New Script".
    EXPECT_EQ (tabNames()[1], "New Script");
    EXPECT_FALSE (target.exists());
    EXPECT_EQ (text (1), "var kept : Integer");
}

TEST_F (ScriptViewFiles, APipeOrDeviceIsNeverOpenedAndTheBoxSaysWhy)
{
    // A pipe named like a script would block the window in open() for good; a reader
    // stuck on it is let go (so a fault fails here rather than hanging) and counted.
    TempFolder folder;
    kvtest::PipeReleaser pipes;
    const auto pipe = folder / "Pipe.kvscript";
    // Without a real pipe the checks below would prove nothing, so the test stops here if none can
    // be made.
    ASSERT_TRUE (pipes.make (pipe));

    view().addEditorTab();
    type (1, "var kept : Integer");

    // Two kinds of file that are not regular: opening the pipe to read can block until a writer
    // comes, and reading /dev/zero never reaches an end.
    for (auto& file : { pipe, juce::File ("/dev/zero") })
    {
        // A new handler for each file, so each must produce exactly one box of its own.
        DialogService::ScopedHandler boxes (0);
        view().loadScriptFile (file);

        ASSERT_EQ (boxes.getRequests().size(), 1u) << file.getFullPathName();
        EXPECT_EQ (boxes.getRequests()[0].title, "Script not loaded");
        EXPECT_EQ (boxes.getRequests()[0].message, file.getFullPathName() + "\n\nThis is not a regular file (a pipe, device or socket)");
        EXPECT_EQ (text (1), "var kept : Integer") << "the tab keeps its text";
    }

    // A release is counted when a reader had to be let go, so zero means that loading turned the
    // pipe down without opening it.
    EXPECT_EQ (pipes.getReleases(), 0) << "the pipe was opened";
}

TEST_F (ScriptViewFiles, RecentListKeepsTenNewestFirst)
{
    TempFolder folder;
    juce::StringArray paths;
    for (int i = 0; i < 11; ++i)
    {
        const auto f = folder / ("s" + juce::String (i) + ".kvscript");
        f.replaceWithText ("var s" + juce::String (i) + " : Integer");
        paths.add (f.getFullPathName());
    }

    auto& props = *getAppProperties().getPropertiesFile();
    // Takes ten paths starting at index 1, so the stored list is already full with s1 to s10 and
    // does not yet hold s0.
    props.setValue (OptionKeys::recentScriptFiles, paths.joinIntoString ("\n", 1, 10));

    juce::File answer (paths[0]);
    // The answer is captured by reference, so assigning to it later changes which file the next
    // load picks.
    FileChooserService::ScopedHandler chooser ([&] (const FileChooserService::Request& r)
    {
        EXPECT_EQ (r.title, "Select a script to load");
        EXPECT_EQ (r.patterns, "*.kvscript");
        return std::optional<juce::File> (answer);
    });

    // Loading s0 puts it in front and pushes out s10, the oldest, which keeps the list at ten. The
    // live tab is current, so it receives the text.
    view().loadScriptFile();
    auto recent = juce::StringArray::fromLines (props.getValue (OptionKeys::recentScriptFiles));
    EXPECT_EQ (recent.size(), 10);
    EXPECT_EQ (recent[0], paths[0]);
    EXPECT_FALSE (recent.contains (paths[10]));
    EXPECT_EQ (text (0), "var s0 : Integer");
    EXPECT_EQ (tabNames()[0], "Piano Script (Live)");   // the live tab keeps its name

    // s5 is in the list already, so loading it only reorders the entries and none drops out.
    answer = juce::File (paths[5]);
    view().loadScriptFile();
    recent = juce::StringArray::fromLines (props.getValue (OptionKeys::recentScriptFiles));
    EXPECT_EQ (recent.size(), 10);
    EXPECT_EQ (recent[0], paths[5]);
    // Searches from index 1, past the entry in front, so a second copy of the path would be found.
    EXPECT_EQ (recent.indexOf (paths[5], false, 1), -1);   // moved, not duplicated
    // The properties outlive this test, so the paths are removed before they can show up in
    // another one.
    props.removeValue (OptionKeys::recentScriptFiles);
}

TEST_F (ScriptViewTabs, TemplateMenuAndCodeHelperPictures)
{
    owner.showScriptEditor();
    view().setSize (600, 560);   // room below the caret for the whole helper with its description
    type (0, "var x : Integer\r\nInitialization\r\n    Pri");
    // Four spaces and "Pri" make seven characters, so the caret sits right after the unfinished
    // word that the helper is to complete.
    tab (0).moveCaretTo ({ tab (0).getDocument(), 2, 7 }, false);
    view().triggerEditorShortcut();
    EXPECT_TRUE (tab (0).getHelperPanel().isVisible());
    pump (50);
    saveScreenshot (view(), "script-editor-code-helper");
    tab (0).handleEscapeKey();
    EXPECT_FALSE (tab (0).getHelperPanel().isVisible());

    // The click is made inside the callback because the menu it opens is the window to be
    // pictured.
    saveScreenshotOfNextWindow ([&]
    {
        for (auto* c : view().getChildren())
            if (c->getName() == "btnInsertTemplate")
                if (auto* b = dynamic_cast<juce::Button*> (c))
                    b->triggerClick();
    }, "script-editor-template-menu");
    // The menu would otherwise stay open after the picture, and the loop then runs briefly so that
    // it can go away.
    juce::PopupMenu::dismissAllActiveMenus();
    pump (20);
}

TEST_F (ScriptViewTabs, FontChangeReachesEveryEditorAndTheOptions)
{
    auto& props = getAppProperties();   // the application's store exists before any editor
    // A second owner of another kind with its own window. With the extra tab, the font has to
    // reach both the live and the scratch editor of a view on which setFont was never called.
    TestScriptOwner other (ScriptOwnerKind::gigScript, "Gig");
    other.showScriptEditor();
    auto& otherView = other.getScriptEditorWindow()->getScriptView();
    otherView.addEditorTab();

    const juce::Font chosen (juce::Font::getDefaultMonospacedFontName(), 17.0f, juce::Font::bold);
    view().setFont (chosen);

    // True only if each editor in the view has the new size and style. The height is cut to a
    // whole number before it is compared.
    const auto reached = [&] (ScriptView& v)
    {
        bool all = true;
        v.forEachCodeEditor ([&] (KVCodeEditorComponent& e) { all = all && (int) e.getFont().getHeight() == 17 && e.getFont().isBold(); });
        return all;
    };
    // Waits with the message loop running, since the change need not have reached the other window
    // when setFont returns.
    EXPECT_TRUE (pumpUntil ([&] { return reached (view()) && reached (otherView); }));

    auto& file = *props.getPropertiesFile();
    EXPECT_EQ (file.getIntValue (OptionKeys::ScriptEditorFontHeight), 17);
    EXPECT_EQ (file.getIntValue (OptionKeys::ScriptEditorFontStyle), (int) juce::Font::bold);
    EXPECT_EQ (file.getValue (OptionKeys::ScriptEditorFontName), chosen.getTypefaceName());

    saveScreenshotOfNextWindow ([&]
    {
        for (auto* c : otherView.getChildren())
            if (c->getName() == "btnFont")
                if (auto* b = dynamic_cast<juce::Button*> (c))
                    b->triggerClick();
    }, "script-editor-font-callout");

    // The font is shared and stored in the options, so a plain 12 point font is set again for
    // whatever runs next. The loop runs while the second window still exists.
    view().setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain));
    pump (20);
    // Clears the second owner before it goes out of scope, as the fixture's destructor does for
    // its own.
    other.clearScript();
}
