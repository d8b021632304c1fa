// The shared touch keypad, shown for labels on the (Xvfb) screen: both layouts, keys,
// confirm, cancel, the refused-entry outline, and labels that go while it shows.
#include "ui/BarBeatLabelWithDialpad.h"
#include "ui/DblMidiLabelWithDialpad.h"
#include "ui/HourMinuteSecondWithDialpad.h"
#include "ui/IntLabelWithDialpad.h"

#include "base/AppProperties.h"
#include "base/OptionKeys.h"

#include "Screenshot.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The option is process-wide and is read when the keypad opens, so it has to be set before the
// opening that should use it.
void setFullKeypad (bool full)
{
    getAppProperties().getPropertiesFile()->setValue (OptionKeys::UseDialpadEditor, full);
}

/** Labels on a desktop window, and the keypad opened for one of them. */
struct Screen
{
    // Sets the layout before any label can open the keypad. The labels are added to the panel
    // later, once its window exists.
    explicit Screen (bool full)
    {
        setFullKeypad (full);
        panel.setSize (500, 400);
        host = std::make_unique<uitest::DesktopHost> (panel, 500, 400);
    }

    // Closes the keypad and lets the pending messages run while the labels and the panel still
    // exist. The option goes back to compact so that the next test doesn't inherit the full
    // layout.
    ~Screen()
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        kvtest::pump (30);
        setFullKeypad (false);
    }

    // Creates a label that this object owns, while the panel merely shows it. The label joins the
    // list before its bounds are set, so size minus 1 is its own index: the first sits at y 20,
    // the second at y 50. The width can be chosen because the compact test depends on it.
    // Confirmed texts are collected in entered, in order.
    template <typename LabelType>
    LabelType& add (const juce::String& text, int width = 80)
    {
        auto* label = new LabelType ("value", text);
        labels.add (label);
        label->setBounds (20, 20 + 30 * (labels.size() - 1), width, 24);
        panel.addAndMakeVisible (label);
        label->onValueEntered = [this] (juce::String t, double) { entered.add (t); };
        return *label;
    }

    /** Clicks the label and waits until the keypad shows for it with its text selected. */
    KVTouchKeypad& open (juce::Label& label)
    {
        uitest::click (label);
        // Opening is asynchronous, so the click alone is not enough. The short pump after it gives
        // the selection of the text time to happen.
        EXPECT_TRUE (kvtest::pumpUntil ([&] { return KVTouchKeypad::isTouchKeypadShowingFor (&label); }));
        kvtest::pump (30);
        // One keypad serves all labels, so the reference stays good over several openings, but it
        // ends with the last label.
        return *KVTouchKeypad::getSharedKeypadIfExists();
    }

    // Waits for the closing, which also happens asynchronously, and returns false if the keypad
    // still shows for this label when the time is up.
    static bool closes (const juce::Label& label)
    {
        return kvtest::pumpUntil ([&] { return ! KVTouchKeypad::isTouchKeypadShowingFor (&label); }, 3000);
    }

    // Declared first and therefore destroyed last, after the window, the labels and the panel that
    // draw with it.
    uitest::SystemLook look;
    juce::Component panel;
    juce::OwnedArray<juce::Label> labels;
    std::unique_ptr<uitest::DesktopHost> host;
    juce::StringArray entered;
};

// Calls the keypad's click handler directly, so the effect can be checked on the next line without
// pumping. Visibility plays no part: a key that is hidden for the current label can be pressed
// too, as the point key is for an integer label further down. A missing key ends just this helper,
// and the test goes on.
void press (KVTouchKeypad& keypad, const juce::String& keyName)
{
    auto* key = keypad.findKey (keyName);
    ASSERT_NE (key, nullptr) << keyName;
    keypad.buttonClicked (key);
}

// The colour of the outline is the sign of a refused entry, and the tests compare it with red or
// with the keypad's normal colour.
juce::Colour outline (KVTouchKeypad& keypad)
{
    return keypad.getTextField().findColour (juce::TextEditor::focusedOutlineColourId);
}
} // namespace

