/*
 * Checks the ready-made message boxes: what they ask, what they return and what they write back to
 * the caller's variables. Most tests put a scripted user in place of the screen; it gets each
 * request, may change its fields and answers with a button index, and the recorded requests are
 * examined afterwards. The bank select test also needs a settings file, which it installs in the
 * application properties and detaches at the end. The last test leaves the script out and lets a
 * timer operate the real dialog.
 */
#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/KVApplicationProperties.h"
#include "ui/KVDialogCheckboxField.h"
#include "ui/KVDialogTextEditField.h"
#include "ui/MessageBoxes.h"
#include "ui/MultiFieldQueryDialog.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
// Answers every box with a button, after changing its text and check boxes as a user
// would.
struct User
{
    // Index of the button to press; 0 is the first one, which the boxes here treat as the
    // confirming answer.
    int button = 0;
    // May stay empty; then the box is answered with its fields as they were shown.
    std::function<void (DialogService::Request&)> edit;

    // The handler keeps a pointer to this object, so a User has to stay where it was created. It
    // is declared after the two members it reads.
    DialogService::ScopedHandler handler { [this] (DialogService::Request& r)
                                           {
                                               if (edit)
                                                   edit (r);
                                               return button;
                                           } };

    // Gives the request as it was shown: the tests below find the original text and check box
    // state here even after edit has changed them.
    const DialogService::Request& box (size_t i = 0) const   { return handler.getRequests().at (i); }
    size_t numBoxes() const                                   { return handler.getRequests().size(); }
};

using Kind = DialogService::Field::Kind;

// The check boxes and the text field of a box, in order.
std::vector<DialogService::Field> checkboxes (const DialogService::Request& r)
{
    // Collects copies, so the result stays valid independently of the request.
    std::vector<DialogService::Field> result;
    for (auto& f : r.fields)
        if (f.kind == Kind::checkbox)
            result.push_back (f);
    return result;
}

// Here i counts check boxes alone, so 0 is the first check box even when a text field comes before
// it. The result is dereferenced unchecked, so the box must have that many.
DialogService::Field& checkbox (DialogService::Request& r, int i)    { return *r.findField (Kind::checkbox, i); }
// Takes its own copy so that it can also be given the const request from box().
bool hasTextField (DialogService::Request r)                          { return r.findField (Kind::text) != nullptr; }
juce::String& textOf (DialogService::Request& r)                      { return r.findField (Kind::text)->text; }
// Returns the string by value, since the copy it is read from ends with the call.
juce::String textOf (const DialogService::Request& r)                 { auto copy = r; return textOf (copy); }
} // namespace

TEST (MessageBoxes, OkCancelAndConfirmationAnswerWithTheFirstButton)
{
    {
        User user;
        user.button = 0;
        // The last argument being true is what gives the question icon checked next.
        EXPECT_TRUE (showOkCancelBox ("Change all blocks?", "Blocks", "Yes", "No", true));
        EXPECT_EQ (user.box().icon, DialogService::Icon::question);
        EXPECT_EQ (user.box().title, "Blocks");
        EXPECT_EQ (user.box().buttons, juce::StringArray ({ "Yes", "No" }));

        // The same handler serves the second box; button is read at the time of each answer, so
        // changing it here is enough.
        user.button = 1;
        EXPECT_FALSE (showOkCancelBox ("Change all blocks?", "Blocks", "Yes", "No", false));
    }

    {
        User user;
        // A null option means there is nothing to write back, so the label passed along must not
        // produce a check box.
        EXPECT_TRUE (confirmWithOption ("Delete it?", nullptr, "never shown", "Delete", "Keep"));
        EXPECT_EQ (user.box().title, "Please confirm");
        EXPECT_TRUE (checkboxes (user.box()).empty()) << "no check box without an option";
        EXPECT_FALSE (hasTextField (user.box()));
    }
}

TEST (MessageBoxes, ConfirmationWritesTheCheckBoxBackEvenOnCancel)
{
    User user;
    // The second button cancels. The result is false, but the ticked box still reaches the
    // caller's variable, unlike in askForTextWithOptions below.
    user.button = 1;
    user.edit = [] (DialogService::Request& r) { checkbox (r, 0).state = true; };

    bool remember = false;
    EXPECT_FALSE (confirmWithOption ("Delete it?", &remember, "Remember my choice", "Delete", "Keep"));
    EXPECT_TRUE (remember);
    EXPECT_EQ (checkboxes (user.box()).at (0).label, "Remember my choice");
    EXPECT_FALSE (checkboxes (user.box()).at (0).state) << "shown as it was";
}

