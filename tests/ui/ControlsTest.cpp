// The small controls: button pictures, editable labels and editors with hints,
// clickable labels, the colour button, the progress bar, the switch, the triangle and
// the font record.
#include "ui/FontPropertiesXml.h"
#include "ui/HintText.h"
#include "ui/KVButton.h"
#include "ui/KVClickableLabel.h"
#include "ui/KVColorButton.h"
#include "ui/KVEditableLabel.h"
#include "ui/KVSimpleProgressBar.h"
#include "ui/KVTextEditor.h"
#include "ui/KVToggleSwitch.h"
#include "ui/KVTriangleDisplay.h"

#include "Screenshot.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

using uitest::mouseAt;

// The marker splits a text into the part to show and the hint. Padding goes on the left up to
// minimumLength and never shortens: "7" with length 3 and "0" becomes "007", while "abcdef" with
// length 4 stays whole. An empty text without a marker is padded too, but one that consists of a
// hint stays empty, since otherwise the padding would hide the hint.
TEST (Controls, EditableLabelHintAndPaddingRules)
{
    struct Case { juce::String text; int minimumLength; juce::String pad; juce::String shown, hint; };
    const Case cases[] = {
        { "!@#$%rackspace name", 0, " ", "",      "rackspace name" },
        { "ab!@#$%hint",         0, " ", "ab",    "hint" },
        { "!@#$%",               0, " ", "",      "" },
        { "!@#$%a!@#$%b",        0, " ", "",      "a!@#$%b" },          // everything after the first marker
        { "x",                   4, " ", "   x",  "" },
        { "abcd",                4, " ", "abcd",  "" },
        { "abcdef",              4, " ", "abcdef", "" },
        { "!@#$%h",              4, " ", "",      "h" },                // a hint is never padded
        { "7",                   3, "0", "007",   "" },
        { "",                    2, "-", "--",    "" },
    };

    for (auto& c : cases)
    {
        KVEditableLabel label ("label", {});
        label.minimumLength = c.minimumLength;
        label.padString = c.pad;
        label.setText (c.text, juce::dontSendNotification);
        EXPECT_EQ (label.getText(), c.shown) << c.text;
        EXPECT_EQ (label.hintText, c.hint) << c.text;
    }

    // A plain text keeps the hint; the initial text honours the marker.
    KVEditableLabel label ("label", "!@#$%song name");
    EXPECT_EQ (label.hintText, "song name");
    EXPECT_TRUE (label.isHintVisible());
    label.setText ("Verse", juce::dontSendNotification);
    EXPECT_EQ (label.hintText, "song name");
    EXPECT_FALSE (label.isHintVisible());

    // Through a plain juce::Label reference the hint still applies.
    juce::Label& plain = label;
    // juce::Label::setText is not virtual, so a call through the base reference would show the
    // marker as plain text. The helper finds the real type and applies the hint.
    setLabelText (plain, "!@#$%other", juce::dontSendNotification);
    EXPECT_EQ (label.getText(), "");
    EXPECT_EQ (label.hintText, "other");

    // The label's own colours reach its editor: no focus outline, a light caret.
    EXPECT_EQ (label.findColour (juce::TextEditor::focusedOutlineColourId), juce::Colour (0x00000000));
    EXPECT_EQ (label.findColour (juce::CaretComponent::caretColourId), juce::Colour (0xfff5f5f5));
}