TEST (TouchKeypad, CompactLayoutGeometry)
{
    Screen screen (false);
    auto& label = screen.add<KVTouchKeypad::IntLabelWithDialpad> ("10", 80);
    auto& keypad = screen.open (label);

    EXPECT_EQ (keypad.getBounds().getWidth(), 180);
    EXPECT_EQ (keypad.getHeight(), 18);
    // The parts fill the width of 180 from left to right: a key of 24, a gap of 1, the field of
    // 130, a gap of 1 and the other key of 24.
    EXPECT_EQ (keypad.getTextField().getBounds(), juce::Rectangle<int> (25, 1, 130, 16));
    EXPECT_EQ (keypad.btnDecrement->getBounds(), juce::Rectangle<int> (0, 0, 24, 18));
    EXPECT_EQ (keypad.btnIncrement->getBounds(), juce::Rectangle<int> (156, 0, 24, 18));
    // Each arrow key is marked as connected on the side that faces the field.
    EXPECT_TRUE (keypad.btnIncrement->isConnectedOnLeft());
    EXPECT_TRUE (keypad.btnDecrement->isConnectedOnRight());
    // The compact layout has no digit keys on show; they exist but stay hidden.
    EXPECT_FALSE (keypad.digitKeys[5]->isVisible());
    EXPECT_EQ (keypad.getTextField().getText(), "10");
    EXPECT_EQ (keypad.getTextField().getHighlightedText(), "10") << "the text is selected for replacing";

    if (auto* box = keypad.getCallOutBox())
        kvtest::saveScreenshot (*box, "keypad-compact");

    // The option takes effect at the next opening, not while the keypad shows.
    setFullKeypad (true);
    EXPECT_EQ (keypad.getHeight(), 18);
    keypad.getTextField().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (Screen::closes (label));
    // The same keypad object is opened again, so the reference taken above now shows the new
    // height.
    screen.open (label);
    EXPECT_EQ (keypad.getHeight(), KVTouchKeypad::fullHeight);
}