TEST (MessageBoxes, AskForTextReportsOnlyChangesUnlessUnchangedIsAccepted)
{
    struct Case
    {
        const char* what;
        int button;
        const char* typed;
        bool acceptUnchanged;
        bool result;
        const char* textAfter;
    };

    // The result is true for OK with a changed text, or for OK with any text when unchanged is
    // accepted. Cancel gives false in both modes and leaves the caller's text at "Old".
    const Case cases[] = {
        { "changed, OK",               0, "New Song", false, true,  "New Song" },
        { "unchanged, OK",             0, "Old",      false, false, "Old" },
        { "unchanged, OK, accepted",   0, "Old",      true,  true,  "Old" },
        { "changed, Cancel",           1, "New Song", false, false, "Old" },
        { "changed, Cancel, accepted", 1, "New Song", true,  false, "Old" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        User user;
        user.button = c.button;
        // Typing "Old" over "Old" counts as unchanged: the texts are compared, not whether the
        // user touched the field.
        user.edit = [&c] (DialogService::Request& r) { textOf (r) = c.typed; };

        juce::String text ("Old");
        EXPECT_EQ (askForText ("Song name", "Name your song", text, c.acceptUnchanged), c.result);
        EXPECT_EQ (text, c.textAfter);
        EXPECT_TRUE (hasTextField (user.box()));
        EXPECT_EQ (textOf (user.box()), "Old");
        EXPECT_EQ (user.box().icon, DialogService::Icon::none);
        EXPECT_EQ (user.box().buttons, juce::StringArray ({ "OK", "Cancel" }));
    }
}

TEST (MessageBoxes, AskForTextWithOptionsCountsCheckBoxChangesToo)
{
    {
        User user;
        // Ticks the second box and leaves the text alone; this one change must be enough for a
        // true result.
        user.edit = [] (DialogService::Request& r) { checkbox (r, 1).state = true; };

        juce::String text ("Verse");
        bool first = true, second = false;
        EXPECT_TRUE (askForTextWithOptions ("Part", "Name", text, 12, "abcVerse", &first, "One", &second, "Two"));
        EXPECT_EQ (text, "Verse") << "the text is untouched";
        EXPECT_TRUE (first);
        EXPECT_TRUE (second);
        // The length limit and the permitted characters must arrive on the text field, which comes
        // first in the box.
        EXPECT_EQ (user.box().fields.at (0).maxLength, 12);
        EXPECT_EQ (user.box().fields.at (0).allowedCharacters, "abcVerse");
        ASSERT_EQ (checkboxes (user.box()).size(), 2u);
        EXPECT_EQ (checkboxes (user.box())[0].label, "One");
    }

    {
        // Only the second option given: one check box.
        User user;
        // The first option is null, so the box for "Two" moves up to index 0.
        user.edit = [] (DialogService::Request& r) { checkbox (r, 0).state = false; textOf (r) = "Chorus"; };

        juce::String text ("Verse");
        bool only = true;
        EXPECT_TRUE (askForTextWithOptions ("Part", "Name", text, 0, {}, nullptr, "One", &only, "Two"));
        EXPECT_EQ (text, "Chorus");
        EXPECT_FALSE (only);
        EXPECT_EQ (checkboxes (user.box()).size(), 1u);
        EXPECT_EQ (checkboxes (user.box())[0].label, "Two");
    }

    {
        User user;
        user.button = 1;
        // Both the text and the option are changed before Cancel, so each would show if it were
        // written back.
        user.edit = [] (DialogService::Request& r) { checkbox (r, 0).state = false; textOf (r) = "Chorus"; };

        juce::String text ("Verse");
        bool option = true;
        EXPECT_FALSE (askForTextWithOptions ("Part", "Name", text, 0, {}, &option, "One", nullptr, {}));
        EXPECT_EQ (text, "Verse") << "Cancel writes nothing";
        EXPECT_TRUE (option);
    }

    {
        User user;
        juce::String text ("Verse");
        // OK without a changed text and without options: the answer is false, as if cancelled.
        EXPECT_FALSE (askForTextWithOptions ("Part", "Name", text, 0, {}, nullptr, {}, nullptr, {})) << "nothing changed";
    }
}

TEST (MessageBoxes, BankSelectRemappingWarnsUntilSilenced)
{
    // Declared before the settings file so that the folder outlives the file stored in it.
    kvtest::TempFolder temp;
    KVOptionsFile options (temp / "Korvane.settings", KVApplicationProperties::createStorageParameters ("settings"));
    // Installs a pointer to a local object in the shared application properties; it has to be
    // detached before this test returns.
    getAppProperties().setPropertiesFile (&options);

    {
        User user;
        // The bank number packs both bytes as MSB x 128 + LSB: 130 = 1 x 128 + 2, shown as MSB 1
        // LSB 2 in the message.
        warnIfBankSelectRemapped (130, "variation");
        ASSERT_EQ (user.numBoxes(), 1u);
        EXPECT_EQ (user.box().title, "WARNING: This variation will not be remotely selectable");
        EXPECT_EQ (user.box().message,
                   "Incoming bank select messages are currently being remapped to MSB 0 LSB 0\n\n"
                   "This variation expects: MSB 1 LSB 2\n\n"
                   "You can either change this variation's bank select or disable remapping through the "
                   "Global MIDI | Program Change Control section in Options.");

        // The target of the remapping now equals the bank asked for, so there is nothing to warn
        // about.
        options.setValue (OptionKeys::ProgramBankNumber, 130);
        warnIfBankSelectRemapped (130, "songpart");
        EXPECT_EQ (user.numBoxes(), 1u) << "the expected bank is the remap bank";

        // Back to bank 0, which differs from 130 again. That leaves the switched-off remapping as
        // the one reason for silence.
        options.setValue (OptionKeys::ProgramBankNumber, 0);
        options.setValue (OptionKeys::IgnoreBankSwitchMessages, false);
        warnIfBankSelectRemapped (130, "songpart");
        EXPECT_EQ (user.numBoxes(), 1u) << "remapping is off";
    }

    {
        // Remapping must be on again, otherwise the next calls would be silent for the wrong
        // reason.
        options.setValue (OptionKeys::IgnoreBankSwitchMessages, true);
        User user;
        user.edit = [] (DialogService::Request& r) { checkbox (r, 0).state = true; };   // "Don't show this again"
        warnIfBankSelectRemapped (5, "songpart");
        EXPECT_TRUE (user.box().title.contains ("songpart"));
        // Same bank and same settings as the call before; the ticked box is the difference, so the
        // count stays at 1.
        warnIfBankSelectRemapped (5, "songpart");
        EXPECT_EQ (user.numBoxes(), 1u) << "silenced under \"IgnoreBankSwitching\"";
        // The choice is kept in the settings file under a fixed prefix plus the warning's name.
        EXPECT_TRUE (options.getBoolValue ("DontShowWarningAgain_IgnoreBankSwitching", false));
    }

    {
        // A new User starts with an empty record, so the count below covers this note alone.
        User user;
        showBypassIsNotBlockingNote();
        ASSERT_EQ (user.numBoxes(), 1u);
        EXPECT_EQ (user.box().title, "Important Note");
        EXPECT_TRUE (user.box().message.startsWith ("When you bypass a plugin, audio and MIDI processing is turned off"));
    }

    // Must happen while the settings file still exists, or the shared properties would keep a
    // pointer to a dead object.
    getAppProperties().detachFrom (&options);
}

TEST (MessageBoxes, TheRealBoxTakesTypedTextAndCheckBoxes)
{
    // No handler: the box comes up on screen; a timer plays the user.
    struct Player : private juce::Timer
    {
        // The timer has to run before the box opens, because the call that opens it does not
        // return until the box is closed. The box's own message loop delivers the ticks.
        Player()            { startTimer (10); }
        ~Player() override  { stopTimer(); }
        // Counts the ticks that found the dialog; it must end at 1, as the first such tick also
        // closes it.
        int seen = 0;

        void timerCallback() override
        {
            // Null both when nothing is modal and when the modal component is of another type; the
            // next tick then tries again.
            auto* box = dynamic_cast<MultiFieldQueryDialog*> (juce::Component::getCurrentlyModalComponent());
            if (box == nullptr)
                return;

            ++seen;

            for (auto* child : box->getChildren())
            {
                if (auto* field = dynamic_cast<KVDialogTextEditField*> (child))
                    field->editor.setText ("typed");

                // Flips the box rather than setting it, so the option passed in as false must come
                // back true.
                if (auto* check = dynamic_cast<KVDialogCheckboxField*> (child))
                    check->checkbox.setToggleState (! check->checkbox.getToggleState(), juce::dontSendNotification);
            }

            // Modal result 1 stands for the first button here, whereas a scripted handler answers
            // 0 for it.
            box->exitModalState (1);   // the first button
        }
    };

    // The application draws every box with the multi-field query dialog.
    MultiFieldQueryDialog::installAsDialogPresenter();
    Player player;
    juce::String text ("before");
    bool option = false;
    EXPECT_TRUE (askForTextWithOptions ("Title", "Message", text, 0, {}, &option, "Option", nullptr, {}));
    EXPECT_EQ (text, "typed");
    EXPECT_TRUE (option);
    EXPECT_EQ (player.seen, 1) << "our own alert window";
    // The presenter is shared by the whole program, so it is taken out again for the tests that
    // follow.
    DialogService::setPresenter (nullptr);
}
