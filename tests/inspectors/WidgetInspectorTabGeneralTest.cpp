// The inspector's General page: what it offers per kind of widget, the old text
// positions it rewrites (and nothing else it changes by showing a widget), its edits,
// and the undo steps of colours and outline sizes.

#include "Screenshot.h"
#include "WidgetInspectorFixture.h"
#include "RecordingMainWindow.h"

#include "base/DialogService.h"
#include "inspectors/WidgetInspectorTabGeneral.h"
#include "ui/ApplicationUndoManager.h"
#include "ui/IntLabelWithDialpad.h"
#include "ui/KVColorButton.h"
#include "ui/KVFontProperties.h"
#include "ui/KVToggleSwitch.h"
#include "widgets/VantorButton.h"
#include "widgets/VantorLabel.h"

using kvtest::InspectorFixture;

namespace
{
// Starts each test with an empty undo history and an unchanged gig, and adds short forms for
// asking what the page shows. The tests select a widget, work a control, then compare the widget,
// the control and the gig's changed flag.
struct GeneralPageFixture : public InspectorFixture
{
    GeneralPageFixture()
    {
        // The undo history belongs to the application, not to one test. Cleared here, it lets
        // undoLastAction() step only over edits the test itself has made.
        clearApplicationUndoHistory();
        env.gig->setChangedFlag (false);
    }

    bool shown (const char* name) const          { return find (name)->isVisible(); }
    bool enabled (const char* name) const        { return find (name)->isEnabled(); }
    juce::Button& button (const char* name) const { return *find<juce::Button> (name); }

    // Sets the text silently and then reports the value once, as the dialpad would. A second
    // notice from setText could record the same edit as another undo step.
    void enter (const char* name, double value)
    {
        auto* label = find<KVTouchKeypad::LabelWithDialpad> (name);
        label->setText (juce::String (value), juce::dontSendNotification);
        label->onValueEntered (label->getText(), value);
    }
};
} // namespace

TEST_F (GeneralPageFixture, WhatEachKindOfWidgetIsOffered)
{
    struct Row
    {
        const char* kind;
        int type, style;
        bool customizeCaption, lock, textColour, panelColours, radio, fontSize;
    };

    // Only the label of style 0 shares the panel colours with the group panel; style 1 keeps the
    // text settings without them. The group panel offers nothing but those colours.
    const Row rows[] = {
        { "knob",          VantorWidget::knob,   0, true,  true,  true,  false, false, false },
        { "meter",         VantorWidget::meter,  0, true,  false, true,  false, false, false },
        { "button",        VantorWidget::button, 0, true,  true,  true,  false, true,  false },
        { "label style 0", VantorWidget::label,  0, true,  true,  true,  true,  false, true },
        { "label style 1", VantorWidget::label,  1, true,  true,  true,  false, false, true },
        { "group panel",   VantorWidget::group,  0, false, false, false, true,  false, false },
    };

    for (auto& row : rows)
    {
        auto* w = addWidget (row.type, row.style);
        select ({ w });
        SCOPED_TRACE (row.kind);

        EXPECT_EQ (enabled ("toggleCustomizeCaption"), row.customizeCaption);
        // This expectation is worked out from the widget itself: the switch is disabled for a
        // group panel and for a back plate value of 7, whatever the kind.
        EXPECT_EQ (enabled ("toggleBackPlate"), row.type != VantorWidget::group && w->look().getBackPlate() != 7) << "backPlate " << w->look().getBackPlate();
        EXPECT_EQ (shown ("tglWidgetIgnoresMouse"), row.lock);
        EXPECT_EQ (shown ("btnTextColor"), row.textColour);
        EXPECT_EQ (shown ("btnPanelFillColor"), row.panelColours);
        EXPECT_EQ (shown ("sliderOutlineRoundness"), row.panelColours);
        EXPECT_EQ (shown ("labelRadioGroupValue"), row.radio);
        EXPECT_EQ (shown ("tglPadBehaviour"), row.radio);
        // The text position box follows the same column as the font size, since both are offered
        // for labels alone.
        EXPECT_EQ (shown ("cbTextPosition"), row.fontSize);
        EXPECT_EQ (enabled ("toggleDisplayRange"), w->look().getDisplayRange() != 0);
    }

    // Nothing selected: the neutral state, and the gig is left as it was.
    button ("toggleCustomizeCaption").setToggleState (true, juce::dontSendNotification);
    env.gig->setChangedFlag (false);
    select ({});
    EXPECT_FALSE (button ("toggleCustomizeCaption").getToggleState());
    EXPECT_FALSE (enabled ("toggleBackPlate"));
    EXPECT_FALSE (shown ("btnTextColor"));
    EXPECT_FALSE (env.gig->hasChangedSinceSaved()) << "showing nothing is no edit";
}

