// The inspector's Value page: the value and what the curve makes of it, the reverse
// that reaches the parameter, the reset value typed as a percentage or a MIDI value,
// the load-value choices, "Ignore Variations" and its refusals, and what a
// hardware-following widget may not use.

#include "Screenshot.h"
#include "WidgetInspectorFixture.h"

#include "base/DialogService.h"
#include "engine/RackSpacePreset.h"
#include "inspectors/WidgetInspectorTabMIDI.h"
#include "inspectors/WidgetInspectorTabParameterControl.h"
#include "ui/LabelWithDialpad.h"
#include "widgets/VantorButton.h"

#include <thread>

using kvtest::InspectorFixture;

namespace
{
struct ValuePageFixture : public InspectorFixture
{
    ValuePageFixture()
    {
        env.gig->setChangedFlag (false);
        panel.showPage (2);
    }

    juce::String text (const char* name) const    { return find<juce::Label> (name)->getText(); }
    juce::Button& button (const char* name) const { return *find<juce::Button> (name); }

    /** A click as the mouse makes it (delivered by the message loop). */
    void click (const char* name)
    {
        button (name).triggerClick();
        kvtest::pump (20);
    }
    bool enabled (const char* name) const         { return find (name)->isEnabled(); }

    /** The Default Value field (its component name is shared with two titles). */
    KVTouchKeypad::LabelWithDialpad& defaultField()
    {
        for (auto* c : panel.getValuePage().getChildren())
            if (auto* field = dynamic_cast<KVTouchKeypad::LabelWithDialpad*> (c); field != nullptr && c->getName() == "new label")
                return *field;
        throw std::runtime_error ("no default field");
    }

    float synthParameter (int index) const
    {
        return rack->getNodeForId (synthId)->getProcessor()->getParameters()[index]->getValue();
    }
};
} // namespace

TEST_F (ValuePageFixture, TheScaledValueFollowsTheCurveAndReverseReachesTheParameter)
{
    knob->setValue (0.25f);
    select ({ knob });
    EXPECT_EQ (text ("labelCurrentValue"), "25.0");
    EXPECT_EQ (text ("labelScaledValue"), "25.0");

    click ("btnReverse");
    kvtest::pump (30);
    EXPECT_EQ (text ("labelScaledValue"), "75.0");
    EXPECT_NEAR (synthParameter (5), 0.75f, 1e-3f) << "the reversed curve reaches the parameter";
    EXPECT_FLOAT_EQ (knob->currentValue(), 0.25f);
    EXPECT_TRUE (env.gig->hasChangedSinceSaved());

    // The reversed curve at its ends and middle.
    struct Row { float value; float scaled; };
    for (auto row : { Row { 0.0f, 100.0f }, Row { 0.5f, 50.0f }, Row { 1.0f, 0.0f } })
    {
        VantorWidget probe (nullptr);
        probe.valueState().getScaleEditor().reverseCurve();
        probe.setValue (row.value);
        EXPECT_NEAR (WidgetInspectorTabParameterControl::getScaledValue (probe), row.scaled, 1e-3f) << row.value;
    }

    // "Reverse" on a widget at 0 leaves it at 0.
    other->setValue (0.0f);
    select ({ other });
    click ("btnReverse");
    EXPECT_EQ (other->currentValue(), 0.0f);
}

TEST_F (ValuePageFixture, DefaultValuesTypedAsPercentOrMidi)
{
    auto* slider = addWidget (VantorWidget::knob);
    select ({ slider });
    ASSERT_TRUE (defaultField().isVisible());

    struct Row { const char* typed; const char* shown; double reset; };
    const Row rows[] = { { "64m", "50.4", 64.0 / 127.0 }, { "150", "100.0", 1.0 }, { "soft", "0.0", 0.0 }, { "12.5", "12.5", 0.125 } };

    for (auto& row : rows)
    {
        defaultField().onValueEntered (row.typed, 0.0);
        EXPECT_EQ (defaultField().getText(), row.shown) << row.typed;
        EXPECT_NEAR (slider->valueState().getResetValue(), row.reset, 1e-6) << row.typed;
    }

    // Shift+click takes the current value.
    slider->setValue (0.5f);
    defaultField().onShiftClick();
    EXPECT_DOUBLE_EQ (slider->valueState().getResetValue(), 0.5);
    EXPECT_EQ (defaultField().getText(), "50.0");

    // A meter has no reset value: no field, and a Shift+click does nothing.
    auto* meter = addWidget (VantorWidget::meter);
    select ({ meter });
    EXPECT_FALSE (defaultField().isVisible());
    defaultField().onShiftClick();
    EXPECT_EQ (meter->valueState().getResetValue(), 0.0);
    EXPECT_FALSE (env.gig->hasChangedSinceSaved()) << "entering values alone marks nothing";
}