TEST (TouchKeypad, FullLayoutKeysAndBackground)
{
    Screen screen (true);
    auto& label = screen.add<KVTouchKeypad::IntLabelWithDialpad> ("10");
    auto& keypad = screen.open (label);

    EXPECT_EQ (keypad.getWidth(), 280);
    EXPECT_EQ (keypad.getHeight(), 260);
    EXPECT_EQ (keypad.getTextField().getBounds(), juce::Rectangle<int> (4, 208, 272, 48));
    EXPECT_EQ (keypad.getTextField().getFont().getHeight(), 48.0f);

    struct Place { juce::String key; int x, y; };
    // Keys are 64 by 48. Rows start 50 apart, at 4, 54, 104 and 154, and the right-hand column
    // stands at 212, a little apart from the digits. The MIDI suffix, minus and colon keys share
    // the place at 4, 154, so the kind of label must decide which of them is visible.
    const Place places[] = {
        { "1", 4, 4 }, { "2", 72, 4 }, { "3", 140, 4 }, { "4", 4, 54 }, { "5", 72, 54 }, { "6", 140, 54 },
        { "7", 4, 104 }, { "8", 72, 104 }, { "9", 140, 104 }, { "0", 72, 154 }, { "btnM", 4, 154 },
        { "btnPoint", 140, 154 }, { "btnBackspace", 212, 104 }, { "btnDecrement", 212, 54 },
        { "btnIncrement", 212, 4 }, { "btnReturn", 212, 154 }, { "btnMinus", 4, 154 }, { "btnColon", 4, 154 },
    };

    for (auto& p : places)
        EXPECT_EQ (keypad.findKey (p.key)->getBounds(), juce::Rectangle<int> (p.x, p.y, 64, 48)) << p.key;

    // An integer label: minus shown; MIDI suffix, point and colon hidden.
    EXPECT_TRUE (keypad.btnMinus->isVisible());
    EXPECT_FALSE (keypad.btnM->isVisible());
    EXPECT_FALSE (keypad.btnPoint->isVisible());
    EXPECT_FALSE (keypad.btnColon->isVisible());
    EXPECT_EQ (keypad.btnM->getTooltip(), "Use this suffix to interpret the entered number as a MIDI value. Example: 64m");
    EXPECT_EQ (keypad.btnBackspace->imageSizeReduction, -10);
    EXPECT_EQ (keypad.btnReturn->findColour (juce::TextButton::buttonColourId), juce::Colour (0x902fff00));

    if (auto* box = keypad.getCallOutBox())
        kvtest::saveScreenshot (*box, "keypad-full");

    // The key faces: white pictures on the key colours.
    juce::Image faces (juce::Image::ARGB, 4 * 68, 5 * 52, true);
    {
        juce::Graphics g (faces);
        g.fillAll (juce::Colour (0xff1c1c1c));
        int i = 0;
        for (auto* child : keypad.getChildren())
        {
            // The text field is a child as well, and skipping it without raising i leaves no empty
            // cell.
            auto* key = dynamic_cast<KVButton*> (child);
            if (key == nullptr)
                continue;

            // Restores the origin after each key; without it the offsets would add up. The sixth
            // key, with i at 5, starts at 70, 54.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin ((i % 4) * 68 + 2, (i / 4) * 52 + 2);
            g.setColour (key->findColour (juce::TextButton::buttonColourId));
            g.fillRoundedRectangle (0.0f, 0.0f, 64.0f, 48.0f, 4.0f);
            key->drawContent (g, juce::Font (26.0f), juce::Colours::white);
            ++i;
        }
    }
    kvtest::saveScreenshot (faces, "keypad-key-faces");

    // A digit key's face as the look-and-feel draws it fills the key: the glyph stands
    // at least 18 of the key's 48 pixels high, as the Enter arrow does.
    auto glyphHeight = [] (juce::Component& key)
    {
        auto image = key.createComponentSnapshot (key.getLocalBounds(), true, 1.0f);
        int top = image.getHeight(), bottom = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 8; x < image.getWidth() - 8; ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.9f)
                {
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                }
        return bottom - top + 1;
    };
    for (auto* name : { "0", "5", "8" })
        EXPECT_GE (glyphHeight (*keypad.findKey (name)), 18) << name;

    // The background is lighter in the compact layout.
    juce::Image full (juce::Image::ARGB, 280, 260, true);
    {
        juce::Graphics g (full);
        // Calling paint directly draws the keypad's own background without the keys and the field,
        // so the sampled pixel can lie where a key would be.
        keypad.paint (g);
    }
    const auto base = juce::Colour (0xff1c1c1c);
    // White at alpha 12 of 255 lifts the base value of 28 to about 39. The tolerance of 2 allows
    // for rounding in the drawing.
    const auto expectedFull = base.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 0x0c));
    EXPECT_NEAR (full.getPixelAt (140, 100).getRed(), expectedFull.getRed(), 2);
}

TEST (TouchKeypad, EnterAppliesThenClosesAndEscapeCancels)
{
    Screen screen (true);
    auto& label = screen.add<KVTouchKeypad::IntLabelWithDialpad> ("10");
    // Sets the limits 2 and 128 and the characters that may be entered.
    label.setRange (2, 128, "-1234567890.:");
    auto& keypad = screen.open (label);

    press (keypad, "4");   // replaces the selected text
    press (keypad, "5");
    EXPECT_EQ (keypad.getTextField().getText(), "45");
    EXPECT_EQ (label.getText(), "10") << "nothing applied before Enter";

    // Enter compares the field with textAtOpening. Here "45" differs from "10", so the value is
    // applied, "45" becomes the new text to compare with, and the keypad stays.
    press (keypad, "btnReturn");
    EXPECT_EQ (label.getText(), "45");
    EXPECT_EQ (screen.entered, juce::StringArray { "45" });
    // A closing would come through the message loop, so the loop has to run before it can be said
    // that the keypad is still open.
    kvtest::pump (30);
    EXPECT_TRUE (KVTouchKeypad::isTouchKeypadShowingFor (&label)) << "a changed entry keeps the keypad open";
    EXPECT_EQ (label.textAtOpening, "45");
    EXPECT_EQ (keypad.getTextField().getHighlightedText(), "45");

    press (keypad, "btnReturn");
    EXPECT_TRUE (Screen::closes (label)) << "the same entry again closes it";
    EXPECT_EQ (screen.entered, (juce::StringArray { "45", "45" })) << "and applies once more";

    // Escape throws away what was typed since the last confirm.
    screen.open (label);
    // The 7 reaches the field alone, and Escape drops it, leaving the 45 applied earlier.
    press (keypad, "7");
    keypad.getTextField().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (Screen::closes (label));
    EXPECT_EQ (label.getText(), "45");

    // The arrow keys step through the label while the keypad shows.
    screen.open (label);
    // Unlike typed digits, a step is applied to the label at once, without Enter.
    press (keypad, "btnIncrement");
    EXPECT_EQ (label.getText(), "46");
    EXPECT_EQ (keypad.getTextField().getText(), "46");
    // Moving the caret removes the selection; otherwise backspace would delete the whole text and
    // not just the 6.
    keypad.getTextField().moveCaretToEnd();
    press (keypad, "btnBackspace");
    EXPECT_EQ (keypad.getTextField().getText(), "4");
}

