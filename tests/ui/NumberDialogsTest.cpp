// The number-entry and visible-pins dialogs: answered through the dialog seam and on
// the (Xvfb) screen, with their ranges, keys, close button and Escape.
#include "ui/KVIntegerKeypadEntryDialog.h"
#include "ui/KVModalDialogWindow.h"
#include "ui/SingleNumberEntryDialog.h"
#include "ui/UIToolkitServices.h"
#include "ui/VisiblePinsDialog.h"

#include "base/DialogService.h"

#include "Screenshot.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::KeyPress returnKey (juce::ModifierKeys mods = {})   { return juce::KeyPress (juce::KeyPress::returnKey, mods, 0); }

/** Runs the action on the dialog content of the modal window once it shows. */
template <typename DialogType>
void whenDialogShows (std::function<void (DialogType&, juce::DialogWindow&)> action, const juce::String& screenshot = {})
{
    // The action and the name are captured by value because this function returns before any
    // dialog is open. Returning false says the modal component was not the expected one.
    uitest::whenModalShows ([action, screenshot] (juce::Component& modal)
    {
        // Checks the window first and its content second; either may be of another type, and both
        // cases end as a null dialog.
        auto* window = dynamic_cast<juce::DialogWindow*> (&modal);
        auto* dialog = window != nullptr ? dynamic_cast<DialogType*> (window->getContentComponent()) : nullptr;

        if (dialog == nullptr)
            return false;

        // Lets waiting messages run, so that the dialog is settled before the picture and the
        // action.
        kvtest::pump (30);

        if (screenshot.isNotEmpty())
            kvtest::saveScreenshot (*window, screenshot);

        action (*dialog, *window);
        return true;
    });
}
} // namespace

TEST (NumberDialogs, IntegerDialogThroughTheSeam)
{
    int value = 7;
    std::vector<juce::String> order;

    {
        // Stands in for the screen: it changes the field's text and presses the first button. The
        // dialog object is still created, which is why the setup callback can read its labels.
        DialogService::ScopedHandler user ([&] (DialogService::Request& r)
        {
            order.push_back ("asked");
            EXPECT_EQ (r.fields.at (0).text, "7");
            r.fields[0].text = "42";
            return 0;
        });

        EXPECT_TRUE (showIntegerKeypadDialog (nullptr, "Radio group", "Which group?", value,
                                              [&] (KVIntegerKeypadEntryDialog& d)
                                              {
                                                  order.push_back ("setup " + d.labelValue->getText());
                                                  EXPECT_EQ (d.labelPrompt->getText(), "Which group?");
                                              }));
        // The number travels as text: 7 is shown as "7", and the typed "42" comes back as 42.
        EXPECT_EQ (value, 42);
        EXPECT_EQ (order, (std::vector<juce::String> { "setup 7", "asked" })) << "the setup sees the value first";
        EXPECT_EQ (user.getRequests().at (0).title, "Radio group");
    }

    {
        // Given a number instead of a function, the handler simply answers each request with it.
        DialogService::ScopedHandler user (1);   // Cancel
        EXPECT_FALSE (showIntegerKeypadDialog (nullptr, "T", "P", value, {}));
        EXPECT_EQ (value, 42);
    }

    {
        DialogService::ScopedHandler user (DialogService::dismissed);   // Escape
        EXPECT_FALSE (showIntegerKeypadDialog (nullptr, "T", "P", value, {}));
    }

    // While another dialog blocks the interface nothing is shown.
    UIToolkitServices::get().isBlockingModalComponentActive = [] { return true; };
    // This handler would confirm any question, so the false results below and the empty record
    // show that none was asked.
    DialogService::ScopedHandler user (0);
    EXPECT_FALSE (showIntegerKeypadDialog (nullptr, "T", "P", value, {}));
    EXPECT_FALSE (showSingleNumberEntryDialog (nullptr, "T", "P", value));
    int in = 8, out = 16;
    askVisiblePins (in, out);
    EXPECT_TRUE (user.getRequests().empty());
    EXPECT_EQ (in, 8);
    // The hook belongs to a shared object; left in place, it would keep the dialogs of later tests
    // from showing.
    UIToolkitServices::get().isBlockingModalComponentActive = nullptr;
}