TEST_F (ValuePageFixture, TheLoadValueChoices)
{
    knob->setValue (0.4f);
    rack->variations().getVariation (0)->captureWidgetValues();
    select ({ knob });
    EXPECT_TRUE (button ("cbInitialValueLastSaved").getToggleState());
    EXPECT_FALSE (enabled ("btnSetSavedValue"));
    EXPECT_FALSE (enabled ("cbExplicitValueOnActivate"));
    EXPECT_EQ (text ("lblInitialValueCaption"), "Initial value on gig load (V)");
    EXPECT_EQ (text ("labelLoadValue"), "-");

    // "This Value" asks first; declined, nothing changes.
    {
        DialogService::ScopedHandler answers (1);
        click ("cbInitialValueExplicit");
    }
    EXPECT_FALSE (knob->updateOnLoadGig);
    EXPECT_FALSE (button ("cbInitialValueExplicit").getToggleState());

    {
        DialogService::ScopedHandler answers (0);
        click ("cbInitialValueExplicit");
    }
    EXPECT_TRUE (knob->updateOnLoadGig);
    EXPECT_TRUE (button ("cbInitialValueExplicit").getToggleState());
    EXPECT_FALSE (button ("cbInitialValueLastSaved").getToggleState());
    EXPECT_EQ (text ("labelLoadValue"), "40.0");
    EXPECT_TRUE (enabled ("btnSetSavedValue"));
    EXPECT_TRUE (enabled ("cbExplicitValueOnActivate"));

    click ("cbExplicitValueOnActivate");
    EXPECT_TRUE (knob->updateOnActivateRackspace);

    knob->setValue (0.7f);
    click ("btnSetSavedValue");
    EXPECT_EQ (text ("labelLoadValue"), "70.0");
    EXPECT_NEAR (rack->variations().getVariation (0)->getLoadValueForWidget (knob), 0.7f, 1e-6f);

    // Switching the current choice off turns it back on; "Last Saved" leaves the explicit value.
    click ("cbInitialValueExplicit");
    EXPECT_TRUE (button ("cbInitialValueExplicit").getToggleState());
    EXPECT_TRUE (knob->updateOnLoadGig);

    click ("cbInitialValueLastSaved");
    EXPECT_FALSE (knob->updateOnLoadGig);
    EXPECT_FALSE (knob->updateOnActivateRackspace);
    EXPECT_EQ (text ("labelLoadValue"), "-");
    EXPECT_TRUE (env.gig->hasChangedSinceSaved());
}

TEST_F (ValuePageFixture, IgnoreVariationsAndItsRefusals)
{
    select ({ knob });
    click ("tglIgnoreVariations");
    EXPECT_TRUE (knob->ignoresVariations);
    EXPECT_EQ (text ("lblInitialValueCaption"), "Initial value on gig load (V)") << "the value-only caption is unchanged";
    select ({ other });
    select ({ knob });
    EXPECT_EQ (text ("lblInitialValueCaption"), "Initial value on gig load (all variations)");

    // A radio button must ignore variations: the switch is disabled, and forced back on.
    auto* radio = dynamic_cast<VantorButton*> (addWidget (VantorWidget::button));
    ASSERT_EQ (radio->setRadioGroupIndex (2), 0);
    select ({ radio });
    EXPECT_FALSE (enabled ("tglIgnoreVariations"));
    EXPECT_TRUE (find ("cbEnableOff")->isVisible());
    {
        DialogService::ScopedHandler answers (0);
        dynamic_cast<juce::Button&> (button ("tglIgnoreVariations")).setToggleState (false, juce::sendNotificationSync);
    }
    EXPECT_TRUE (button ("tglIgnoreVariations").getToggleState());
    EXPECT_TRUE (radio->ignoresVariations);

    // "Send on Radio Button Off" reaches the button; outside a radio group the row hides.
    const bool before = radio->respondsToButtonOff();
    click ("cbEnableOff");
    EXPECT_NE (radio->respondsToButtonOff(), before);
    radio->leaveRadioGroup();
    select ({ knob });
    select ({ radio });
    EXPECT_FALSE (find ("cbEnableOff")->isVisible());

    // Several widgets: the switches change neither.
    select ({ knob, other });
    const bool knobIgnores = knob->ignoresVariations, otherIgnores = other->ignoresVariations;
    click ("tglIgnoreVariations");
    EXPECT_EQ (knob->ignoresVariations, knobIgnores);
    EXPECT_EQ (other->ignoresVariations, otherIgnores);
}

