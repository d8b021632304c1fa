// The font chooser: which typefaces are listed, presenting a font, applying changes,
// styles a typeface lacks, and closing with Return.
#include "ui/KVFontProperties.h"

#include "base/AppProperties.h"
#include "base/OptionKeys.h"

#include "Screenshot.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The option lives in the application's shared properties, not in a chooser, so each test sets it
// before building one instead of relying on what an earlier test left.
void allowAllFonts (bool allow)
{
    getAppProperties().getPropertiesFile()->setValue (OptionKeys::allowNonSystemFonts, allow);
}

// The name depends on the machine and the current look and feel, so it is asked for at run time
// through a plain component.
juce::String lookAndFeelTypeface()
{
    juce::Component c;
    return c.getLookAndFeel().getTypefaceForFont (juce::Font())->getName();
}
} // namespace

TEST (FontChooser, ListedTypefaces)
{
    allowAllFonts (false);
    {
        KVFontProperties chooser (false, false);
        juce::StringArray expected { "<Monospaced>", "<Serif>", "<Sans-Serif>", "<Regular>" };
        // Added only if missing, because the look and feel may resolve to a name that is already
        // in the list.
        expected.addIfNotAlreadyThere (lookAndFeelTypeface());
        EXPECT_EQ (chooser.getFontNames(), expected);
        EXPECT_EQ (chooser.getFontListImplementation().getLines(), expected) << "one row per name";
        EXPECT_EQ (chooser.sizeField->getText(), "12");
        EXPECT_FALSE (chooser.getFontListImplementation().getAutoScroll());
        EXPECT_EQ (chooser.getWidth(), 310);
        EXPECT_EQ (chooser.getHeight(), 300);
    }

    // The script editor's chooser: every installed typeface, monospaced ones only.
    KVFontProperties mono (true, true);
    const auto names = mono.getFontNames();
    ASSERT_GE (names.size(), 1);
    EXPECT_EQ (names[names.size() - 1], "<Monospaced>");
    EXPECT_FALSE (names.contains ("<Serif>"));

    // The last entry is left out because it is the <Monospaced> placeholder checked above.
    for (int i = 0; i < names.size() - 1; ++i)
    {
        juce::Font f (names[i], 12.0f, juce::Font::plain);
        // Equal widths for a wide and a narrow letter mark a monospaced typeface. Rounding up
        // tolerates differences below a pixel: 6.6 and 6.9 both become 7.
        EXPECT_EQ (std::ceil (f.getStringWidthFloat ("W")), std::ceil (f.getStringWidthFloat ("I"))) << names[i];
    }

    allowAllFonts (true);
    KVFontProperties all (false, false);
    // The margin of 3 matches the placeholders <Serif>, <Sans-Serif> and <Regular>. It is a lower
    // bound because the installed typefaces vary by machine.
    EXPECT_GE (all.getFontNames().size(), names.size() + 3) << "the option lists the installed typefaces";
    allowAllFonts (false);
}