TEST (NumberDialogs, StepsAreCheckedAgainstTheirRangeOnOk)
{
    struct Case { juce::String typed; int answer; bool confirmed; int value; };
    // A number outside the range is refused, not moved into it, and the caller's value stays 5.
    // "1234" is cut to 123 first and passes for that reason.
    const Case cases[] = {
        { "16",   0, true,  16 },
        { "128",  0, true,  128 },
        { "1234", 0, true,  123 },   // three digits at most, as typed inline
        { "200",  0, false, 5 },     // outside 2..128: not confirmed
        { "1",    0, false, 5 },
        { "12",   1, false, 5 },     // Cancel
    };

    for (auto& c : cases)
    {
        int value = 5;
        // The text is replaced before the answer is given, so the range check sees what was typed.
        DialogService::ScopedHandler user ([&c] (DialogService::Request& r) { r.fields.at (0).text = c.typed; return c.answer; });
        EXPECT_EQ (showSingleNumberEntryDialog (nullptr, "Steps", "Number of steps", value), c.confirmed) << c.typed;
        EXPECT_EQ (value, c.value) << c.typed;
    }
}

TEST (NumberDialogs, SingleNumberDialogOnScreen)
{
    // Keeps the look in place for both dialogs of this test.
    uitest::SystemLook look;
    // An inline entry outside the range is brought into it and the dialog stays open.
    whenDialogShows<SingleNumberEntryDialog> ([] (SingleNumberEntryDialog& d, juce::DialogWindow&)
    {
        // The starting value 0 lies below the range and is shown as it is; the correction comes
        // with OK.
        EXPECT_EQ (d.labelSteps->getText(), "0");
        d.labelSteps->showEditor();
        ASSERT_NE (d.labelSteps->getCurrentTextEditor(), nullptr);
        // Inserted at the caret like real typing, so the editor's length limit applies: four
        // digits go in and three stay.
        d.labelSteps->getCurrentTextEditor()->insertTextAtCaret ("9999");
        EXPECT_EQ (d.labelSteps->getCurrentTextEditor()->getText(), "999") << "three digits at most";
        // False means the typed text is kept, not discarded.
        d.labelSteps->hideEditor (false);
        // The first OK turns 999 into 128 and leaves the dialog open. A triggered click is
        // delivered as a message, hence the pump before the label is read.
        d.btnOk->triggerClick();
        kvtest::pump (30);
        EXPECT_EQ (d.labelSteps->getText(), "128");
        // Now that the number is within the range, the second OK closes the dialog.
        d.btnOk->triggerClick();
    }, "number-entry-steps");

    int value = 0;
    EXPECT_TRUE (showSingleNumberEntryDialog (nullptr, "Step function", "Steps:", value));
    EXPECT_EQ (value, 128);

    // Dragging down from 2 does nothing; Escape cancels.
    whenDialogShows<SingleNumberEntryDialog> ([] (SingleNumberEntryDialog& d, juce::DialogWindow& window)
    {
        // One step down from the lower limit 2 has to leave the label alone.
        d.labelSteps->stepValue (-1, true);
        EXPECT_EQ (d.labelSteps->getText(), "2");
        // Goes through the Component base, where keyPressed is public.
        static_cast<juce::Component&> (window).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    });
    value = 2;
    EXPECT_FALSE (showSingleNumberEntryDialog (nullptr, "Step function", "Steps:", value));
    EXPECT_EQ (value, 2);
}