// The hint depends on what is being typed as well as on the label's own text. While an editor is
// open its content decides, so one character hides the hint before the edit is committed.
TEST (Controls, EditableLabelHintFollowsTheEditorAndHover)
{
    uitest::SystemLook look;
    KVEditableLabel label ("label", "!@#$%rackspace name");
    label.setSize (200, 24);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::black);
    label.setEditable (true);
    uitest::DesktopHost host (label);

    KVEditableLabel empty ("empty", {});
    empty.setSize (200, 24);
    empty.setColour (juce::Label::backgroundColourId, juce::Colours::black);

    const auto withHint = uitest::render (label);
    const auto without = uitest::render (empty);
    // Any differing pixel in the middle row is enough, which keeps the check independent of the
    // font. The empty label has the same size and background, so only the hint can make a
    // difference.
    bool differs = false;
    for (int x = 6; x < 120 && ! differs; ++x)
        differs = withHint.getPixelAt (x, 12) != without.getPixelAt (x, 12);
    EXPECT_TRUE (differs) << "the faint hint is drawn";

    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (label.isHintVisible());
    editor->insertTextAtCaret ("R");
    EXPECT_FALSE (label.isHintVisible()) << "typing hides the hint";
    editor->clear();
    EXPECT_TRUE (label.isHintVisible()) << "emptying shows it again";
    label.hideEditor (true);

    EXPECT_FALSE (label.mouseOver);
    // The handlers are called directly with made-up events, so the result does not depend on where
    // the real pointer is.
    label.mouseEnter (mouseAt (label, { 5, 5 }));
    EXPECT_TRUE (label.mouseOver);
    label.setText ("Verse", juce::dontSendNotification);
    kvtest::saveScreenshot (label, "label-hover");
    label.setText ({}, juce::dontSendNotification);
    kvtest::saveScreenshot (label, "label-hint");
    label.mouseExit (mouseAt (label, { 5, 5 }));
    EXPECT_FALSE (label.mouseOver);
}

// With focusParentAfterEdit set, the pointer leaving the label hands the keyboard focus to the
// parent, even though no editor was opened. The parent has to accept focus for this to work.
TEST (Controls, LeavingAnEditableLabelCanFocusItsParent)
{
    juce::Component parent;
    parent.setWantsKeyboardFocus (true);
    parent.setSize (300, 100);

    juce::TextButton other ("other");
    other.setBounds (210, 0, 80, 24);
    parent.addAndMakeVisible (other);

    KVEditableLabel label ("label", "text");
    label.setBounds (0, 0, 200, 24);
    label.focusParentAfterEdit = true;
    parent.addAndMakeVisible (label);

    uitest::DesktopHost host (parent);
    // The focus starts on another component, so that finding it on the parent afterwards proves
    // that it moved.
    other.grabKeyboardFocus();
    ASSERT_TRUE (other.hasKeyboardFocus (false));

    label.mouseEnter (mouseAt (label, { 5, 5 }));
    label.mouseExit (mouseAt (label, { 5, 5 }));
    EXPECT_TRUE (parent.hasKeyboardFocus (false));

    KVEditableLabel orphan ("orphan", "text");
    orphan.focusParentAfterEdit = true;
    orphan.mouseEnter (mouseAt (orphan, { 1, 1 }));
    orphan.mouseExit (mouseAt (orphan, { 1, 1 }));   // no parent: nothing happens
}

namespace
{
// A picture that reports its own deletion, which is how the test sees who owns it. The counter is
// held by reference and must outlive each picture.
struct CountedDrawable : public juce::DrawableRectangle
{
    explicit CountedDrawable (int& d) : deleted (d) {}
    ~CountedDrawable() override { ++deleted; }
    int& deleted;
};
} // namespace

