// The multi-field query dialog: its six entry kinds answered through the dialog seam and
// on the (Xvfb) screen, its buttons, results and the line filter; the questions and
// warnings that can be silenced.
#include "ui/DontShowAgain.h"
#include "ui/KVDialogComboBox.h"
#include "ui/KVDialogTextEditField.h"
#include "ui/KVDialogToggleField.h"
#include "ui/MaxAllowedLinesInputFilter.h"
#include "ui/MultiFieldQueryDialog.h"

#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/OptionKeys.h"

#include "Screenshot.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>
#include <cstdlib>

using Dialog = MultiFieldQueryDialog;
using Kind = DialogService::Field::Kind;

namespace
{
juce::PropertiesFile& options()     { return *getAppProperties().getPropertiesFile(); }

void setHippy (bool on)             { options().setValue (OptionKeys::hippyMode, on); }

/** The six entry kinds, in order. */
std::vector<Dialog::ModifiableDialogEntry*> sixEntries (bool* toggle, int* buttonClicks)
{
    auto* text = new Dialog::TextField ("Program", "12", "0123456789", "0");
    auto* lines = new Dialog::MultilineTextField ("Items");
    lines->lines = { "one", "two" };
    lines->visibleLineCount = 3;
    lines->maximumLineCount = 128;
    auto* check = new Dialog::CheckboxField ("Remember");
    auto* switchEntry = new Dialog::ToggleField ("Use the same values", toggle);
    auto* button = new Dialog::TextButtonField ("ignored");
    button->caption = "Learn";
    button->callback = [buttonClicks] { ++*buttonClicks; };
    auto* combo = new Dialog::ComboBoxField ("Target");
    combo->items = { "Tablet", "Mixer" };
    return { text, lines, check, switchEntry, button, combo };
}
} // namespace

TEST (QueryDialog, SixEntryKindsAnsweredThroughTheDialogSeam)
{
    setHippy (false);
    bool toggle = false;
    int buttonClicks = 0;

    DialogService::ScopedHandler user ([] (DialogService::Request& r)
    {
        r.fields[0].text = "99";
        r.fields[1].text = "one\ntwo\nthree";
        r.fields[2].state = true;
        r.fields[3].state = true;
        r.fields[4].onClick();
        r.fields[5].text = "Mixer";
        return 0;
    });

    Dialog dialog ("OSC target", "Choose the target", Dialog::questionIcon);
    juce::StringArray results;
    ASSERT_TRUE (dialog.runModal (sixEntries (&toggle, &buttonClicks), results, 2));
    EXPECT_EQ (results, (juce::StringArray { "99", "one\ntwo\nthree", "T", "T", "", "Mixer" }));
    EXPECT_TRUE (toggle);
    EXPECT_EQ (buttonClicks, 1);

    // What the seam saw: the entries as fields, OK first, Cancel for a question.
    const auto& box = user.getRequests().at (0);
    EXPECT_EQ (box.title, "OSC target");
    EXPECT_EQ (box.icon, DialogService::Icon::question);
    EXPECT_EQ (box.buttons, (juce::StringArray { "OK", "Cancel" }));
    EXPECT_EQ (box.focusField, 2);
    ASSERT_EQ (box.fields.size(), 6u);
    const Kind kinds[] = { Kind::text, Kind::multilineText, Kind::checkbox, Kind::toggle, Kind::button, Kind::comboBox };
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ (box.fields[i].kind, kinds[i]) << i;
    EXPECT_EQ (box.fields[0].maxLength, 3);
    EXPECT_EQ (box.fields[0].allowedCharacters, "0123456789");
    EXPECT_EQ (box.fields[0].hint, "0");
    EXPECT_EQ (box.fields[1].text, "one\ntwo");
    EXPECT_EQ (box.fields[4].text, "Learn");
    EXPECT_EQ (box.fields[5].text, "Tablet") << "the first item is selected";
}

