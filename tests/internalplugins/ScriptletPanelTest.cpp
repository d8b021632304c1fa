// The Scriptlet block's editor: parameter rows, the message line, the buttons and the
// "User Variables" dialog, with screenshots of each state.
#include "internalplugins/ScriptletPanel.h"
#include "internalplugins/ScriptletProcessor.h"
#include "internalplugins/ScriptletProcessorEditor.h"
#include "internalplugins/ScriptletVariablesComponent.h"
#include "base/DialogService.h"
#include "ui/MultiFieldQueryDialog.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "widgets/VantorSlider.h"
#include "MessagePump.h"
#include "Screenshot.h"
#include "WidgetLookDoubles.h"
#include "../ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace kvtest;

namespace
{
    // Opens the block's real editor and checks what the panel shows against what the block holds.
    // In the fixture tests a script is compiled into the block, the editor is created from that
    // block, and the message loop is pumped so that queued updates reach the widgets. Checks then
    // run both ways: block changes must appear in rows and labels, and clicks or dialog edits must
    // arrive in the block. Boxes and modal dialogs are answered by hooks, which have to be in
    // place before the call that opens them.
    const char* threeParameters = "var level : Parameter = 0.25 Tooltip \"how loud\"\n"
                                  "var steps : Subrange Parameter 1..5 = 3\n"
                                  "var mode : Discrete Parameter \"Up\", \"Down\", \"Both\" = \"Down\"\n"
                                  "Initialization\n    SetDisplayMessage(\"Ready: \" + GetUserVariable(\"Key\"))\nEnd\n";

    // The member order matters: the editor is declared last and so goes first, then the block it
    // edits, then the scheduler.
    struct Fixture : public ::testing::Test
    {
        Fixture()   { catalogueLookAndFeel(); block.prepareToPlay (48000.0, 64); }

        ~Fixture() override
        {
            // The editor is deleted by hand, before the members go, so that messages its deletion
            // leaves in the queue run while the block and the scheduler still exist.
            editor.reset();
            pump (20);
        }

        void compile (const juce::String& source)
        {
            block.setSource (source);
            KVScriptManager::CompileResult result;
            block.compile (result, true);
            ASSERT_EQ (result.status, CompileStatus::succeeded) << result.message;
        }

        ScriptletPanel& openEditor()
        {
            // The caller owns the editor that createEditorIfNeeded() returns, so the unique_ptr
            // takes it over; an editor of another type would give null here.
            editor.reset (dynamic_cast<ScriptletProcessorEditor*> (block.createEditorIfNeeded()));
            EXPECT_NE (editor, nullptr);
            pump (50);
            return editor->getPanel();
        }

        ScriptCallbackScheduler scheduler;
        ScriptletProcessor block;
        std::unique_ptr<ScriptletProcessorEditor> editor;
    };

    juce::Colour pixelAt (juce::Component& c, int x, int y)
    {
        // The component is drawn alone, without its parent, so an area it leaves unpainted has
        // alpha 0 instead of the colour behind it.
        return c.createComponentSnapshot (c.getLocalBounds()).getPixelAt (x, y);
    }
}

using ScriptletPanelTest = Fixture;

TEST_F (ScriptletPanelTest, WithoutParametersTheViewportIsEmptyBetweenTheBars)
{
    auto& panel = openEditor();
    EXPECT_EQ (panel.getNumRows(), 0);
    EXPECT_EQ (editor->getWidth(), 400);
    EXPECT_EQ (editor->getHeight(), 400);

    // The two grey bars, the dark ground between them.
    EXPECT_EQ (pixelAt (panel, 200, 39), juce::Colour (0xff808080));
    // The lower bar is measured from the bottom edge: 400 - 29 puts the sample at y = 371.
    EXPECT_EQ (pixelAt (panel, 200, 400 - 29), juce::Colour (0xff808080));
    EXPECT_EQ (pixelAt (panel, 200, 200), juce::Colour (0xff323232));

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // Equal minimum and maximum widths fix the width at 400, so just the height can be dragged.
    EXPECT_EQ (constrainer->getMinimumWidth(), 400);
    EXPECT_EQ (constrainer->getMaximumWidth(), 400);
    EXPECT_EQ (constrainer->getMinimumHeight(), 120);
    EXPECT_EQ (constrainer->getMaximumHeight(), 10120);

    saveScreenshot (*editor, "scriptlet-panel-empty");
}