TEST (Controls, ButtonPictures)
{
    // Declared before the button, because the button still owns a picture at the end of the test
    // and its deletion writes to this counter.
    int deleted = 0;
    KVButton button ("btn");
    button.setSize (100, 30);

    auto* off = new CountedDrawable (deleted);
    button.setImage (off);
    EXPECT_EQ (button.getCurrentImage(), off);
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (button.getCurrentImage(), off) << "without imageWhenOn the picture shows in both states";

    auto* on = new CountedDrawable (deleted);
    button.imageWhenOn.reset (on);
    EXPECT_EQ (button.getCurrentImage(), on);

    // Replaces the normal picture only. The one in imageWhenOn stays alive, so the count is 1 and
    // not 2.
    button.setImage (nullptr);
    EXPECT_EQ (deleted, 1) << "the old picture is deleted";
    button.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (button.getCurrentImage(), nullptr);

    // The picture's square for a 16-pixel font.
    button.setButtonText ({});
    // The square is centred in the 100 by 30 button: (100 - 16) / 2 = 42 and (30 - 16) / 2 = 7.
    EXPECT_EQ (button.getImageArea (16.0f), juce::Rectangle<int> (42, 7, 16, 16)) << "centred without text";
    button.setButtonText ("Go");
    // Beside a text the square shrinks to 14, and its distance from the left edge equals the one
    // from the top: (30 - 14) / 2 = 8.
    EXPECT_EQ (button.getImageArea (16.0f), juce::Rectangle<int> (8, 8, 14, 14)) << "at the left with text";
    button.imageOnRight = true;
    button.imageSizeReduction = -6;
    // A negative reduction enlarges: 14 + 6 = 20. The margin is then (30 - 20) / 2 = 5, and from
    // the right edge that gives 100 - 20 - 5 = 75.
    EXPECT_EQ (button.getImageArea (16.0f), juce::Rectangle<int> (75, 5, 20, 20)) << "enlarged, at the right";

    {
        KVButton temporary ("t");
        temporary.setImage (new CountedDrawable (deleted));
        temporary.imageWhenOn.reset (new CountedDrawable (deleted));
    }
    // One picture was deleted by setImage and two went with the temporary button.
    EXPECT_EQ (deleted, 3) << "the button owns both pictures";
}

// The editor treats the marker differently from the label: the text shown becomes empty whatever
// stands before the marker, and the hint is trimmed. In the last case the first five characters,
// "ab!@#", are dropped and "$%cd" remains, so a marker belongs at the start of a text.
TEST (Controls, TextEditorHints)
{
    struct Case { juce::String text; juce::String shown, hint; };
    const Case cases[] = {
        { "!@#$%0",            "", "0" },
        { "!@#$%  a name  ",   "", "a name" },       // trimmed
        { "ab!@#$%cd",         "", "$%cd" },         // the first five characters go, wherever the marker is
    };

    for (auto& c : cases)
    {
        KVTextEditor editor ("editor");
        editor.setText (c.text, false);
        EXPECT_EQ (editor.getText(), c.shown) << c.text;
        EXPECT_EQ (editor.hintText, c.hint) << c.text;
    }

    KVTextEditor editor ("editor");
    setEditorText (editor, "!@#$%name", false);   // through the dispatching helper
    EXPECT_EQ (editor.hintText, "name");
    editor.setText ("typed", false);
    EXPECT_EQ (editor.getText(), "typed");
    EXPECT_EQ (editor.hintText, "name") << "a plain text keeps the hint";

    // The hint is drawn only while the editor is empty.
    editor.setSize (160, 24);
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::black);
    editor.clear();
    const auto hinted = uitest::render (editor);
    // The hint is taken away between the two pictures while the text stays empty, so a difference
    // can come only from the hint.
    editor.hintText.clear();
    const auto plain = uitest::render (editor);
    bool differs = false;
    for (int x = 6; x < 60 && ! differs; ++x)
        for (int y = 4; y < 20 && ! differs; ++y)
            differs = hinted.getPixelAt (x, y) != plain.getPixelAt (x, y);
    EXPECT_TRUE (differs);
}

