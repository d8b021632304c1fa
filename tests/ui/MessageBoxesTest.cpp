#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/KVApplicationProperties.h"
#include "ui/MessageBoxes.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
// Answers every box with a button, after changing its text and check boxes as a user
// would.
struct User
{
    int button = 0;
    std::function<void (DialogService::Request&)> edit;

    DialogService::ScopedHandler handler { [this] (DialogService::Request& r)
                                           {
                                               if (edit)
                                                   edit (r);
                                               return button;
                                           } };

    const DialogService::Request& box (size_t i = 0) const   { return handler.getRequests().at (i); }
    size_t numBoxes() const                                   { return handler.getRequests().size(); }
};
} // namespace

TEST (MessageBoxes, OkCancelAndConfirmationAnswerWithTheFirstButton)
{
    {
        User user;
        user.button = 0;
        EXPECT_TRUE (showOkCancelBox ("Change all blocks?", "Blocks", "Yes", "No", true));
        EXPECT_EQ (user.box().icon, DialogService::Icon::question);
        EXPECT_EQ (user.box().title, "Blocks");
        EXPECT_EQ (user.box().buttons, juce::StringArray ({ "Yes", "No" }));

        user.button = 1;
        EXPECT_FALSE (showOkCancelBox ("Change all blocks?", "Blocks", "Yes", "No", false));
    }

    {
        User user;
        EXPECT_TRUE (confirmWithOption ("Delete it?", nullptr, "never shown", "Delete", "Keep"));
        EXPECT_EQ (user.box().title, "Please confirm");
        EXPECT_TRUE (user.box().toggles.empty()) << "no check box without an option";
        EXPECT_FALSE (user.box().hasTextField);
    }
}

TEST (MessageBoxes, ConfirmationWritesTheCheckBoxBackEvenOnCancel)
{
    User user;
    user.button = 1;
    user.edit = [] (DialogService::Request& r) { r.toggles.at (0).state = true; };

    bool remember = false;
    EXPECT_FALSE (confirmWithOption ("Delete it?", &remember, "Remember my choice", "Delete", "Keep"));
    EXPECT_TRUE (remember);
    EXPECT_EQ (user.box().toggles.at (0).text, "Remember my choice");
    EXPECT_FALSE (user.box().toggles.at (0).state) << "shown as it was";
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
        user.edit = [&c] (DialogService::Request& r) { r.text = c.typed; };

        juce::String text ("Old");
        EXPECT_EQ (askForText ("Song name", "Name your song", text, c.acceptUnchanged), c.result);
        EXPECT_EQ (text, c.textAfter);
        EXPECT_TRUE (user.box().hasTextField);
        EXPECT_EQ (user.box().text, "Old");
        EXPECT_EQ (user.box().icon, DialogService::Icon::none);
        EXPECT_EQ (user.box().buttons, juce::StringArray ({ "OK", "Cancel" }));
    }
}

TEST (MessageBoxes, AskForTextWithOptionsCountsCheckBoxChangesToo)
{
    {
        User user;
        user.edit = [] (DialogService::Request& r) { r.toggles.at (1).state = true; };

        juce::String text ("Verse");
        bool first = true, second = false;
        EXPECT_TRUE (askForTextWithOptions ("Part", "Name", text, 12, "abcVerse", &first, "One", &second, "Two"));
        EXPECT_EQ (text, "Verse") << "the text is untouched";
        EXPECT_TRUE (first);
        EXPECT_TRUE (second);
        EXPECT_EQ (user.box().maxTextLength, 12);
        EXPECT_EQ (user.box().allowedCharacters, "abcVerse");
        ASSERT_EQ (user.box().toggles.size(), 2u);
        EXPECT_EQ (user.box().toggles[0].text, "One");
    }

    {
        // Only the second option given: one check box.
        User user;
        user.edit = [] (DialogService::Request& r) { r.toggles.at (0).state = false; r.text = "Chorus"; };

        juce::String text ("Verse");
        bool only = true;
        EXPECT_TRUE (askForTextWithOptions ("Part", "Name", text, 0, {}, nullptr, "One", &only, "Two"));
        EXPECT_EQ (text, "Chorus");
        EXPECT_FALSE (only);
        EXPECT_EQ (user.box().toggles.size(), 1u);
        EXPECT_EQ (user.box().toggles[0].text, "Two");
    }

    {
        User user;
        user.button = 1;
        user.edit = [] (DialogService::Request& r) { r.toggles.at (0).state = false; r.text = "Chorus"; };

        juce::String text ("Verse");
        bool option = true;
        EXPECT_FALSE (askForTextWithOptions ("Part", "Name", text, 0, {}, &option, "One", nullptr, {}));
        EXPECT_EQ (text, "Verse") << "Cancel writes nothing";
        EXPECT_TRUE (option);
    }

    {
        User user;
        juce::String text ("Verse");
        EXPECT_FALSE (askForTextWithOptions ("Part", "Name", text, 0, {}, nullptr, {}, nullptr, {})) << "nothing changed";
    }
}