TEST_F (ScriptletPanelTest, ThreeParametersMakeThreeRowsThatFollowTheirValues)
{
    // The variables go in before the compile because Initialization reads "Key" as the script
    // starts.
    block.setUserVariables ({ { "Key", "E minor" } });
    compile (threeParameters);
    auto& panel = openEditor();
    ASSERT_TRUE (pumpUntil ([&] { return panel.getNumRows() == 3; }));

    // Three rows of 32 pixels each make 96, which also puts row 1 at y = 32.
    EXPECT_EQ (panel.getRowContent().getHeight(), 96);
    EXPECT_EQ (panel.getRow (0)->name, "level");
    EXPECT_EQ (panel.getRow (2)->name, "mode");
    EXPECT_EQ (panel.getRow (1)->getY(), 32);
    EXPECT_EQ (panel.getRow (0)->slider->getSlider().getTooltip(), "how loud");
    // The default 3 in the range 1..5 is (3 - 1) / (5 - 1) = 0.5 on the slider.
    EXPECT_FLOAT_EQ (panel.getRow (1)->slider->getWidgetValue(), 0.5f);

    // Even rows faintly lighter, odd rows show the ground through.
    const auto even = pixelAt (*panel.getRow (0), 2, 2), odd = pixelAt (*panel.getRow (1), 2, 2);
    EXPECT_EQ (even.getAlpha(), 0x0c);
    EXPECT_EQ (odd.getAlpha(), 0);

    // A change from any thread reaches the row; a slot the panel has no row for
    // changes nothing.
    block.setParameter (2, 1.0f);
    block.setParameter (5, 0.5f);
    // "mode" starts at "Down", the middle of three choices at 0.5, so reaching 1.0 shows that the
    // row moved to "Both".
    EXPECT_TRUE (pumpUntil ([&] { return panel.getRow (2)->slider->getWidgetValue() == 1.0f; }));
    EXPECT_EQ (panel.getNumRows(), 3);

    // The display message set by the script.
    EXPECT_TRUE (pumpUntil ([&] { return block.getDisplayMessage() == "Ready: E minor"; }));
    // The wait above watches the block, not the label, so the panel gets a little more time to
    // show the text.
    pump (50);
    juce::String shown;

    // The label is found by its component name; if none matches, the text stays empty and the
    // check below fails.
    for (auto* child : panel.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getName() == "lblMessage")
            shown = label->getText();

    EXPECT_EQ (shown, "Ready: E minor");

    saveScreenshot (*editor, "scriptlet-panel-three-rows");

    // A recompile without parameters empties the panel.
    compile ("var x : Integer\n");
    // The same panel object is used across the recompile, so its rows have to go while the editor
    // stays open.
    EXPECT_TRUE (pumpUntil ([&] { return panel.getNumRows() == 0; }));
}

TEST_F (ScriptletPanelTest, TheSwitchAndTheInfoButton)
{
    compile ("Initialization\n    SetInfoMessage(\"Plays a fifth above\")\nEnd\n");
    auto& panel = openEditor();

    juce::ToggleButton* toggle = nullptr;
    juce::Button* info = nullptr;

    for (auto* child : panel.getChildren())
    {
        if (child->getName() == "toggleBlockUnhandled")
            toggle = dynamic_cast<juce::ToggleButton*> (child);
        else if (child->getName() == "btnInfo")
            info = dynamic_cast<juce::Button*> (child);
    }

    ASSERT_NE (toggle, nullptr);
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (toggle->getButtonText(), "Block unhandled messages");
    EXPECT_FALSE (toggle->getToggleState());
    // triggerClick() posts the click as a message, so the block sees the new state only after the
    // loop has been pumped.
    toggle->triggerClick();
    pump (20);
    EXPECT_TRUE (block.blockUnhandledEvents.load());

    // The handler has to exist before the click, as it collects the box requests that the checks
    // below read.
    DialogService::ScopedHandler boxes;
    info->triggerClick();
    pump (20);
    ASSERT_EQ (boxes.getRequests().size(), 1u);
    EXPECT_EQ (boxes.getRequests()[0].title, "Info");
    EXPECT_EQ (boxes.getRequests()[0].message, "Plays a fifth above");
    EXPECT_EQ (boxes.getRequests()[0].icon, DialogService::Icon::info);
}

TEST_F (ScriptletPanelTest, TheInfoBoxOnScreen)
{
    compile ("Initialization\n    SetInfoMessage(\"Plays a fifth above every note; set Key in the user variables.\")\nEnd\n");
    auto& panel = openEditor();
    // Here the real dialog is presented instead of a recorded request, so there is a component to
    // photograph.
    MultiFieldQueryDialog::installAsDialogPresenter();
    bool shown = false;

    // The hook is set before showInfo() because the result is checked straight after that call,
    // with no further pumping.
    uitest::whenModalShows ([&] (juce::Component& modal)
    {
        pump (50);
        saveScreenshot (modal, "scriptlet-info-box");
        shown = true;
        // The box is dismissed from inside the hook, since no user is there to close it.
        modal.exitModalState (0);
        return true;
    });
    panel.showInfo();
    // The presenter is global, so it is taken out again before other tests ask for boxes.
    DialogService::setPresenter (nullptr);
    EXPECT_TRUE (shown);
}