// A label's click can open its editor, call a function or work a linked switch. The link acts on
// the press, so the release that follows must not switch a second time.
TEST (Controls, ClickableLabelsAndLinkedToggles)
{
    KVClickableLabel label ("label", "Bold");
    label.setSize (60, 24);
    label.setEditable (true, false);
    uitest::DesktopHost host (label);

    // Without onMouseUp a click edits; with it, the function replaces the editing.
    label.mouseUp (mouseAt (label, { 5, 5 }, {}, { 5, 5 }));
    EXPECT_NE (label.getCurrentTextEditor(), nullptr);
    label.hideEditor (true);

    int ups = 0;
    label.onMouseUp = [&] (const juce::MouseEvent&) { ++ups; };
    label.mouseUp (mouseAt (label, { 5, 5 }, {}, { 5, 5 }));
    EXPECT_EQ (ups, 1);
    EXPECT_EQ (label.getCurrentTextEditor(), nullptr);

    juce::Component panel;
    // Held by pointer so that the switch can be deleted before the label that is linked to it, as
    // the last step needs.
    auto toggle = std::make_unique<KVToggleSwitch> ("tglBold");
    panel.addAndMakeVisible (*toggle);
    int clicks = 0;
    toggle->onClick = [&] { ++clicks; };
    linkLabelToToggle (*toggle, label);

    label.mouseDown (mouseAt (label, { 5, 5 }));
    EXPECT_TRUE (toggle->getToggleState());
    EXPECT_EQ (clicks, 1);
    label.mouseUp (mouseAt (label, { 5, 5 }, {}, { 5, 5 }));
    EXPECT_TRUE (toggle->getToggleState()) << "the release does not flip it back";
    label.mouseDown (mouseAt (label, { 5, 5 }));
    EXPECT_FALSE (toggle->getToggleState());

    panel.setEnabled (false);
    label.mouseDown (mouseAt (label, { 5, 5 }));
    EXPECT_FALSE (toggle->getToggleState()) << "a disabled parent disables the toggle";
    // One click for switching on and one for switching off; the press under the disabled panel
    // adds none.
    EXPECT_EQ (clicks, 2);

    toggle.reset();
    label.mouseDown (mouseAt (label, { 5, 5 }));   // the toggle is gone: nothing happens
}

// The options are bits of juce::ColourSelector, with 1 for the alpha channel. 15 contains it, so
// the chosen alpha 0x80 is kept; 2 | 4 | 8 = 14 does not, so the alpha becomes 0xff while red
// stays 0x33.
TEST (Controls, ColourButtonForcesOpacityWithoutTheAlphaOption)
{
    struct Case { int options; juce::uint8 expectedAlpha; };
    const Case cases[] = { { 15, 0x80 }, { 2 | 4 | 8, 0xff } };

    for (auto& c : cases)
    {
        KVColorButton button ("btnColour");
        button.selectorOptions = c.options;

        int changes = 0;
        struct Counter : juce::ChangeListener
        {
            explicit Counter (int& n) : count (n) {}
            void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
            int& count;
        } counter (changes);
        button.addChangeListener (&counter);

        juce::ColourSelector selector (c.options);
        selector.setCurrentColour (juce::Colour (0x80336699), juce::dontSendNotification);
        button.changeListenerCallback (&selector);
        EXPECT_EQ (button.colour.getAlpha(), c.expectedAlpha);
        EXPECT_EQ (button.colour.getRed(), 0x33);

        juce::ChangeBroadcaster somethingElse;
        button.changeListenerCallback (&somethingElse);   // not a selector: ignored

        // Change messages are delivered through the message loop, so the counter would still be 0
        // without this.
        kvtest::pump (20);
        EXPECT_EQ (changes, 1);
        // The counter is declared after the button and is destroyed first, so it has to leave the
        // button's list before that.
        button.removeChangeListener (&counter);
    }

    KVColorButton button ("btnColour");
    EXPECT_TRUE (button.getTriggeredOnMouseDown());
    EXPECT_EQ (button.colour, juce::Colour (0xff000000));
    button.setSize (90, 60);
    button.colour = juce::Colour (0xff2080f0);
    // For a font height of 15 the swatch begins at 15 + 4 = 19 and ends 4 above the bottom edge,
    // which leaves 60 - 19 - 4 = 37. The sides take 8 each: 90 - 16 = 74.
    EXPECT_EQ (button.getSwatchArea (15), juce::Rectangle<int> (8, 19, 74, 37));
    EXPECT_EQ (uitest::render (button).getPixelAt (45, 40), button.colour);

    // The caption stays readable: it is drawn above the swatch, never under it.
    const int fontHeight = (int) button.getLookAndFeel().getTextButtonFont (button, button.getHeight()).getHeight();
    const auto caption = button.getCaptionArea (fontHeight);
    EXPECT_FALSE (caption.intersects (button.getSwatchArea (fontHeight)));
    // The caption strip is taken while the button has no text, as the picture to compare with once
    // it has one.
    const auto without = uitest::render (button).getClippedImage (caption).createCopy();
    button.setButtonText ("Fill");
    EXPECT_TRUE (kvtest::picturesDiffer (uitest::render (button).getClippedImage (caption).createCopy(), without))
        << "the caption is drawn in its strip";
    kvtest::saveScreenshot (button, "colour-button");
}