TEST (TouchKeypad, ARefusedEntryShowsARedOutlineAndIsNotApplied)
{
    Screen screen (true);
    auto& label = screen.add<KVTouchKeypad::IntLabelWithDialpad> ("10");
    label.setRange (2, 128, "-1234567890.:");
    auto& keypad = screen.open (label);
    EXPECT_EQ (outline (keypad), keypad.getNormalOutlineColour());

    // The second argument sends the change notification, which the check of the entry depends on.
    // The outline changes once messages have run, hence the waiting.
    keypad.getTextField().setText ("300", true);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return outline (keypad) == juce::Colour (0xffff0000); }));

    if (auto* box = keypad.getCallOutBox())
        kvtest::saveScreenshot (*box, "keypad-refused");

    press (keypad, "btnReturn");
    EXPECT_EQ (label.getText(), "10") << "refused";
    EXPECT_TRUE (screen.entered.isEmpty());
    EXPECT_EQ (label.textAtOpening, "300") << "stored, so a second Enter closes without applying";
    press (keypad, "btnReturn");
    EXPECT_TRUE (Screen::closes (label));
    EXPECT_EQ (label.getText(), "10");

    // Back to a valid text: the outline returns to normal.
    screen.open (label);
    // 1280 lies above the limit of 128. Removing its last digit leaves 128, which is the limit
    // itself and still valid.
    keypad.getTextField().setText ("1280", true);
    kvtest::pumpUntil ([&] { return outline (keypad) == juce::Colour (0xffff0000); }, 2000);
    keypad.getTextField().moveCaretToEnd();
    press (keypad, "btnBackspace");
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return outline (keypad) == keypad.getNormalOutlineColour(); }));
}

TEST (TouchKeypad, KeysFollowTheLabelKind)
{
    Screen screen (true);
    // The four labels take turns with the one keypad, so each opening must also undo what the
    // previous kind of label had hidden or shown.
    auto& midi = screen.add<KVTouchKeypad::DblMidiLabelWithDialpad> ("64m");
    auto& position = screen.add<KVTouchKeypad::BarBeatLabelWithDialpad> ("12:3");
    auto& time = screen.add<KVTouchKeypad::HourMinuteSecondWithDialpad> ("1:30");
    auto& tempo = screen.add<KVTouchKeypad::IntLabelWithDialpad> ("120 bpm");

    auto& keypad = screen.open (midi);
    EXPECT_TRUE (keypad.btnM->isVisible());
    EXPECT_FALSE (keypad.btnMinus->isVisible());
    EXPECT_EQ (keypad.getTextField().getText(), "64") << "the suffix is not an allowed character";
    // The suffix is inserted at the caret, which must stand after the number with nothing
    // selected.
    keypad.getTextField().moveCaretToEnd();
    press (keypad, "btnM");
    EXPECT_EQ (keypad.getTextField().getText(), "64m");
    press (keypad, "btnIncrement");
    EXPECT_EQ (keypad.getTextField().getText(), "65m");
    EXPECT_EQ (midi.getText(), "64m") << "a MIDI value steps in the field only";
    // Checks just the count of suffixes in the text, starting from a field that already has one.
    press (keypad, "btnM");
    press (keypad, "btnM");
    EXPECT_EQ (keypad.getTextField().getText().retainCharacters ("m"), "m") << "one suffix at most";
    keypad.getTextField().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    Screen::closes (midi);

    screen.open (position);
    keypad.getTextField().clear();
    press (keypad, "1");
    press (keypad, "btnPoint");
    EXPECT_EQ (keypad.getTextField().getText(), "1:") << "a bar:beat point is a colon";
    const auto& field = keypad.getTextField();
    // The font must be small enough for the longest position, with 6 pixels of the field's width
    // left over.
    EXPECT_LE (std::ceil (field.getFont().getStringWidthFloat ("99999:99")), field.getWidth() - 6) << "the font fits 99999:99";
    keypad.getTextField().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    Screen::closes (position);

    screen.open (time);
    EXPECT_TRUE (keypad.btnColon->isVisible());
    // A time has no single step, so both arrow keys are hidden, and the last label below checks
    // that they return.
    EXPECT_FALSE (keypad.btnIncrement->isVisible());
    EXPECT_FALSE (keypad.btnDecrement->isVisible());
    keypad.getTextField().clear();
    // As with a bar and beat, the point key types the colon that separates the parts of a time.
    press (keypad, "btnPoint");
    EXPECT_EQ (keypad.getTextField().getText(), ":");
    keypad.getTextField().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    Screen::closes (time);

    screen.open (tempo);
    EXPECT_EQ (keypad.getTextField().getText(), "120") << "only the allowed characters";
    EXPECT_TRUE (keypad.btnIncrement->isVisible()) << "the arrow keys are back for an integer";
    keypad.getTextField().clear();
    press (keypad, "btnPoint");
    EXPECT_EQ (keypad.getTextField().getText(), ".");
    // Set without a notification. Enter then compares "120" with the label's full opening text
    // "120 bpm", so the entry counts as changed although the field showed the same digits when it
    // opened.
    keypad.getTextField().setText ("120", false);
    press (keypad, "btnReturn");
    EXPECT_EQ (tempo.getText(), "120");
    kvtest::pump (30);
    EXPECT_TRUE (KVTouchKeypad::isTouchKeypadShowingFor (&tempo)) << "120 differs from \"120 bpm\"";
}