TEST (MessageBoxes, BankSelectRemappingWarnsUntilSilenced)
{
    kvtest::TempFolder temp;
    KVOptionsFile options (temp / "Korvane.settings", KVApplicationProperties::createStorageParameters ("settings"));
    getAppProperties().setPropertiesFile (&options);

    {
        User user;
        warnIfBankSelectRemapped (130, "variation");
        ASSERT_EQ (user.numBoxes(), 1u);
        EXPECT_EQ (user.box().title, "WARNING: This variation will not be remotely selectable");
        EXPECT_EQ (user.box().message,
                   "Incoming bank select messages are currently being remapped to MSB 0 LSB 0\n\n"
                   "This variation expects: MSB 1 LSB 2\n\n"
                   "You can either change this variation's bank select or disable remapping through the "
                   "Global MIDI | Program Change Control section in Options.");

        options.setValue (OptionKeys::ProgramBankNumber, 130);
        warnIfBankSelectRemapped (130, "songpart");
        EXPECT_EQ (user.numBoxes(), 1u) << "the expected bank is the remap bank";

        options.setValue (OptionKeys::ProgramBankNumber, 0);
        options.setValue (OptionKeys::IgnoreBankSwitchMessages, false);
        warnIfBankSelectRemapped (130, "songpart");
        EXPECT_EQ (user.numBoxes(), 1u) << "remapping is off";
    }

    {
        options.setValue (OptionKeys::IgnoreBankSwitchMessages, true);
        User user;
        user.button = 1;   // "Don't show this again"
        warnIfBankSelectRemapped (5, "songpart");
        EXPECT_TRUE (user.box().title.contains ("songpart"));
        warnIfBankSelectRemapped (5, "songpart");
        EXPECT_EQ (user.numBoxes(), 1u) << "silenced under \"IgnoreBankSwitching\"";
        EXPECT_TRUE (options.getBoolValue ("DontShowWarningAgain_IgnoreBankSwitching", false));
    }

    {
        User user;
        showBypassIsNotBlockingNote();
        ASSERT_EQ (user.numBoxes(), 1u);
        EXPECT_EQ (user.box().title, "Important Note");
        EXPECT_TRUE (user.box().message.startsWith ("When you bypass a plugin, audio and MIDI processing is turned off"));
    }

    getAppProperties().detachFrom (&options);
}

TEST (MessageBoxes, TheRealBoxTakesTypedTextAndCheckBoxes)
{
    // No handler: the box comes up on screen; a timer plays the user.
    struct Player : private juce::Timer
    {
        Player()            { startTimer (10); }
        ~Player() override  { stopTimer(); }
        int seen = 0;

        void timerCallback() override
        {
            auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
            if (box == nullptr)
                return;

            ++seen;

            if (auto* editor = box->getTextEditor ("text"))
                editor->setText ("typed");

            for (auto* child : box->getChildren())
                if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child))
                    toggle->setToggleState (! toggle->getToggleState(), juce::dontSendNotification);

            box->exitModalState (1);   // the first button
        }
    };

    Player player;
    juce::String text ("before");
    bool option = false;
    EXPECT_TRUE (askForTextWithOptions ("Title", "Message", text, 0, {}, &option, "Option", nullptr, {}));
    EXPECT_EQ (text, "typed");
    EXPECT_TRUE (option);
    EXPECT_EQ (player.seen, 1) << "our own alert window";
}