TEST (ScriptletVariables, RowsFilterNamesAndTheLaterRowWins)
{
    catalogueLookAndFeel();
    std::map<juce::String, juce::String> variables { { "a", "1" }, { "b", "2" }, { "c", "3" }, { "d", "4" }, { "e", "5" }, { "f", "6" } };
    // The dialog works on the caller's map, so the edits show up in the variable itself once the
    // rows are applied.
    ScriptletVariablesComponent dialog (variables);
    EXPECT_EQ (dialog.getWidth(), 380);
    EXPECT_EQ (dialog.getHeight(), 260);
    EXPECT_EQ (dialog.getNameEditor (4).getText(), "e");   // the sixth is not shown

    auto& name = dialog.getNameEditor (0);
    // setText() bypasses an editor's input filter, while insertTextAtCaret() passes through it as
    // typing does, so the filter is tested with the latter.
    name.setText ({}, false);
    name.insertTextAtCaret ("My Var1");
    // The space and the digit of "My Var1" are filtered out.
    EXPECT_EQ (name.getText(), "MyVar");
    name.insertTextAtCaret ("abcdefghijklmnopqrstuvwxyz");
    // Five characters are already there, so only 15 of the 26 letters still fit.
    EXPECT_EQ (name.getText().length(), 20);

    dialog.getNameEditor (0).setText ("Tone", false);
    dialog.getValueEditor (0).setText ("first", false);
    dialog.getNameEditor (1).setText ("  ", false);
    dialog.getValueEditor (1).setText ("dropped", false);
    dialog.getNameEditor (2).setText ("Tone", false);
    dialog.getValueEditor (2).setText (" later ", false);
    dialog.applyRows();

    // The map is rebuilt from the five rows: "a", "b" and "c" were renamed, the blank name is
    // dropped, and "f" had no row. Row 2 overwrites row 0 under "Tone", and its value keeps its
    // spaces.
    EXPECT_EQ (variables, (std::map<juce::String, juce::String> { { "Tone", " later " }, { "d", "4" }, { "e", "5" } }));
}

TEST_F (ScriptletPanelTest, OkStoresTheVariablesAndRecompilesCancelChangesNothing)
{
    // The message is put together once, in Initialization, so "Key is G" at the end proves that
    // the script was started again with the new value.
    compile ("Initialization\n    SetInfoMessage(\"Key is \" + GetUserVariable(\"Key\"))\nEnd\n");
    block.setUserVariables ({ { "Key", "C" } });
    auto& panel = openEditor();
    auto* window = new juce::DocumentWindow ("host", juce::Colours::black, 0);
    std::unique_ptr<juce::DocumentWindow> host (window);
    // The window shows the editor without owning it; the fixture's unique_ptr remains the one that
    // deletes it.
    host->setContentNonOwned (editor.get(), true);
    host->setVisible (true);

    // Cancel after editing: nothing changes, nothing is compiled.
    const auto generation = block.getRuntimeEngine().getProgramGeneration();
    uitest::whenModalShows ([] (juce::Component& modal)
    {
        auto* dialog = dynamic_cast<ScriptletVariablesComponent*> (dynamic_cast<juce::DialogWindow&> (modal).getContentComponent());

        if (dialog == nullptr)
            return false;

        dialog->getValueEditor (0).setText ("D", false);
        // The click is only posted here, so it is handled after the hook has returned to the modal
        // loop.
        dialog->getCancelButton().triggerClick();
        return true;
    });
    panel.openUserVariablesDialog();
    EXPECT_EQ (block.getUserVariableValue ("Key"), "C");
    EXPECT_EQ (block.getRuntimeEngine().getProgramGeneration(), generation);

    // OK stores the rows and compiles the script again.
    uitest::whenModalShows ([] (juce::Component& modal)
    {
        auto* window = dynamic_cast<juce::DialogWindow*> (&modal);
        auto* dialog = window != nullptr ? dynamic_cast<ScriptletVariablesComponent*> (window->getContentComponent()) : nullptr;

        if (dialog == nullptr)
            return false;

        EXPECT_EQ (window->getName(), "User Variables");
        dialog->getValueEditor (0).setText ("G", false);
        // Only "Key" is stored so far, so row 1 is blank and filling it in adds a second variable.
        dialog->getNameEditor (1).setText ("Mood", false);
        dialog->getValueEditor (1).setText ("bright", false);
        pump (30);
        saveScreenshot (*window, "scriptlet-user-variables");
        dialog->getOKButton().triggerClick();
        return true;
    });
    panel.openUserVariablesDialog();
    EXPECT_EQ (block.getUserVariableValue ("Key"), "G");
    EXPECT_EQ (block.getUserVariableValue ("Mood"), "bright");
    EXPECT_NE (block.getRuntimeEngine().getProgramGeneration(), generation);
    EXPECT_EQ (block.getInfoMessage(), "Key is G");

    // The editor is taken out of the window first, because the window goes at the end of this test
    // and the editor later, in the fixture's destructor.
    host->clearContentComponent();
}