TEST (QueryDialog, ButtonsAndCancelling)
{
    struct Case { int icon; bool hippy; int answer; juce::StringArray buttons; bool ok; };
    const Case cases[] = {
        { Dialog::questionIcon, false, 0,                        { "OK", "Cancel" },           true },
        { Dialog::questionIcon, false, 1,                        { "OK", "Cancel" },           false },
        { Dialog::questionIcon, true,  0,                        { "I'm good!", "Forget it" }, true },
        { Dialog::warningIcon,  false, 0,                        { "OK" },                     true },
        { Dialog::warningIcon,  false, DialogService::dismissed, { "OK" },                     false },  // Escape
        { Dialog::infoIcon,     true,  DialogService::dismissed, { "I'm good!" },              false },
    };

    for (auto& c : cases)
    {
        setHippy (c.hippy);
        DialogService::ScopedHandler user (c.answer);

        bool toggle = false;
        juce::StringArray results { "stale" };
        Dialog dialog ("Title", "Message", c.icon);
        const bool ok = dialog.runModal ({ new Dialog::ToggleField ("Switch", &toggle), new Dialog::CheckboxField ("Box") },
                                         results, 0);

        EXPECT_EQ (ok, c.ok) << c.icon << " " << c.answer;
        EXPECT_EQ (user.getRequests().at (0).buttons, c.buttons);
        EXPECT_EQ (results.size(), c.ok ? 2 : 0) << "results only on OK";
    }

    setHippy (false);

    // No entries: on OK the results stay empty.
    DialogService::ScopedHandler user (0);
    Dialog dialog ("Title", "Only a message", Dialog::infoIcon);
    juce::StringArray results;
    EXPECT_TRUE (dialog.runModal ({}, results, 0));
    EXPECT_TRUE (results.isEmpty());
}

TEST (QueryDialog, AToggleWritesTheCallersBoolOnlyOnOk)
{
    for (int answer : { 1, 0 })
    {
        bool state = false;
        DialogService::ScopedHandler user ([answer] (DialogService::Request& r) { r.fields[0].state = true; return answer; });
        Dialog dialog ("Title", "Message", Dialog::questionIcon);
        juce::StringArray results;
        dialog.runModal ({ new Dialog::ToggleField ("Switch", &state) }, results, 0);
        EXPECT_EQ (state, answer == 0);
    }
}

TEST (QueryDialog, AnsweredByTheEnvironmentVariable)
{
    ::setenv ("KV_DIALOG_ANSWER", "1", 1);
    Dialog dialog ("Asked by a child process", "Continue?", Dialog::questionIcon);
    juce::StringArray results;
    EXPECT_FALSE (dialog.runModal ({ new Dialog::CheckboxField ("Box") }, results, 0)) << "button 1 is Cancel";
    ::unsetenv ("KV_DIALOG_ANSWER");
}

TEST (QueryDialog, LineFilterLimitsEachInsertion)
{
    juce::StringArray twoHundred;
    for (int i = 0; i < 200; ++i)
        twoHundred.add ("line " + juce::String (i));

    struct Case { juce::String text; int maxLines; juce::String expected; };
    const Case cases[] = {
        { "a\r\nb\rc\nd", 10,  "a\nb\nc\nd" },          // every line end becomes "\n"
        { "a\nb\nc",      2,   "a\nb" },
        { "\n",           128, "\n" },                  // Return inserts a new line
        { "anything",     0,   "" },
        { "x\ny",         -3,  "" },
        { juce::String::repeatedString ("z", 25000), 5, juce::String::repeatedString ("z", 20000) },
    };

    for (auto& c : cases)
        EXPECT_EQ (MaxAllowedLinesInputFilter::limitLines (c.text, c.maxLines), c.expected) << c.text.substring (0, 20);

    const auto pasted = MaxAllowedLinesInputFilter::limitLines (twoHundred.joinIntoString ("\n"), 128);
    EXPECT_EQ (juce::StringArray::fromLines (pasted).size(), 128);
    EXPECT_TRUE (pasted.endsWith ("line 127"));
}