// The selector can stay open after its button has been deleted, so the button must stop listening
// to it when it goes.
TEST (Controls, ColourButtonOpensItsSelectorAndOutlivesIt)
{
    uitest::SystemLook look;
    juce::Component parent;
    auto button = std::make_unique<KVColorButton> ("btnColour");
    button->setBounds (10, 10, 90, 60);
    parent.addAndMakeVisible (*button);
    uitest::DesktopHost host (parent);

    button->colour = juce::Colour (0xffd2691e);
    button->triggerClick();
    // The selector appears through the message loop, so the test waits until it exists and is
    // showing before it uses the pointer.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return button->getOpenSelector() != nullptr
                                                && button->getOpenSelector()->isShowing(); }, 3000));
    auto* selector = button->getOpenSelector();
    EXPECT_EQ (selector->getName(), "Color");
    EXPECT_EQ (selector->getCurrentColour(), juce::Colour (0xffd2691e));

    if (auto* box = selector->findParentComponentOfClass<juce::CallOutBox>())
        kvtest::saveScreenshot (*box, "colour-selector");

    // The button goes while the selector is open: later colour changes reach nothing.
    button.reset();
    // The synchronous notification calls the selector's listeners at once. If the deleted button
    // were still among them, this line would reach a destroyed object.
    selector->setCurrentColour (juce::Colours::red, juce::sendNotificationSync);

    // The open selector is closed while its host still exists, and the loop then runs so that the
    // closing can finish.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    kvtest::pump (50);
}

namespace
{
// Counts paints and then paints as usual, so the bar's colours can be tested on the same object.
struct PaintCountingBar : public KVSimpleProgressBar
{
    PaintCountingBar() : KVSimpleProgressBar (juce::Colour (0xff00a000), juce::Colour (0xff2060c0), juce::Colours::white) {}
    void paint (juce::Graphics& g) override { ++paints; KVSimpleProgressBar::paint (g); }
    int paints = 0;
};
} // namespace

TEST (Controls, ProgressBar)
{
    PaintCountingBar bar;
    bar.setSize (100, 20);

    // Progress is limited to the range 0 to 1, and the bar counts as complete from 0.9999 on, not
    // only at 1: 0.9998 still has the progress colour. The value 0.5 comes last because the
    // picture below relies on it.
    struct Case { double set, stored; bool complete; };
    const Case cases[] = {
        { 1.5, 1.0, true }, { -1.0, 0.0, false }, { 0.9998, 0.9998, false },
        { 0.9999, 0.9999, true }, { 1.0, 1.0, true }, { 0.5, 0.5, false },
    };

    for (auto& c : cases)
    {
        bar.setProgress (c.set);
        EXPECT_DOUBLE_EQ (bar.progress, c.stored) << c.set;
        EXPECT_EQ (bar.getBarColour(), c.complete ? bar.completeColour : bar.progressColour) << c.set;
    }

    const auto image = uitest::render (bar);
    // At 0.5 the filled part of the 100-pixel bar ends near x = 50, so 10 lies in it and 90 beyond
    // it.
    EXPECT_EQ (image.getPixelAt (10, 2), bar.progressColour) << "the filled part";
    EXPECT_EQ (image.getPixelAt (90, 2), bar.progressColour.darker (0.4f).darker (0.4f)) << "the rest";
    EXPECT_TRUE (bar.isOpaque());

    // Repaints only for changes.
    uitest::DesktopHost host (bar, 100, 20);
    kvtest::pumpUntil ([&] { return bar.paints > 0; }, 2000);

    // The window's own first repaints, until a fifth of a second passes without one (a
    // loaded machine brings them late).
    for (int i = 0; i < 25; ++i)
    {
        const int before = bar.paints;
        kvtest::pump (200);
        if (bar.paints == before)
            break;
    }

    // No change, no repaint. The tests share a display, and another test's window may
    // expose this one now and then: a repaint in each of three tries is the bar's own.
    bool quiet = false;

    for (int attempt = 0; attempt < 3 && ! quiet; ++attempt)
    {
        // The count is cleared for each try. The progress is already 0.5 and the text already
        // empty, so neither call changes anything.
        bar.paints = 0;
        bar.setProgress (0.5);
        bar.setText ({});
        kvtest::pump (60);
        quiet = bar.paints == 0;
    }

    EXPECT_TRUE (quiet) << "the same progress and text repainted the bar";
    bar.setProgress (0.75);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return bar.paints > 0; }));
    // Cleared again so that the repaint for the new progress is not taken for the one the text has
    // to cause.
    bar.paints = 0;
    bar.setText ("Predicting...");
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return bar.paints > 0; }));
}