TEST (NumberDialogs, IntegerDialogOnScreen)
{
    uitest::SystemLook look;
    whenDialogShows<KVIntegerKeypadEntryDialog> ([] (KVIntegerKeypadEntryDialog& d, juce::DialogWindow&)
    {
        // The positions are fixed numbers, so a change to the layout has to be repeated here.
        EXPECT_EQ (d.labelValue->getBounds(), juce::Rectangle<int> (156, 57, 48, 32));
        EXPECT_EQ (d.btnOk->getBounds(), juce::Rectangle<int> (176, 119, 86, 24));
        d.labelValue->stepValue (3, true);
        // False means the key was not used, so the dialog is still open for the plain Return that
        // follows.
        EXPECT_FALSE (d.keyPressed (returnKey (juce::ModifierKeys::shiftModifier))) << "Shift+Return is not OK";
        EXPECT_TRUE (d.keyPressed (returnKey()));
    }, "number-entry-integer");

    int value = 4;
    EXPECT_TRUE (showIntegerKeypadDialog (nullptr, "Radio group", "Enter the radio group number\nfor the selected buttons", value, {}));
    EXPECT_EQ (value, 7);

    whenDialogShows<KVIntegerKeypadEntryDialog> ([] (KVIntegerKeypadEntryDialog& d, juce::DialogWindow& window)
    {
        // Puts another number into the label first: if the close button confirmed, value would
        // become 99 instead of staying 7.
        d.labelValue->setValue (99, juce::dontSendNotification);
        window.closeButtonPressed();
    });
    EXPECT_FALSE (showIntegerKeypadDialog (nullptr, "Radio group", "Number", value, {}));
    EXPECT_EQ (value, 7);
}

TEST (VisiblePins, TheDialogsRules)
{
    struct Start { int in, out; bool same; };
    // The switch has no setting of its own at the start; it is on when both numbers are equal.
    for (auto s : { Start { 8, 16, false }, Start { 16, 16, true } })
    {
        int in = s.in, out = s.out;
        VisiblePinsDialog dialog (in, out);
        EXPECT_EQ (dialog.tglUseSameNumbers->getToggleState(), s.same);
    }

    int in = 8, out = 16;
    VisiblePinsDialog d (in, out);
    EXPECT_EQ (d.getWidth(), 360);
    EXPECT_EQ (d.btnOk->getBounds(), juce::Rectangle<int> (176, 248, 86, 24));
    EXPECT_TRUE (d.lblGlobalNumber->getText().startsWith ("GLOBAL MAXIMUM SETTING: "));

    struct Typed { juce::String text; juce::String shown; };
    // Numbers outside 2..256 go to the nearer limit, and a text without a number ends at the lower
    // one.
    for (auto t : { Typed { "1", "2" }, Typed { "300", "256" }, Typed { "text", "2" }, Typed { "40", "40" } })
    {
        // The notification matters: the correction happens in reaction to it, as after typing.
        d.lblInputPins->setText (t.text, juce::sendNotification);
        EXPECT_EQ (d.lblInputPins->getText(), t.shown) << t.text;
    }
    EXPECT_EQ (d.lblOutputPins->getText(), "16") << "the switch is off";

    d.btnOutputPlus->triggerClick();
    kvtest::pump (20);
    EXPECT_EQ (d.getOutputPins(), 17);
    EXPECT_EQ (d.getInputPins(), 40);

    // The output number wins: the input's 40 is replaced by 17. From here on one button moves both
    // numbers, 17 to 18.
    d.tglUseSameNumbers->setToggleState (true, juce::sendNotification);
    EXPECT_EQ (d.getInputPins(), 17) << "switching on copies the output into the input";
    d.btnOutputPlus->triggerClick();
    kvtest::pump (20);
    EXPECT_EQ (d.getInputPins(), 18);
    EXPECT_EQ (d.getOutputPins(), 18);

    d.lblInputPins->setText ("256", juce::sendNotification);
    d.btnInputPlus->triggerClick();
    kvtest::pump (20);
    EXPECT_EQ (d.getInputPins(), 256) << "the buttons stay within 2..256";
    d.lblInputPins->setText ("2", juce::sendNotification);
    d.btnInputMinus->triggerClick();
    kvtest::pump (20);
    EXPECT_EQ (d.getInputPins(), 2);

    // Switched off without notification, so that Reset is what must turn it on again, besides
    // setting both numbers to 256.
    d.tglUseSameNumbers->setToggleState (false, juce::dontSendNotification);
    d.btnReset->triggerClick();
    kvtest::pump (20);
    EXPECT_EQ (d.getInputPins(), 256);
    EXPECT_EQ (d.getOutputPins(), 256);
    EXPECT_TRUE (d.tglUseSameNumbers->getToggleState());
}

