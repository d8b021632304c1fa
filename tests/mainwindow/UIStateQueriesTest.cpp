/*
 * Checks the functions that tell which view is showing and which modal component counts as a
 * dialog, using a real main window and real components on the desktop. The current main window and
 * the stack of modal components are shared by the whole process, so the helper types end their
 * modal state when they go out of scope, and tests first check that nothing is showing. Dismissals
 * finish in the message loop, so a test has to pump before it looks at their outcome.
 */
#include "../ui/UiTestSupport.h"
#include "mainwindow/UIStateQueries.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/MainWindow.h"
#include "TestEngineContext.h"
#include "options/OptionsDialog.h"

#include "MessagePump.h"
#include "TestEngineContext.h"

#include <gtest/gtest.h>

namespace
{
void pump (int ms = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

using kvtest::pumpUntil;

// A component that is shown modally on the desktop while the test runs.
template <typename ComponentType>
struct ModalOnDesktop
{
    // Entering the modal state puts the component on top of the modal stack without blocking, so
    // the order in which these objects are constructed is the order the queries see. Passing false
    // leaves the keyboard focus alone.
    template <typename... Args>
    explicit ModalOnDesktop (Args&&... args) : component (std::forward<Args> (args)...)
    {
        component.setSize (200, 100);
        component.addToDesktop (0);
        component.setVisible (true);
        component.enterModalState (false);
    }

    ~ModalOnDesktop()
    {
        // The test may have dismissed the component already. The false argument asks whether it is
        // modal at all, not whether it is the frontmost modal component.
        if (component.isCurrentlyModal (false))
            component.exitModalState (0);
    }

    ComponentType component;
};

// A label with its editor open, which makes it modal as a dialog is, though the queries must not
// treat it as one.
struct EditableLabel : public juce::Label
{
    EditableLabel()
    {
        setEditable (true);
        setSize (100, 20);
        addToDesktop (0);
        setVisible (true);
        showEditor();
    }
    ~EditableLabel() override   { hideEditor (true); }

    // Tests run side by side on one X display, and a window of another test process
    // can take the keyboard focus at any moment; a label closes its editor when the
    // focus goes, so this one ignores that and stays open until the test ends.
    void textEditorFocusLost (juce::TextEditor&) override {}
};
} // namespace

TEST (UIStateQueries, ViewsNeedAMainWindowAndFollowItsPanel)
{
    kvtest::TestEngineContext engine;
    // A window left over from another test would make the three negative checks below meaningless.
    ASSERT_EQ (MainWindow::getCurrent(), nullptr);
    EXPECT_FALSE (isWiringViewShowing());
    EXPECT_FALSE (isPanelViewShowing());
    EXPECT_FALSE (isSetlistViewShowing());

    MainWindow window (engine.context());
    auto* panel = getMainPanel();
    ASSERT_NE (panel, nullptr);

    struct Case
    {
        bool setlist;
        int tab;
        bool wiring, panels, setlistShowing;
    };

    // Outside setlist mode tab 0 is the panels, tab 1 the wiring, and tab 2 neither. In setlist
    // mode the setlist view is reported for both tabs tried, and the other two queries are false.
    const Case cases[] = {
        { false, 0, false, true,  false },
        { false, 1, true,  false, false },
        { false, 2, false, false, false },
        { true,  0, false, false, true },
        { true,  1, false, false, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE ("setlist " + juce::String ((int) c.setlist) + ", tab " + juce::String (c.tab));
        panel->setSetlistMode (c.setlist);
        panel->setRightPaneTab (c.tab);
        EXPECT_EQ (isWiringViewShowing(), c.wiring);
        EXPECT_EQ (isPanelViewShowing(), c.panels);
        EXPECT_EQ (isSetlistViewShowing(), c.setlistShowing);
    }
}

TEST (UIStateQueries, OnlyRealDialogsBlock)
{
    EXPECT_FALSE (isBlockingModalComponentActive());
    EXPECT_FALSE (dismissOpenCallOutBoxes());

    {
        EditableLabel label;
        EXPECT_FALSE (isBlockingModalComponentActive()) << "a label being edited";
    }

    uitest::CallOutOnDesktop callOut;
    auto& box = callOut.box;
    // Makes sure the box really is modal, so that the false below comes from its kind and not from
    // an empty modal stack.
    ASSERT_TRUE (box->isCurrentlyModal (false));
    EXPECT_FALSE (isBlockingModalComponentActive()) << "a call-out box alone";

    {
        ModalOnDesktop<juce::AlertWindow> alert ("Alert", "On top", juce::MessageBoxIconType::WarningIcon);
        EXPECT_TRUE (isBlockingModalComponentActive()) << "an alert window on top of it";
    }

    // The alert has gone with its scope, leaving the call-out box. The call returns true for
    // having found one, but the box is deleted only once messages are dispatched.
    EXPECT_TRUE (dismissOpenCallOutBoxes());
    EXPECT_TRUE (box != nullptr) << "dismissed only after the call has returned";
    EXPECT_TRUE (pumpUntil ([&] { return box == nullptr; }));
    EXPECT_FALSE (dismissOpenCallOutBoxes());
}

TEST (UIStateQueries, DismissingModalComponentsLeavesLabelEditorsOpen)
{
    EditableLabel label;
    ModalOnDesktop<juce::DialogWindow> dialog ("Dialog", juce::Colours::grey, true);

    // Starts at -1 so that the 0 expected later proves the callback ran.
    int result = -1;
    juce::ModalComponentManager::getInstance()->attachCallback (&dialog.component,
                                                                juce::ModalCallbackFunction::create ([&] (int r) { result = r; }));

    // From another thread, as the widget inspector does.
    std::thread other ([] { dismissModalComponents(); });
    // This thread dispatches no messages while it waits here, so dismissModalComponents() has to
    // return without waiting for the message loop; the dialog closes during the pumping that
    // follows.
    other.join();

    EXPECT_TRUE (pumpUntil ([&] { return ! dialog.component.isCurrentlyModal (false); }));
    // A component stops being modal before its callbacks are run, so the result needs another turn
    // of the loop.
    pump();
    EXPECT_EQ (result, 0);
    EXPECT_FALSE (dialog.component.isVisible());
    EXPECT_TRUE (label.isBeingEdited());
    EXPECT_TRUE (label.isCurrentlyModal (false));
}

TEST (UIStateQueries, TheOldestModalDialogDecidesWhetherTheOptionsAreOpen)
{
    kvtest::TestEngineContext engine;
    EXPECT_FALSE (isOptionsDialogShowing());

    // Makes a dialog window that owns its content and is already modal. The order of calls
    // therefore decides which dialog is the oldest.
    auto makeDialog = [] (juce::Component* content)
    {
        auto dialog = std::make_unique<juce::DialogWindow> ("Dialog", juce::Colours::grey, true);
        dialog->setContentOwned (content, true);
        dialog->addToDesktop (0);
        dialog->setVisible (true);
        dialog->enterModalState (false);
        return dialog;
    };

    {
        auto options = makeDialog (new OptionsDialog (engine.context()));
        EXPECT_TRUE (isOptionsDialogShowing());

        ModalOnDesktop<juce::AlertWindow> alert ("Alert", "Over the options", juce::MessageBoxIconType::NoIcon);
        EXPECT_TRUE (isOptionsDialogShowing()) << "an alert is no dialog window";

        auto other = makeDialog (new juce::Component());
        EXPECT_TRUE (isOptionsDialogShowing()) << "the oldest dialog window decides";
        other->exitModalState (0);
        options->exitModalState (0);
    }

    {
        // The same two dialogs in the opposite order: the plain one is now the oldest, so the
        // answer turns to false although the options are on screen.
        auto other = makeDialog (new juce::Component());
        auto options = makeDialog (new OptionsDialog (engine.context()));
        EXPECT_FALSE (isOptionsDialogShowing()) << "the options opened from another dialog";
        options->exitModalState (0);
        other->exitModalState (0);
    }
}
