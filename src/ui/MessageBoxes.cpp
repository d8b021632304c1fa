/*
 * Builds dialog requests, hands them to DialogService and turns the index of the chosen button
 * into a bool, where 0, the first button, means yes. Questions with fields edit a local Request,
 * and the caller's variables change only after the dialog returns. The notes that can be silenced
 * go through warnWithDontShowAgain instead, each under its own key.
 */
#include "ui/MessageBoxes.h"

#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "ui/DontShowAgain.h"
#include "base/OptionReads.h"
#include "base/ProgramChangeKey.h"

void showWarningBox (const juce::String& title, const juce::String& message, bool async)
{
    if (async)
    {
        // The lambda captures both strings by value, since the caller's references may be gone
        // when it runs. It calls back with async false, so the posted call takes the direct path
        // below.
        juce::MessageManager::callAsync ([title, message] { showWarningBox (title, message, false); });
        return;
    }

    JUCE_ASSERT_MESSAGE_THREAD
    DialogService::showMessage (DialogService::Icon::warning, title, message);
}

bool showOkCancelBox (const juce::String& message, const juce::String& title,
                      const juce::String& okText, const juce::String& cancelText,
                      bool /*forceNonNative: every box is drawn by our own look-and-feel*/)
{
    // Any result other than 0 counts as a refusal, so okText must stay first in the button list.
    return DialogService::show ({ DialogService::Icon::question, title, message, { okText, cancelText } }) == 0;
}

bool confirmWithOption (const juce::String& message, bool* optionState, const juce::String& optionText,
                        const juce::String& okText, const juce::String& cancelText)
{
    DialogService::Request request { DialogService::Icon::question, "Please confirm", message, { okText, cancelText } };
    if (optionState != nullptr)
        request.fields.push_back (DialogService::Field::makeCheckbox (optionText, *optionState));

    // showAndEdit leaves the user's edits in request.fields, which is why the request is a named
    // local read again afterwards.
    const bool ok = DialogService::showAndEdit (request) == 0;

    // Runs whatever ok is, so a changed check box is kept even after a cancel. The null test comes
    // first because fields is empty without an option.
    if (optionState != nullptr && request.fields[0].state != *optionState)
        *optionState = request.fields[0].state;

    return ok;
}

// A false result means either a cancel or an OK with nothing changed; callers can't tell the two
// apart.
bool askForTextWithOptions (const juce::String& title, const juce::String& message, juce::String& text,
                            int maxLength, const juce::String& allowedCharacters,
                            bool* option1, const juce::String& option1Text,
                            bool* option2, const juce::String& option2Text)
{
    DialogService::Request request { DialogService::Icon::none, title, message, { "OK", "Cancel" } };
    request.fields.push_back (DialogService::Field::makeText ({}, text, maxLength, allowedCharacters));

    bool* options[] = { option1, option2 };
    const juce::String optionTexts[] = { option1Text, option2Text };
    // Holds the non-null option pointers in the order their check boxes were added. Field 0 is the
    // text, so shown[i] belongs to fields[i + 1]: with only option2 given, its box is fields[1]
    // and its pointer shown[0].
    std::vector<bool*> shown;
    for (int i = 0; i < 2; ++i)
    {
        if (options[i] != nullptr)
        {
            request.fields.push_back (DialogService::Field::makeCheckbox (optionTexts[i], *options[i]));
            shown.push_back (options[i]);
        }
    }

    // Returning before any write keeps the caller's text and options untouched on a cancel.
    if (DialogService::showAndEdit (request) != 0)
        return false;

    bool changed = false;
    if (request.fields[0].text != text)
    {
        text = request.fields[0].text;
        changed = true;
    }

    for (size_t i = 0; i < shown.size(); ++i)
    {
        if (request.fields[i + 1].state != *shown[i])
        {
            *shown[i] = request.fields[i + 1].state;
            changed = true;
        }
    }

    return changed;
}

bool askForText (const juce::String& title, const juce::String& message, juce::String& text, bool acceptUnchanged)
{
    DialogService::Request request { DialogService::Icon::none, title, message, { "OK", "Cancel" } };
    request.fields.push_back (DialogService::Field::makeText ({}, text));

    if (DialogService::showAndEdit (request) != 0)
        return false;

    const auto answer = request.fields[0].text;

    // An unchanged answer counts as a cancel unless the caller accepts it, for example to confirm
    // a suggested name as it stands.
    if (answer == text && ! acceptUnchanged)
        return false;

    text = answer;
    return true;
}

void showBypassIsNotBlockingNote()
{
    // The note is dropped, not posted, when called from another thread.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || ! mm->isThisTheMessageThread())
        return;

    warnWithDontShowAgain ("BypassIsNotBlocking", "Important Note",
                           "When you bypass a plugin, audio and MIDI processing is turned off for that plugin and any incoming "
                           "audio or MIDI is simply passed through to the plugin's output unchanged. If you want to actually "
                           "block an audio signal, add a Gain/Balance or Audio Mixer block through which you can MUTE the audio signal.");
}

// By the MSB x 128 + LSB rule, bank 130 reads "MSB 1 LSB 2".
juce::String getBankSelectText (int bank)
{
    return "MSB " + juce::String (ProgramChangeKey::msbOfBank (bank)) + " LSB " + juce::String (ProgramChangeKey::lsbOfBank (bank));
}

void warnIfBankSelectRemapped (int expectedBank, const juce::String& itemKind)
{
    auto* file = getAppProperties().getPropertiesFile();
    // The remapped bank matters only while this option is on; without it the function ends before
    // reading the number.
    if (! OptionKeys::readBool (*file, OptionKeys::IgnoreBankSwitchMessages))
        return;

    const int remappedBank = OptionKeys::readInt (*file, OptionKeys::ProgramBankNumber);
    // When the remapping leads to the very bank the item expects, the item can still be reached
    // and no warning is due.
    if (remappedBank == expectedBank)
        return;

    const auto title = "WARNING: This " + itemKind + " will not be remotely selectable";
    const auto message = "Incoming bank select messages are currently being remapped to " + getBankSelectText (remappedBank)
                       + "\n\nThis " + itemKind + " expects: " + getBankSelectText (expectedBank)
                       + "\n\nYou can either change this " + itemKind + "'s bank select or disable remapping through the "
                         "Global MIDI | Program Change Control section in Options.";

    // One key serves both item kinds, so silencing the warning for a variation also silences it
    // for a songpart.
    warnWithDontShowAgain ("IgnoreBankSwitching", title, message);
}