TEST (FontChooser, PresentingAndApplyingAFont)
{
    allowAllFonts (false);
    KVFontProperties chooser (false, false);
    std::vector<juce::Font> reported;

    // Before onFontChanged is set nothing is reported.
    chooser.showFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 13.7f, juce::Font::bold));
    // The height is cut to a whole number, not rounded: 13.7 shows as 13.
    EXPECT_EQ (chooser.sizeField->getText(), "13");
    EXPECT_TRUE (chooser.boldToggle->getToggleState());
    EXPECT_FALSE (chooser.italicToggle->getToggleState());
    EXPECT_EQ (chooser.getFontListImplementation().getSelectedRow(), chooser.getFontNames().indexOf ("<Sans-Serif>"));

    chooser.onFontChanged = [&] (const juce::Font& f) { reported.push_back (f); };

    chooser.sizeField->applyKeypadEntry ("20", true);
    ASSERT_FALSE (reported.empty());
    EXPECT_EQ (reported.back().getTypefaceName(), "<Sans-Serif>");
    EXPECT_EQ (reported.back().getHeight(), 20.0f);

    // A typeface that is not listed selects nothing; a change then reports nothing.
    chooser.showFont (juce::Font ("No Such Typeface", 10.0f, juce::Font::plain));
    // Cleared after showFont, so that only a report caused by the size entry can fail the check.
    reported.clear();
    chooser.sizeField->applyKeypadEntry ("22", true);
    EXPECT_TRUE (reported.empty());

    // A click in the list applies; Up and Down too.
    auto& list = chooser.getFontListImplementation();
    // The row is passed explicitly. List rows and getFontNames() share their order, so row 0 has
    // to report the first name and Down the second.
    list.listBoxItemClicked (0, uitest::mouseAt (list, { 2, 2 }));
    ASSERT_FALSE (reported.empty());
    EXPECT_EQ (reported.back().getTypefaceName(), chooser.getFontNames()[0]);
    list.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (reported.back().getTypefaceName(), chooser.getFontNames()[1]);

    // Bold where the family has no bold style: switched back off and disabled.
    for (int row = 0; row < chooser.getFontNames().size(); ++row)
    {
        list.listBoxItemClicked (row, uitest::mouseAt (list, { 2, 2 }));
        // The previous row may have left the switch disabled or on. Enabling it and silently
        // turning it off makes the next call a real change, since JUCE sends nothing when the
        // state stays the same.
        chooser.boldToggle->setEnabled (true);
        chooser.boldToggle->setToggleState (false, juce::dontSendNotification);
        chooser.boldToggle->setToggleState (true, juce::sendNotification);

        juce::String family;
        // Styles are looked up by real family name, so a placeholder such as <Serif> is first
        // resolved to the typeface behind it.
        if (auto typeface = juce::Font (chooser.getFontNames()[row], 12.0f, juce::Font::plain).getTypefacePtr())
            family = typeface->getName();
        // All style names are searched as one lower-case string, so "Bold Italic" and "SemiBold"
        // count as bold too.
        const bool hasBold = juce::Font::findAllTypefaceStyles (family).joinIntoString (" ").toLowerCase().contains ("bold");

        EXPECT_EQ (chooser.boldToggle->getToggleState(), hasBold) << chooser.getFontNames()[row];
        EXPECT_EQ (chooser.boldToggle->isEnabled(), hasBold) << chooser.getFontNames()[row];
        // The last report has to match the corrected switch, so a family without bold must not
        // leave the owner with a bold font.
        EXPECT_EQ (reported.back().isBold(), hasBold) << chooser.getFontNames()[row];
    }

    // Clicking the caption flips its switch (and back off where the family has no italic).
    chooser.italicToggle->setEnabled (true);
    chooser.italicToggle->setToggleState (false, juce::dontSendNotification);
    const auto before = reported.size();
    chooser.italicLabel->mouseDown (uitest::mouseAt (*chooser.italicLabel, { 2, 2 }));
    EXPECT_GT (reported.size(), before) << "the click applied the font";
    // This holds for both outcomes: on and enabled if the family has an italic style, off and
    // disabled if it has none.
    EXPECT_EQ (chooser.italicToggle->getToggleState(), chooser.italicToggle->isEnabled());
}

TEST (FontChooser, ShownInACallOutBoxThatReturnCloses)
{
    uitest::SystemLook look;
    allowAllFonts (false);
    juce::TextButton target ("Font");
    target.setBounds (20, 20, 80, 24);
    uitest::DesktopHost host (target, 600, 500);

    // The callback writes to this local, so the box has to be closed before the test returns; the
    // final wait sees to that.
    juce::Font chosen;
    launchFontPropertiesCallOut (juce::Font (juce::Font::getDefaultSerifFontName(), 16.0f, juce::Font::plain), target,
                                 [&] (const juce::Font& f) { chosen = f; }, false, false);

    // Points into the call-out box, which owns the chooser, so it must not be used once Return has
    // closed the box.
    KVFontProperties* chooser = nullptr;
    // The message loop has to run until the box is modal and showing. It is an ASSERT because the
    // lines below dereference the pointer.
    ASSERT_TRUE (kvtest::pumpUntil ([&]
    {
        auto* manager = juce::ModalComponentManager::getInstance();
        if (manager->getNumModalComponents() > 0)
            chooser = uitest::find<KVFontProperties> (*manager->getModalComponent (0));
        return chooser != nullptr && chooser->isShowing();
    }, 3000));

    EXPECT_EQ (chooser->getFontListImplementation().getSelectedRow(), chooser->getFontNames().indexOf ("<Serif>"));
    EXPECT_EQ (chooser->sizeField->getText(), "16");

    if (auto* box = chooser->findParentComponentOfClass<juce::CallOutBox>())
        kvtest::saveScreenshot (*box, "font-chooser");

    // The key goes straight to the list, so the test does not depend on keyboard focus.
    chooser->getFontListImplementation().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (kvtest::pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
}