TEST_F (GeneralPageFixture, ShowingALabelChangesNothingButAChoiceIsAnEdit)
{
    // The old position codes 0..3 are read as the positions they stand for; the page
    // shows them and writes nothing back.
    struct Row { int stored, expected; const char* shownText; };
    // The positions are sums of juce::Justification flags: 12 is 4 (centred across) + 8 (top), 36
    // is 4 + 32 (centred down), 20 is 4 + 16 (bottom), 33 is 1 (left) + 32, and 18 is 2 (right) +
    // 16. The old codes 1 and 3 both mean 36.
    const Row rows[] = {
        { 0, 12, "Centered Top" }, { 1, 36, "Centered" }, { 2, 20, "Centered Bottom" }, { 3, 36, "Centered" },
        { 12, 12, "Centered Top" }, { 33, 33, "Centered Left" }, { 18, 18, "Bottom Right" },
    };

    auto* label = dynamic_cast<VantorLabel*> (addWidget (VantorWidget::label));
    ASSERT_NE (label, nullptr);
    auto* box = find<juce::ComboBox> ("cbTextPosition");

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.stored);
        // Selecting the knob takes the label off the page while its attributes are replaced, so
        // the later select shows it afresh.
        select ({ knob });
        juce::XmlElement stored ("WIDGET");
        stored.setAttribute ("textPos", row.stored);
        label->readKindAttributes (stored);
        // Taken after reading and before showing, so a difference at the end of the loop could
        // only come from the page.
        const auto before = label->createXml (false)->toString();
        env.gig->setChangedFlag (false);

        select ({ label });
        kvtest::pump (30);   // the box's own change notice arrives later

        EXPECT_EQ (label->getTextPosition(), row.expected);
        EXPECT_EQ (box->getText(), row.shownText);
        EXPECT_FALSE (env.gig->hasChangedSinceSaved()) << "showing a label is no edit";
        EXPECT_EQ (label->createXml (false)->toString(), before);
    }

    // A choice in the box is an edit.
    box->setSelectedId (17, juce::sendNotificationSync);
    EXPECT_EQ (label->getTextPosition(), 17);
    EXPECT_TRUE (env.gig->hasChangedSinceSaved());
}