namespace
{
/** The dialog on screen filled in by the test as a user would, with a screenshot. */
void fillOnScreen (bool hippy, const juce::String& screenshotName)
{
    setHippy (hippy);
    bool toggle = false;
    int buttonClicks = 0;

    uitest::whenModalShows ([&] (juce::Component& modal)
    {
        auto* dialog = dynamic_cast<Dialog*> (&modal);
        if (dialog == nullptr)
            return false;

        kvtest::pump (30);
        kvtest::saveScreenshot (*dialog, screenshotName);

        auto* text = uitest::find<KVDialogTextEditField> (*dialog);
        text->editor.setText ({}, false);
        text->editor.insertTextAtCaret ("12345x");   // three digits at most
        uitest::find<juce::ToggleButton> (*dialog, "new toggle button")->triggerClick();
        uitest::find<KVDialogToggleField> (*dialog)->title.mouseDown (uitest::mouseAt (*dialog, { 1, 1 }));
        uitest::find<juce::TextButton> (*dialog, "new button")->triggerClick();
        uitest::find<KVDialogComboBox> (*dialog)->comboBox.setSelectedItemIndex (1);
        kvtest::pump (30);

        uitest::findButton (*dialog, hippy ? "I'm good!" : "OK")->triggerClick();
        return true;
    });

    Dialog dialog ("Choose", "All six kinds of entry", Dialog::questionIcon);
    juce::StringArray results;
    const bool ok = dialog.runModal (sixEntries (&toggle, &buttonClicks), results, 0);

    EXPECT_TRUE (ok);
    EXPECT_EQ (results, (juce::StringArray { "123", "one\ntwo", "T", "T", "", "Mixer" }));
    EXPECT_TRUE (toggle) << "flipped by its label";
    EXPECT_EQ (buttonClicks, 1);
    setHippy (false);
}
} // namespace

TEST (QueryDialog, SixEntryKindsOnScreen)
{
    uitest::SystemLook look;
    fillOnScreen (false, "query-dialog");
    fillOnScreen (true, "query-dialog-hippy");

    // Escape cancels a warning that has no Cancel button.
    uitest::whenModalShows ([] (juce::Component& modal)
    {
        modal.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        return true;
    });

    Dialog warning ("Careful", "Only OK here", Dialog::warningIcon);
    juce::StringArray results;
    EXPECT_FALSE (warning.runModal ({ new Dialog::CheckboxField ("Box") }, results, 0));
    EXPECT_EQ (warning.getNumButtons(), 1);
}

