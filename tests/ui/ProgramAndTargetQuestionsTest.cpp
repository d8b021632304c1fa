#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/FileChooserService.h"
#include "ui/MultiFieldQueryDialog.h"
#include "ui/ProgramAndTargetQuestions.h"
#include "ui/UIToolkitServices.h"

#include "Screenshot.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** The option "zeroBasedPC" while it exists. */
struct Numbering
{
    explicit Numbering (bool zeroBased)   { getAppProperties().getPropertiesFile()->setValue (OptionKeys::zeroBasedPC, zeroBased); }
    ~Numbering()                          { getAppProperties().getPropertiesFile()->removeValue (OptionKeys::zeroBasedPC); }
};

/** Types the texts into the request's fields and presses the button. */
DialogService::ScopedHandler typing (juce::StringArray texts, int button = 0)
{
    return DialogService::ScopedHandler ([texts, button] (DialogService::Request& r)
    {
        for (size_t i = 0; i < r.fields.size() && (int) i < texts.size(); ++i)
            r.fields[i].text = texts[(int) i];
        return button;
    });
}

/** The OSC target names Globals would give. */
struct OscTargets
{
    explicit OscTargets (juce::StringArray names)
    {
        UIToolkitServices::get().getOscTargetNames = [names] { return names; };
    }
    ~OscTargets()   { UIToolkitServices::get().getOscTargetNames = nullptr; }
};
} // namespace

TEST (ProgramAndBankQuestions, RangesInBothNumberingModes)
{
    struct Case { bool zeroBased; const char* program; const char* msb; const char* lsb; bool accepted; };
    const Case cases[] = {
        { false, "0",   "0",   "0",   false },
        { false, "1",   "0",   "0",   true },
        { false, "128", "127", "127", true },
        { false, "129", "0",   "0",   false },
        { false, "",    "0",   "0",   false },   // empty counts as 0
        { true,  "0",   "",    "",    true },
        { true,  "127", "0",   "0",   true },
        { true,  "128", "0",   "0",   false },
        { true,  "5",   "200", "0",   false },
        { false, "5",   "0",   "200", false },
        { false, "5",   "128", "0",   false },
    };

    for (auto& c : cases)
    {
        Numbering numbering (c.zeroBased);
        auto user = typing ({ c.program, c.msb, c.lsb });
        int program = 7, msb = 8, lsb = 9;

        EXPECT_EQ (askProgramChangeAndBank ("Number", "First program", program, msb, lsb), c.accepted)
            << c.zeroBased << " " << c.program << "/" << c.msb << "/" << c.lsb;

        if (c.accepted)
        {
            EXPECT_EQ (program, juce::String (c.program).getIntValue());
            EXPECT_EQ (msb, juce::String (c.msb).getIntValue());
            EXPECT_EQ (lsb, juce::String (c.lsb).getIntValue());
            EXPECT_EQ (user.getRequests().size(), 1u);
        }
        else
        {
            EXPECT_EQ (program, 7);
            EXPECT_EQ (msb, 8);
            EXPECT_EQ (lsb, 9);
            ASSERT_EQ (user.getRequests().size(), 2u);
            EXPECT_EQ (user.getRequests()[1].title, "Invalid values");
            EXPECT_EQ (user.getRequests()[1].message, "Values for program change and bank select must be between 0 and 127");
        }
    }
}

TEST (ProgramAndBankQuestions, FieldsAndCancelling)
{
    auto user = typing ({ "12", "3", "4" }, DialogService::dismissed);
    int program = 7, msb = 8, lsb = 9;
    EXPECT_FALSE (askProgramChangeAndBank ("Number songs", "First program", program, msb, lsb));
    EXPECT_EQ (program, 7);

    const auto& box = user.getRequests()[0];
    EXPECT_EQ (box.title, "Number songs");
    EXPECT_EQ (box.icon, DialogService::Icon::question);
    EXPECT_EQ (box.focusField, 0);
    ASSERT_EQ (box.fields.size(), 3u);
    const char* labels[] = { "Program Change", "Bank Select (MSB)", "Bank Select (LSB)" };
    const char* initial[] = { "7", "8", "9" };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (box.fields[i].label, labels[i]);
        EXPECT_EQ (box.fields[i].text, initial[i]);
        EXPECT_EQ (box.fields[i].maxLength, 3);
        EXPECT_EQ (box.fields[i].allowedCharacters, "0123456789");
        EXPECT_EQ (box.fields[i].hint, "0");
    }

    // The bank question alone.
    {
        auto banks = typing ({ "1", "2" });
        EXPECT_TRUE (askBankSelect ("Bank", "Which bank?", msb, lsb));
        EXPECT_EQ (msb, 1);
        EXPECT_EQ (lsb, 2);
        EXPECT_EQ (banks.getRequests()[0].fields.size(), 2u);
    }
    {
        auto banks = typing ({ "200", "2" });
        EXPECT_FALSE (askBankSelect ("Bank", "Which bank?", msb, lsb));
        EXPECT_EQ (msb, 1);
        EXPECT_EQ (banks.getRequests()[1].message, "Values for bank select must be between 0 and 127");
    }
}