TEST_F (GeneralPageFixture, SwitchesAndCaptionGoIntoTheWidget)
{
    auto* label = dynamic_cast<VantorLabel*> (addWidget (VantorWidget::label));
    // A new widget that hides the fixture's knob of the same name for the rest of this test.
    auto* knob = addWidget (VantorWidget::knob);
    select ({ knob });

    button ("toggleCustomizeCaption").triggerClick();
    kvtest::pump (10);
    EXPECT_TRUE (knob->look().isCaptionOverridden());
    EXPECT_TRUE (enabled ("edtWidgetName"));
    // With a caption of its own the widget no longer builds one, so the choice to include the
    // value in it is disabled.
    EXPECT_FALSE (enabled ("cbCaptionIncludesValue"));

    // Typing the caption (the panel applies it).
    auto& caption = panel.getGeneralPage().getCaptionField();
    type (caption, "Cutoff");
    EXPECT_EQ (knob->getCaption(), "Cutoff");
    // Text that starts like an XML document is refused as a caption, and the one accepted before,
    // "Cutoff", stays.
    type (caption, "<?xml version=\"1.0\"?>");
    EXPECT_EQ (knob->getCaption(), "Cutoff") << "pasted XML is undone";

    // Each entry pairs a control with a function that reads the matching state from the widget, so
    // one loop can check that a click reaches the model.
    struct Switch { const char* name; std::function<bool()> state; };
    const Switch switches[] = {
        { "cbHideTemporaryValueDisplay", [&] { return knob->look().isTemporaryValueDisplayHidden(); } },
        { "tglHideWidget", [&] { return knob->look().isHiddenInPresentation(); } },
        { "tglWidgetIgnoresMouse", [&] { return knob->getIgnoresMouse(); } },
        { "toggleDisplayRange", [&] { return knob->look().getDisplayRange() == 2; } },
    };

    for (auto& s : switches)
    {
        // The test looks for a flip and not for a fixed value, so the starting state does not
        // matter. Clearing the flag in each round means that every switch has to mark the gig
        // changed by itself.
        const bool before = s.state();
        env.gig->setChangedFlag (false);
        button (s.name).triggerClick();
        kvtest::pump (10);
        EXPECT_NE (s.state(), before) << s.name;
        EXPECT_TRUE (env.gig->hasChangedSinceSaved()) << s.name;
    }

    // Unlocking a label asks first; declined, the label stays locked.
    select ({ label });
    // The lock is set behind the page's back while the label is showing. Selecting the knob and
    // then the label again brings the switch in line before it is clicked.
    label->setIgnoresMouse (true);
    select ({ knob });
    select ({ label });
    {
        DialogService::ScopedHandler answers (1);   // Cancel
        button ("tglWidgetIgnoresMouse").triggerClick();
        kvtest::pump (10);
    }
    EXPECT_TRUE (label->getIgnoresMouse());
    // The click has already flipped the switch, so after a refusal the page has to set it back as
    // well as leave the label locked.
    EXPECT_TRUE (button ("tglWidgetIgnoresMouse").getToggleState());

    // Two widgets: the switches change neither.
    select ({ knob, label });
    const bool hidden = knob->look().isTemporaryValueDisplayHidden();
    button ("cbHideTemporaryValueDisplay").triggerClick();
    EXPECT_EQ (knob->look().isTemporaryValueDisplayHidden(), hidden);
}

TEST_F (GeneralPageFixture, ColoursAndOutlineSizesUndoByWidget)
{
    auto* group = addWidget (VantorWidget::group);
    select ({ group });
    // The starting values are read from the widget, so the undo checks do not depend on what the
    // defaults are.
    const auto oldFill = group->look().getBackgroundColour();
    const int oldThickness = group->look().getOutlineThickness();

    // One picker, several colours, one undo step.
    auto& fill = *find<KVColorButton> ("btnPanelFillColor");
    fill.triggerClick();
    kvtest::pump (50);
    // Stands in for dragging in the open picker: the colour is set and the change notice sent at
    // once, twice, while the picker stays open.
    for (auto argb : { 0xff112233u, 0xff445566u })
    {
        fill.colour = juce::Colour (argb);
        fill.sendSynchronousChangeMessage();
    }
    // Closing the picker ends the colour step. The outline edits that follow must become steps of
    // their own.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    kvtest::pump (50);
    EXPECT_EQ (group->look().getBackgroundColour(), 0xff445566u);

    enter ("sliderOutlineThickness", 7);
    EXPECT_EQ (group->look().getOutlineThickness(), 7);
    enter ("sliderOutlineThickness", 9);
    EXPECT_EQ (group->look().getOutlineThickness(), 9);

    // The steps come back in reverse: 9 to 7, 7 to the old thickness, then the fill. The fill goes
    // straight to its old colour without stopping at the first one picked, which shows that both
    // choices share one step.
    undoLastAction();
    EXPECT_EQ (group->look().getOutlineThickness(), 7);
    undoLastAction();
    EXPECT_EQ (group->look().getOutlineThickness(), oldThickness);
    undoLastAction();
    EXPECT_EQ (group->look().getBackgroundColour(), oldFill);
    // The button must follow the undo too, or the page would go on showing a colour the widget no
    // longer has.
    EXPECT_EQ (find<KVColorButton> ("btnPanelFillColor")->colour.getARGB(), oldFill);

    // A step whose widget was deleted meanwhile does nothing.
    enter ("sliderOutlineRoundness", 40);
    // Deselected before the deletion, so that the page no longer shows the widget when it goes.
    // The undo history still has the roundness step for it.
    select ({});
    kvtest::panelsOf (*rack).getPanel (0)->deleteWidget (group);
    kvtest::pump (10);
    undoLastAction();
    // There is no value left to compare; getting this far without a crash is the result being
    // tested.
    SUCCEED();
}