TEST (QueryDialog, SilencedQuestionsAndWarnings)
{
    removeOptionsWithPrefix (OptionKeys::DontShowWarningAgain_);

    // Ticked and cancelled: still asked next time.
    {
        DialogService::ScopedHandler user ([] (DialogService::Request& r) { r.fields.at (0).state = true; return 1; });
        EXPECT_FALSE (askWithDontShowAgain ("PushSnapshot", "Snapshot", "Push it?"));
        EXPECT_FALSE (askWithDontShowAgain ("PushSnapshot", "Snapshot", "Push it?"));
        EXPECT_EQ (user.getRequests().size(), 2u);
        EXPECT_EQ (user.getRequests()[0].fields.at (0).label, "Don't show this again");
        EXPECT_EQ (user.getRequests()[0].focusField, 0);
        EXPECT_FALSE (options().containsKey ("DontShowWarningAgain_PushSnapshot"));
    }

    // OK without the tick: asked again; with it: silenced, and answered yes from then on.
    {
        DialogService::ScopedHandler user ([] (DialogService::Request& r) { r.fields.at (0).state = r.title == "Tick"; return 0; });
        EXPECT_TRUE (askWithDontShowAgain ("PushSnapshot", "No tick", "Push it?"));
        EXPECT_FALSE (options().containsKey ("DontShowWarningAgain_PushSnapshot"));
        EXPECT_TRUE (askWithDontShowAgain ("PushSnapshot", "Tick", "Push it?"));
        EXPECT_TRUE (options().getBoolValue ("DontShowWarningAgain_PushSnapshot"));
        EXPECT_TRUE (askWithDontShowAgain ("PushSnapshot", "Tick", "Push it?"));
        EXPECT_EQ (user.getRequests().size(), 2u) << "the silenced question is not shown";
    }

    // Warnings: OK only; Escape stores nothing even when ticked.
    {
        DialogService::ScopedHandler user ([] (DialogService::Request& r)
        {
            r.fields.at (0).state = true;
            return r.message == "escape" ? DialogService::dismissed : 0;
        });
        warnWithDontShowAgain ("Bypass", "KV Warning", "escape");
        EXPECT_FALSE (options().containsKey ("DontShowWarningAgain_Bypass"));
        warnWithDontShowAgain ("Bypass", "KV Warning", "ok");
        EXPECT_TRUE (options().getBoolValue ("DontShowWarningAgain_Bypass"));
        warnWithDontShowAgain ("Bypass", "KV Warning", "ok");
        EXPECT_EQ (user.getRequests().size(), 2u);
        EXPECT_EQ (user.getRequests()[0].buttons, juce::StringArray { "OK" });
    }

    // An empty key is the prefix alone; re-enabling removes every flag of the prefix only.
    setDontShowFlag (OptionKeys::DontShowWarningAgain_, {});
    EXPECT_TRUE (options().getBoolValue ("DontShowWarningAgain_"));
    setDontShowFlag (OptionKeys::DontShowHintAgain_, "x");
    options().setValue ("dontShowWarningAgain_lower", true);
    options().setValue ("SomethingDontShowWarningAgain_", true);

    removeOptionsWithPrefix (OptionKeys::DontShowWarningAgain_);
    for (auto key : { "DontShowWarningAgain_", "DontShowWarningAgain_Bypass", "DontShowWarningAgain_PushSnapshot" })
        EXPECT_FALSE (options().containsKey (key)) << key;
    for (auto key : { "DontShowHintAgain_x", "dontShowWarningAgain_lower", "SomethingDontShowWarningAgain_" })
        EXPECT_TRUE (options().containsKey (key)) << key;
}

TEST (QueryDialog, SilenceableQuestionOnScreen)
{
    uitest::SystemLook look;
    removeOptionsWithPrefix (OptionKeys::DontShowWarningAgain_);

    auto answer = [] (bool tick, const juce::String& button)
    {
        uitest::whenModalShows ([tick, button] (juce::Component& modal)
        {
            auto* box = uitest::find<juce::ToggleButton> (modal, "new toggle button");
            if (box == nullptr)
                return false;

            if (tick)
                box->triggerClick();

            kvtest::pump (30);

            if (tick && button == "OK")
                kvtest::saveScreenshot (modal, "silenceable-question");

            uitest::findButton (modal, button)->triggerClick();
            return true;
        });
    };

    answer (true, "Cancel");
    EXPECT_FALSE (askWithDontShowAgain ("Predictive", "Predictive loading", "Turn predictive loading on?"));
    EXPECT_FALSE (options().containsKey ("DontShowWarningAgain_Predictive")) << "Cancel never stores the flag";

    answer (false, "OK");
    EXPECT_TRUE (askWithDontShowAgain ("Predictive", "Predictive loading", "Turn predictive loading on?"));
    EXPECT_FALSE (options().containsKey ("DontShowWarningAgain_Predictive")) << "OK without the tick";

    answer (true, "OK");
    EXPECT_TRUE (askWithDontShowAgain ("Predictive", "Predictive loading", "Turn predictive loading on?"));
    EXPECT_TRUE (options().getBoolValue ("DontShowWarningAgain_Predictive"));

    uitest::whenModalShows ([] (juce::Component& modal)
    {
        kvtest::pump (30);
        kvtest::saveScreenshot (modal, "silenceable-warning");
        uitest::findButton (modal, "OK")->triggerClick();
        return true;
    });
    warnWithDontShowAgain ("OldPresets", "KV Warning", "Your presets were found in an older folder.");
}