TEST (ProgramAndBankQuestions, PackedValuesSplit)
{
    struct Case { int packed, program, bank; };
    const Case cases[] = { { 0x1205, 5, 18 }, { -1, -1, 0 }, { 0, 0, 0 }, { 0xffff7f, 127, 0xffff }, { 0x7fffff00, 0, 0xffff } };

    for (auto& c : cases)
    {
        int program = 99, bank = 99;
        splitProgramAndBank (c.packed, program, bank);
        EXPECT_EQ (program, c.program) << c.packed;
        EXPECT_EQ (bank, c.bank) << c.packed;
    }
}

TEST (OscTargetQuestion, ChoosesADefinedTargetOrSaysThereIsNone)
{
    juce::String chosen ("old");

    {
        OscTargets none ({ "", "", "", "", "" });
        DialogService::ScopedHandler boxes (0);
        EXPECT_FALSE (chooseOscTarget (chosen, false));
        EXPECT_EQ (chosen, "");
        ASSERT_EQ (boxes.getRequests().size(), 1u);
        EXPECT_EQ (boxes.getRequests()[0].title, "No OSC targets defined");
        EXPECT_EQ (boxes.getRequests()[0].message, "Click the 'Manage OSC Targets...' button in the OSC options dialog to define new OSC targets.");

        EXPECT_FALSE (chooseOscTarget (chosen, true));
        EXPECT_EQ (boxes.getRequests()[1].message, "Click the 'Manage OSC Targets...' button to define new OSC targets.");
    }

    OscTargets targets ({ "Lights", "Video" });
    {
        DialogService::ScopedHandler boxes ([] (DialogService::Request& r) { r.fields[0].text = "Video"; return 0; });
        EXPECT_TRUE (chooseOscTarget (chosen, false));
        EXPECT_EQ (chosen, "Video");
        const auto& box = boxes.getRequests()[0];
        EXPECT_EQ (box.title, "OSC Targets");
        EXPECT_EQ (box.message, "Please select an OSC target.");
        EXPECT_EQ (box.focusField, -1);
        ASSERT_EQ (box.fields.size(), 1u);
        EXPECT_EQ (box.fields[0].label, "Available targets");
        EXPECT_EQ (box.fields[0].items, juce::StringArray ({ "Lights", "Video" }));
    }
    {
        DialogService::ScopedHandler boxes (DialogService::dismissed);
        EXPECT_FALSE (chooseOscTarget (chosen, false));
        EXPECT_EQ (chosen, "");
    }
}

TEST (OpenFileQuestion, LowerCasesThePatternsAndKeepsThePathWhenCancelled)
{
    juce::String path ("/kept");
    {
        FileChooserService::ScopedHandler chooser ([] (const FileChooserService::Request&) { return std::optional<juce::File>(); });
        EXPECT_FALSE (browseForFileToOpen ("Instrument definitions", "/tmp", "*.INS;*.Txt", path));
        EXPECT_EQ (path, "/kept");
        ASSERT_EQ (chooser.getRequests().size(), 1u);
        EXPECT_EQ (chooser.getRequests()[0].patterns, "*.ins;*.txt");
        EXPECT_EQ (chooser.getRequests()[0].mode, FileChooserService::Mode::openFile);
        EXPECT_TRUE (chooser.getRequests()[0].setsChooserShowingFlag);
    }
    {
        FileChooserService::ScopedHandler chooser ([] (const FileChooserService::Request&) { return std::optional<juce::File> (juce::File ("/tmp/a.ins")); });
        EXPECT_TRUE (browseForFileToOpen ("Instrument definitions", "/tmp", "*.ins", path));
        EXPECT_EQ (path, "/tmp/a.ins");
    }
}

TEST (ProgramAndBankQuestions, OnScreen)
{
    uitest::SystemLook look;
    MultiFieldQueryDialog::installAsDialogPresenter();
    Numbering numbering (false);

    uitest::whenModalShows ([] (juce::Component& modal)
    {
        kvtest::pump (50);
        kvtest::saveScreenshot (modal, "program-and-bank-question");
        uitest::findButton (modal, "OK")->triggerClick();
        return true;
    });

    int program = 1, msb = 0, lsb = 3;
    EXPECT_TRUE (askProgramChangeAndBank ("Number all rackspaces", "Program and bank of the first rackspace", program, msb, lsb));

    OscTargets targets ({ "Lights", "Video wall", "Monitor mix" });
    uitest::whenModalShows ([] (juce::Component& modal)
    {
        kvtest::pump (50);
        kvtest::saveScreenshot (modal, "osc-target-chooser");
        uitest::findButton (modal, "OK")->triggerClick();
        return true;
    });

    juce::String chosen;
    EXPECT_TRUE (chooseOscTarget (chosen, false));
    EXPECT_EQ (chosen, "Lights");

    DialogService::setPresenter (nullptr);
}