// Draws the bar empty, partly filled, just below the threshold for complete, and full. Only the
// existence of the picture file is checked, so the look itself is left to whoever opens it.
TEST (Controls, ProgressBarScreenshots)
{
    uitest::SystemLook look;
    juce::Component sheet;
    sheet.setSize (220, 100);
    juce::OwnedArray<KVSimpleProgressBar> bars;
    const double values[] = { 0.0, 0.35, 0.9998, 1.0 };

    for (int i = 0; i < 4; ++i)
    {
        auto* bar = bars.add (new KVSimpleProgressBar (juce::Colour (0xff2e8b57), juce::Colour (0xff4682b4), juce::Colour (0xfff5f5f5)));
        bar->setProgress (values[i]);
        bar->setText (values[i] >= 1.0 ? "Loaded" : "Predicting...");
        // The bars stand 22 pixels apart with a height of 18: the last begins at 8 + 3 * 22 = 74
        // and ends at 92, inside the sheet's 100.
        bar->setBounds (10, 8 + i * 22, 200, 18);
        sheet.addAndMakeVisible (bar);
    }

    EXPECT_TRUE (kvtest::saveScreenshot (sheet, "progress-bars").existsAsFile());
}

TEST (Controls, ToggleSwitchStates)
{
    uitest::SystemLook look;
    juce::Component sheet;
    sheet.setSize (220, 70);
    juce::OwnedArray<KVToggleSwitch> switches;

    for (int i = 0; i < 4; ++i)
    {
        auto* s = switches.add (new KVToggleSwitch ("tgl" + juce::String (i)));
        s->setButtonText ({});
        s->setToggleState (i % 2 == 1, juce::dontSendNotification);
        // i / 2 selects the column and the size, and i % 2 the row and the state. So 0 and 1 are
        // the small switch off and on, and 2 and 3 the large one off and on.
        s->setBounds (10 + (i / 2) * 100, 10 + (i % 2) * 30, i < 2 ? 28 : 48, i < 2 ? 16 : 24);
        sheet.addAndMakeVisible (s);
    }

    EXPECT_TRUE (kvtest::saveScreenshot (sheet, "toggle-states", 2.0f).existsAsFile());
}