TEST (TouchKeypad, ALabelDeletedWhileItsKeypadShows)
{
    Screen screen (true);
    auto& stays = screen.add<KVTouchKeypad::IntLabelWithDialpad> ("1");
    auto& goes = screen.add<KVTouchKeypad::IntLabelWithDialpad> ("2");
    auto& keypad = screen.open (goes);

    screen.labels.removeObject (&goes);   // deletes it
    // The keypad must forget the label at the moment of deletion, while its box may take until the
    // loop runs to disappear.
    EXPECT_EQ (keypad.getCurrentLabel(), nullptr);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return keypad.getCallOutBox() == nullptr || ! keypad.isShowing(); }));

    // Keys and field callbacks reach nothing now.
    for (auto name : { "btnIncrement", "btnDecrement", "3", "btnReturn" })
        press (keypad, name);
    keypad.getTextField().setText ("12", true);
    keypad.updateLayout();
    kvtest::pump (30);
    EXPECT_EQ (stays.getText(), "1");

    // The last label takes the keypad with it, also while it is open.
    screen.open (stays);
    // After this line both the label and the keypad are gone, so stays and keypad must not be used
    // any more.
    screen.labels.clear();
    EXPECT_EQ (KVTouchKeypad::getSharedKeypadIfExists(), nullptr);
    EXPECT_EQ (KVTouchKeypad::getLabelCount(), 0);
    // Runs whatever messages are still queued, which must cope with the keypad having been
    // deleted.
    kvtest::pump (50);
}

TEST (TouchKeypad, AnOwnerDeletingTheLabelOnEnter)
{
    Screen screen (true);
    auto& label = screen.add<KVTouchKeypad::IntLabelWithDialpad> ("5");
    // Takes the place of the handler that add installed, so nothing is collected in entered here.
    label.onValueEntered = [&screen, &label] (juce::String, double) { screen.labels.removeObject (&label); };

    auto& keypad = screen.open (label);
    press (keypad, "8");
    // The deletion happens inside the keypad's own click handler, so neither that handler nor the
    // press helper may touch the keypad once the owner's callback has returned.
    press (keypad, "btnReturn");   // the owner deletes the last label and with it the keypad
    EXPECT_EQ (KVTouchKeypad::getSharedKeypadIfExists(), nullptr);
    // Late messages for the deleted label and keypad get their chance to run before the test ends.
    kvtest::pump (50);
}