TEST_F (GeneralPageFixture, TheFontChooserChangesTheLabelFontInOneUndoStep)
{
    auto* label = addWidget (VantorWidget::label);
    auto* group = addWidget (VantorWidget::group);
    select ({ group });
    EXPECT_FALSE (find ("btnChangeFont")->isVisible()) << "a group panel has no font";

    select ({ label });
    ASSERT_TRUE (find ("btnChangeFont")->isVisible());
    const auto before = label->getWidgetFont();
    // The font must not be bold at first, or neither the change to bold nor its undo could be
    // seen.
    ASSERT_FALSE (before.isBold());

    button ("btnChangeFont").triggerClick();
    KVFontProperties* chooser = nullptr;
    // The chooser opens some time after the click, inside a box of its own on the desktop. The
    // loop therefore runs messages for up to 3000 ms and searches the children of each desktop
    // component for it.
    ASSERT_TRUE (kvtest::pumpUntil ([&]
    {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* c = juce::Desktop::getInstance().getComponent (i))
                for (auto* k : c->getChildren())
                    if ((chooser = dynamic_cast<KVFontProperties*> (k)) != nullptr)
                        return true;
        return false;
    }, 3000));

    // Two choices in the one chooser: the label follows each, and the gig is changed.
    chooser->showFont (before.withStyle (juce::Font::bold));
    chooser->applyFont();
    chooser->showFont (before.withStyle (juce::Font::bold).withHeight (31.0f));
    chooser->applyFont();
    EXPECT_TRUE (label->getWidgetFont().isBold());
    EXPECT_FLOAT_EQ (label->getWidgetFont().getHeight(), 31.0f);
    EXPECT_TRUE (env.gig->hasChangedSinceSaved());
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    // Closes the chooser's box, which completes the undo step. Counting down keeps the remaining
    // indexes valid if a component leaves the desktop on the way.
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            box->dismiss();
    kvtest::pump (50);

    // Undone out of edit mode with nothing selected: like the inspector's other edits it
    // brings the panels into edit mode with the label selected alone, the font as before.
    kvtest::RecordingMainWindow mainWindow;
    select ({});
    // A single undo has to take back both choices, the bold style and the height.
    undoLastAction();
    kvtest::pump (100);
    EXPECT_FALSE (label->getWidgetFont().isBold());
    EXPECT_FLOAT_EQ (label->getWidgetFont().getHeight(), before.getHeight());
    EXPECT_TRUE (mainWindow.editMode) << "the undo turned panel edit mode on";
    EXPECT_TRUE (label->placement().isSelected());
    EXPECT_EQ (kvtest::panelsOf (*rack).getNumSelectedWidgets(), 1);
}

TEST_F (GeneralPageFixture, Screenshots)
{
    // The local names button and label are used in the list below; button hides the fixture's
    // helper of that name in this test.
    auto* button = addWidget (VantorWidget::button);
    auto* label = addWidget (VantorWidget::label);
    panel.setSize (1000, 250);

    for (auto [w, name] : { std::pair { knob, "knob" }, { button, "button" }, { label, "label" } })
    {
        select ({ w });
        // Some controls send their change notices later, so the messages are run before the
        // picture is taken.
        kvtest::pump (30);
        const auto picture = kvtest::snapshotOf (panel);
        EXPECT_TRUE (kvtest::showsDetail (picture)) << name;
        // Saving must really produce a file, so a failed write makes the test fail as well.
        EXPECT_TRUE (kvtest::saveScreenshot (picture, juce::String ("widget-inspector-general-") + name).existsAsFile());
    }
}