TEST (Controls, ToggleSwitchAndTriangle)
{
    KVToggleSwitch toggle ("tglTest");
    // The name given to the constructor is also the first button text, which is why the screenshot
    // test clears it.
    EXPECT_EQ (toggle.getButtonText(), "tglTest");
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (toggle.offColour, juce::Colour (0xff555555));
    EXPECT_EQ (toggle.onColour, juce::Colour (0xff4682b4));
    EXPECT_FALSE (toggle.shaded);

    int clicks = 0;
    toggle.onClick = [&] { ++clicks; };
    toggle.setSize (48, 24);
    // triggerClick only posts the click, so the state changes while the loop runs.
    toggle.triggerClick();
    kvtest::pump (20);
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (clicks, 1);

    KVTriangleDisplay triangle;
    triangle.setSize (10, 10);
    using P = juce::Point<float>;

    // The corners expected in a 10 by 10 component. Unflipped, the tip (0.5, 1) of the unit
    // triangle lands at (5, 10) and points down. Flipped is a half turn and not a mirror image:
    // (1, 0) goes to (0, 10) and (0, 0) to (10, 10).
    struct Case { bool flipped; P corners[3]; };
    const Case cases[] = {
        { false, { { 5, 10 }, { 10, 0 }, { 0, 0 } } },
        { true,  { { 5, 0 },  { 0, 10 }, { 10, 10 } } },
    };

    for (auto& c : cases)
    {
        triangle.flipped = c.flipped;
        const auto t = triangle.getTriangleTransform();
        const P unit[] = { { 0.5f, 1.0f }, { 1.0f, 0.0f }, { 0.0f, 0.0f } };

        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR (unit[i].transformedBy (t).x, c.corners[i].x, 1.0e-4f) << c.flipped << " corner " << i;
            EXPECT_NEAR (unit[i].transformedBy (t).y, c.corners[i].y, 1.0e-4f) << c.flipped << " corner " << i;
        }

        const auto image = uitest::render (triangle);
        // The first pixel lies near the wide side and is filled; the second lies at the edge
        // beside the tip, where the background has to stay transparent.
        EXPECT_EQ (image.getPixelAt (5, c.flipped ? 8 : 1), juce::Colours::white);
        EXPECT_TRUE (image.getPixelAt (0, c.flipped ? 1 : 8).isTransparent());
    }

    // With a width of 0 the triangle has no area, and painting it has to leave the image
    // untouched.
    triangle.setSize (0, 10);
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    triangle.paint (g);   // nothing visible, no failure
    EXPECT_TRUE (image.getPixelAt (1, 1).isTransparent());
}

// Heights are stored as whole numbers with the fraction cut off: 14.7 is written as "14" and read
// back as 14.0, so writing and reading a font can make it slightly smaller.
TEST (Controls, FontPropertiesRecord)
{
    auto xml = createFontPropertiesXml (juce::Font ("Arial", 14.7f, juce::Font::bold));
    EXPECT_EQ (xml->getTagName(), "FONTPROPERTIES");
    EXPECT_EQ (xml->getStringAttribute ("FontHeight"), "14");
    EXPECT_EQ (xml->getStringAttribute ("Bold"), "1");
    EXPECT_EQ (xml->getStringAttribute ("Italic"), "0");
    EXPECT_EQ (readFontPropertiesXml (xml.get(), {}).getHeight(), 14.0f);

    // A typeface style named "Oblique" is recorded as italic too, although the font was made with
    // the plain flag.
    auto oblique = createFontPropertiesXml (juce::Font ("Arial", 12.0f, juce::Font::plain).withTypefaceStyle ("Oblique"));
    EXPECT_EQ (oblique->getStringAttribute ("Italic"), "1");

    juce::XmlElement bare ("FONTPROPERTIES");
    // A record that exists but has no attributes gives the built-in values, Arial at 12, and not
    // the fallback of 30. The fallback is for an absent record only.
    const auto plain = readFontPropertiesXml (&bare, juce::Font (30.0f));
    EXPECT_EQ (plain.getTypefaceName(), "Arial");
    EXPECT_EQ (plain.getHeight(), 12.0f);
    EXPECT_FALSE (plain.isBold() || plain.isItalic() || plain.isUnderlined());

    juce::XmlElement parent ("WIDGET");
    const juce::Font fallback ("Serif", 21.0f, juce::Font::italic);
    // Both an element without a record inside it and a null pointer count as absent and return the
    // fallback unchanged.
    EXPECT_EQ (readFontPropertiesXml (&parent, fallback), fallback);
    EXPECT_EQ (readFontPropertiesXml (nullptr, fallback), fallback);

    // The parent element takes ownership of its children, hence the release. The record is then
    // found through its parent, as it is when the record element itself is passed.
    parent.addChildElement (makeFontPropertiesXml ("Mono", 9, false, true, true).release());
    const auto child = readFontPropertiesXml (&parent, fallback);
    EXPECT_EQ (child.getTypefaceName(), "Mono");
    EXPECT_TRUE (child.isItalic() && child.isUnderlined());
}
