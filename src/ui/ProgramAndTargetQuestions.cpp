/*
 * Asks the performer through a MultiFieldQueryDialog or FileChooserService and hands the answers
 * back through reference parameters. The number questions read the answers into locals and check
 * their ranges before writing, so a cancel or a bad value leaves the caller's variables alone.
 * splitProgramAndBank() asks nothing and only unpacks a stored value.
 */
#include "ui/ProgramAndTargetQuestions.h"

#include "base/AppProperties.h"
#include "base/FileChooserService.h"
#include "base/ProgramChangeKey.h"
#include "ui/MessageBoxes.h"
#include "ui/MultiFieldQueryDialog.h"
#include "ui/UIToolkitServices.h"

namespace
{
// The new field belongs to runModal(), which deletes it, so it is created directly in that call's
// list.
MultiFieldQueryDialog::TextField* numberField (const juce::String& label, int value)
{
    // Three digits at most (the field's default length), "0" shown while empty.
    return new MultiFieldQueryDialog::TextField (label, juce::String (value), "0123456789", "0");
}

bool inRange (int value, int low, int high)
{
    return value >= low && value <= high;
}
} // namespace

bool askProgramChangeAndBank (const juce::String& title, const juce::String& message,
                              int& program, int& bankMsb, int& bankLsb)
{
    MultiFieldQueryDialog dialog (title, message, MultiFieldQueryDialog::questionIcon);
    juce::StringArray results;

    // The order of the entries fixes the order of the results: program, MSB, LSB. The focus starts
    // in entry 0, the program.
    if (! dialog.runModal ({ numberField ("Program Change", program),
                             numberField ("Bank Select (MSB)", bankMsb),
                             numberField ("Bank Select (LSB)", bankLsb) }, results, 0))
        return false;

    const int newProgram = results[0].getIntValue();
    const int newMsb = results[1].getIntValue();
    const int newLsb = results[2].getIntValue();
    // An empty field reads as 0, which passes as a program only when programs count from zero.
    const int lowest = getAppProperties().getZeroBasedPC() ? 0 : 1;

    // Three digits allow entries up to 999, so the range is checked here. Counting from one, 128
    // passes and 0 fails; counting from zero, it is the other way round.
    if (! inRange (newProgram, lowest, lowest + 127) || ! inRange (newMsb, 0, 127) || ! inRange (newLsb, 0, 127))
    {
        showWarningBox ("Invalid values", "Values for program change and bank select must be between 0 and 127", false);
        return false;
    }

    program = newProgram;
    bankMsb = newMsb;
    bankLsb = newLsb;
    return true;
}

bool askBankSelect (const juce::String& title, const juce::String& message, int& bankMsb, int& bankLsb)
{
    MultiFieldQueryDialog dialog (title, message, MultiFieldQueryDialog::questionIcon);
    juce::StringArray results;

    if (! dialog.runModal ({ numberField ("Bank Select (MSB)", bankMsb),
                             numberField ("Bank Select (LSB)", bankLsb) }, results, 0))
        return false;

    const int newMsb = results[0].getIntValue();
    const int newLsb = results[1].getIntValue();

    // Both banks must pass before either is written, so the caller never gets half a new pair.
    if (! inRange (newMsb, 0, 127) || ! inRange (newLsb, 0, 127))
    {
        showWarningBox ("Invalid values", "Values for bank select must be between 0 and 127", false);
        return false;
    }

    bankMsb = newMsb;
    bankLsb = newLsb;
    return true;
}

bool chooseOscTarget (juce::String& targetName, bool fromOscOptionsPage)
{
    // Cleared before the early return and the dialog, so the name stays empty unless a choice is
    // confirmed.
    targetName = {};

    juce::StringArray names;

    if (auto& getNames = UIToolkitServices::get().getOscTargetNames)
        names = getNames();

    // Must come before the emptiness test, so that a list of blank names also leads to the warning
    // rather than to an empty choice.
    names.removeEmptyStrings();

    if (names.isEmpty())
    {
        showWarningBox ("No OSC targets defined",
                        juce::String ("Click the 'Manage OSC Targets...' button ")
                            + (fromOscOptionsPage ? "" : "in the OSC options dialog ")
                            + "to define new OSC targets.", false);
        return false;
    }

    MultiFieldQueryDialog dialog ("OSC Targets", "Please select an OSC target.", MultiFieldQueryDialog::questionIcon);
    // runModal() deletes this entry, so the pointer must not be used after that call.
    auto* targets = new MultiFieldQueryDialog::ComboBoxField ("Available targets");
    targets->items = names;

    juce::StringArray results;
    // No entry has index -1, so the focus goes to OK and Return accepts the selected item, at
    // first the top one.
    const bool confirmed = dialog.runModal ({ targets }, results, -1);

    if (confirmed && results.size() == 1)
        targetName = results[0];

    return confirmed;
}

bool browseForFileToOpen (const juce::String& title, const juce::String& startPath,
                          const juce::String& patterns, juce::String& chosenPath)
{
    // juce::File expects an absolute path, so an empty or relative start becomes an empty File
    // instead.
    const FileChooserService::Request request { FileChooserService::Mode::openFile, title,
                                                juce::File::isAbsolutePath (startPath) ? juce::File (startPath) : juce::File(), patterns.toLowerCase(), true, true };

    const auto chosen = FileChooserService::choose (request);

    if (chosen == juce::File())
        return false;

    chosenPath = chosen.getFullPathName();
    return true;
}

void splitProgramAndBank (int packed, int& program, int& bank)
{
    // Handled before unpacking, since a negative value carries no program or bank bits.
    if (packed < 0)
    {
        program = -1;
        bank = 0;
        return;
    }

    // For example, 517 is 2 * 256 + 5, which gives program 5 and bank 2.
    const auto key = ProgramChangeKey::fromPacked (packed);
    program = key.getProgram();
    bank = key.getBank();
}