TEST (VisiblePins, AnsweredThroughTheSeam)
{
    struct Case { juce::String in, out; bool same; int answer; int expectedIn, expectedOut; };
    // Here numbers outside the range are limited, not refused as in the steps dialog: 300 and 1
    // become 256 and 2. With the switch on, the output's 40 also replaces the input's 8.
    const Case cases[] = {
        { "24", "32", false, 0, 24, 32 },
        { "300", "1", false, 0, 256, 2 },
        { "24", "32", false, 1, 8, 16 },                        // Cancel
        { "24", "32", false, DialogService::dismissed, 8, 16 }, // Escape or the close button
        { "8", "40", true, 0, 40, 40 },                         // the switch copies the numbers
    };

    for (auto& c : cases)
    {
        int in = 8, out = 16;
        DialogService::ScopedHandler user ([&c] (DialogService::Request& r)
        {
            // The fields come in a fixed order: input, output, then the switch.
            r.fields.at (0).text = c.in;
            r.fields.at (1).text = c.out;
            r.fields.at (2).state = c.same;
            return c.answer;
        });
        askVisiblePins (in, out);
        EXPECT_EQ (in, c.expectedIn) << c.in << " " << c.out << " " << c.answer;
        EXPECT_EQ (out, c.expectedOut) << c.in << " " << c.out << " " << c.answer;
        EXPECT_EQ (user.getRequests().at (0).title, "Maximum visible pins for this block");
    }
}

TEST (VisiblePins, OnScreenEscapeAndTheCloseButtonCancel)
{
    uitest::SystemLook look;
    using Act = std::function<void (VisiblePinsDialog&, juce::DialogWindow&)>;
    // One way of leaving the dialog with the numbers it must leave behind; shot is null where no
    // picture is wanted.
    struct Case { Act act; int expectedIn, expectedOut; const char* what; const char* shot; };
    // Each action changes a number before leaving, so a wrongly confirmed cancel would show. In
    // the first row 8 becomes 9 and the output stays 16, because unequal numbers start with the
    // switch off.
    const Case cases[] = {
        { [] (VisiblePinsDialog& d, juce::DialogWindow&) { d.btnInputPlus->triggerClick(); kvtest::pump (20); d.keyPressed (returnKey()); },
          9, 16, "Return confirms", "visible-pins" },
        { [] (VisiblePinsDialog& d, juce::DialogWindow& w) { d.btnInputPlus->triggerClick(); kvtest::pump (20); static_cast<juce::Component&> (w).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); },
          8, 16, "Escape cancels", nullptr },
        { [] (VisiblePinsDialog& d, juce::DialogWindow& w) { d.btnReset->triggerClick(); kvtest::pump (20); w.closeButtonPressed(); },
          8, 16, "the close button cancels", nullptr },
        { [] (VisiblePinsDialog& d, juce::DialogWindow&) { d.btnReset->triggerClick(); kvtest::pump (20); d.btnOk->triggerClick(); },
          256, 256, "Reset then OK", nullptr },
        { [] (VisiblePinsDialog& d, juce::DialogWindow&) { d.btnReset->triggerClick(); kvtest::pump (20); d.btnCancel->triggerClick(); },
          8, 16, "Cancel", nullptr },
    };

    for (auto& c : cases)
    {
        int in = 8, out = 16;
        // Has to be set up before the question is asked, as askVisiblePins returns only when the
        // dialog has closed.
        whenDialogShows<VisiblePinsDialog> (c.act, c.shot != nullptr ? juce::String (c.shot) : juce::String());
        askVisiblePins (in, out);
        EXPECT_EQ (in, c.expectedIn) << c.what;
        EXPECT_EQ (out, c.expectedOut) << c.what;
    }
}