TEST_F (ValuePageFixture, FollowingHardwareNeedsAControllerAndLocksItsSwitches)
{
    auto& midi = panel.getMidiPage();

    // Learned a note: the flag is dropped on showing, and Follow Hardware is disabled.
    knob->learnedMessage = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    knob->followHardware = true;
    select ({ knob });
    EXPECT_FALSE (knob->followHardware);
    EXPECT_FALSE (midi.getFollowHardwareToggle().isEnabled());
    EXPECT_EQ (midi.getBehaviorLabel().getText(), "Behavior");

    // A controller: the widget keeps following, and what it cannot use is disabled.
    other->learnedMessage = juce::MidiMessage::controllerEvent (1, 7, 0);
    other->midiSource = "Keys CC7";
    other->followHardware = true;
    other->updateOnLoadGig = true;
    select ({ other });
    EXPECT_TRUE (other->followHardware);
    EXPECT_TRUE (midi.getFollowHardwareToggle().getToggleState());
    EXPECT_FALSE (enabled ("tglIgnoreVariations"));
    EXPECT_FALSE (enabled ("cbExplicitValueOnActivate"));
    EXPECT_EQ (midi.getBehaviorLabel().getText(), "Initial\nBehavior");
    EXPECT_EQ (midi.getBehaviorChoice().getTooltip(), "Defines how widget responds before hardware has been seen");
}

TEST_F (ValuePageFixture, AValueThatArrivesForTheShownWidgetIsMarkedOnItsCurve)
{
    auto& view = kvtest::panelsOf (*rack);
    view.setEditMode (true);
    view.selectWidget (knob, true);
    knob->setValue (0.25f);
    select ({ knob });
    kvtest::pump (30);
    EXPECT_EQ (knob->valueState().getScaleEditor().getCursorInput(), -1.0) << "showing a widget marks nothing";

    // A controller moves the knob on a MIDI thread; the page hears of it on the message thread.
    std::thread midi ([this] { knob->handleMidiControlValue (0.6f); });
    midi.join();
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return text ("labelCurrentValue") == "60.0"; }));
    EXPECT_NEAR (knob->valueState().getScaleEditor().getCursorInput(), 60.0, 1.0e-4);

    // Another widget's value leaves the shown curve alone.
    knob->valueState().getScaleEditor().setCursorHoldMs (0);
    knob->valueState().getScaleEditor().showInputPosition (-1.0);
    std::thread other ([this] { this->other->handleMidiControlValue (0.9f); });
    other.join();
    kvtest::pump (60);
    EXPECT_EQ (knob->valueState().getScaleEditor().getCursorInput(), -1.0);
}

TEST_F (ValuePageFixture, Screenshots)
{
    auto* button = addWidget (VantorWidget::button);
    auto* label = addWidget (VantorWidget::label);
    auto* slider = addWidget (VantorWidget::knob);
    slider->setValue (0.3f);
    panel.setSize (1000, 250);

    for (auto [w, name] : { std::pair { slider, "knob" }, { button, "button" }, { label, "label" } })
    {
        select ({ w });
        kvtest::pump (30);
        const auto picture = kvtest::snapshotOf (panel);
        EXPECT_TRUE (kvtest::showsDetail (picture)) << name;
        EXPECT_TRUE (kvtest::saveScreenshot (picture, juce::String ("widget-inspector-value-") + name).existsAsFile());
    }
}
