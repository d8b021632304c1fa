/*
 * Shows and edits the value side of the selected widget: its current, scaled and default values,
 * its curve, and the value it takes when the gig loads or the rackspace is activated.
 * updateFromWidgets fills the page, either in full or with just the numbers, rules and caption
 * that change during play. Edits go straight into the widget, and explicit load values go into the
 * variations. applyEnableRules holds the dependencies between the switches, and later steps may
 * only restrict what it allows. The page also drives the follow-hardware switch and the behaviour
 * label of the MIDI page, which calls back here when an assignment changes.
 */
#include "inspectors/WidgetInspectorTabParameterControl.h"

#include "base/DialogService.h"
#include "base/NotificationNames.h"
#include "base/StatusMessages.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/InternalPlugin.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpacePreset.h"
#include "inspectors/InspectorPageControls.h"
#include "inspectors/WidgetInspectorPanel.h"
#include "inspectors/WidgetInspectorTabMIDI.h"
#include "ui/DontShowAgain.h"
#include "ui/MessageBoxes.h"
#include "ui/TextValidators.h"
#include "widgets/VantorButton.h"
#include "widgets/VantorWidget.h"

namespace
{
// Takes a number that is already in percent, so callers multiply the widget's 0 to 1 value by 100
// first: 0.256 becomes "25.6".
juce::String percent (double v)   { return juce::String (v, 1); }

// For these rackspaces refreshCaption leaves the variation out of the caption.
bool isSpecialRackspace (const RackSpace& r)
{
    return r.isTunerRackspace() || r.isGlobalOrBackgroundRackspace() || r.isBackgroundRackspace();
}

/** Whether the widget learned a controller (read as one copy: learning writes it on a
    MIDI thread). */
bool isControllerMessage (const VantorWidget& w)
{
    const auto message = w.getStoredAssignment().message;
    // The length is tested before the status byte is read, and the mask drops the channel, so 0xb0
    // up to 0xbf all count.
    return message.getRawDataSize() >= 2 && (message.getRawData()[0] & 0xf0) == 0xb0;
}

/** The processor the widget drives: its own, else its block's. */
juce::AudioProcessor* boundProcessorOf (const VantorWidget& w)
{
    // A directly bound processor wins over the mapped node. Without one, a missing rackspace or an
    // unknown node gives null, which callers have to expect.
    if (w.valueState().getModel().getBoundDirectProcessor() != nullptr)
        return w.valueState().getModel().getBoundDirectProcessor();

    if (w.owningRackSpace == nullptr)
        return nullptr;

    auto* node = w.owningRackSpace->getNodeForId (w.getMappedNodeId());
    return node != nullptr ? node->getProcessor() : nullptr;
}
} // namespace

WidgetInspectorTabParameterControl::WidgetInspectorTabParameterControl (WidgetInspectorPanel& p)
    : panel (p)
{
    setName ("Parameter control");

    InspectorPageControls::place (*this, {
        { &lblWidgetValueTitle, 8, 2, 96, 24, "Current widget value. This value is not scaled or inverted!" },
        { &labelCurrentValue, 104, 2, 48, 24, "Current widget value. This value is not scaled or inverted!" },
        { &lblDefaultValueTitle, 8, 29, 96, 24, "Double-click the widget in non-edit mode to reset it to this value" },
        { &labelDefaultValue, 104, 30, 48, 24, "Double-click the widget in non-edit mode to reset it to this value" },
        { &btnScale, 158, 1, 104, 56, "" },
        { &lblScaledValueTitle, 268, 2, 96, 24, "Actual value sent to parameter" },
        { &labelScaledValue, 268, 18, 48, 24, "The scaled value that will be sent to the parameter" },
        { &btnReverse, 176, 59, 64, 16, "Invert horizontally ` Reverse the polarity" },
        { &labelIgnoreVariations, 8, 71, 119, 24, "If enabled, this widget's value will not be stored/recalled on variation change" },
        { &tglIgnoreVariations, 128, 75, 28, 16, "If enabled - this widget's value will not be stored/recalled on variation change" },
        { &labelEnableOff, 400, 2, 168, 24, "Controls whether a value is sent out when a radio button turns off" },
        { &cbEnableOff, 584, 7, 28, 16, "Controls whether a value should be sent when button is turned off" },
        { &lblInitialValueCaption, 8, 106, 312, 24, "" },
        { &labelInitialValueLastSaved, 8, 136, 79, 24, "Use last saved value on load" },
        { &cbInitialValueLastSaved, 88, 140, 28, 16, "Use last saved value on load" },
        { &labelInitialValueExplicit, 128, 136, 79, 24, "Use this explicit value on load" },
        { &cbInitialValueExplicit, 204, 140, 28, 16, "Use this explicit value on load" },
        { &labelLoadValue, 244, 136, 47, 24, "Value to use" },
        { &btnSetSavedValue, 292, 138, 88, 20, "Use the current widget value" },
        { &labelExplicitValueOnActivate, 128, 160, 239, 24, "Reset to this value on rackspace activation" },
        { &cbExplicitValueOnActivate, 368, 164, 28, 16, "Reset to this value on rackspace activation" },
    }, juce::Justification::centredLeft);

    // A braced list needs a single element type, hence the casts of the derived fields to
    // juce::Label*.
    for (auto* label : { &lblWidgetValueTitle, &lblDefaultValueTitle, &lblScaledValueTitle, &labelScaledValue, &labelEnableOff,
                         &lblInitialValueCaption, &labelLoadValue, (juce::Label*) &labelCurrentValue, (juce::Label*) &labelDefaultValue,
                         (juce::Label*) &labelIgnoreVariations, (juce::Label*) &labelInitialValueLastSaved,
                         (juce::Label*) &labelInitialValueExplicit, (juce::Label*) &labelExplicitValueOnActivate })
    {
        label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    }

    btnScale.setButtonText ("Scale");
    btnReverse.setName ("btnReverse");
    btnSetSavedValue.setName ("btnSetSavedValue");

    for (auto* field : { &labelCurrentValue, &labelDefaultValue })
    {
        // Both fields work in percent, whereas the widget holds 0 to 1; the conversion happens in
        // the handlers below. One step is a tenth of a percent, so three steps up from 50.0 give
        // 50.3.
        field->setRange (0, 100, "-1234567890.:");
        field->stepFunction = [] (double v, int steps) { return v + steps / 10.0; };
    }

    // The two fields hand over different things. The current value arrives as the number already
    // parsed, while the default arrives as text because defaultEntered parses it itself.
    labelCurrentValue.onValueEntered = [this] (juce::String, double v) { valueEntered (v); };
    labelDefaultValue.onValueEntered = [this] (juce::String text, double) { defaultEntered (text); };
    labelDefaultValue.setDragSensitivity (10.0f);
    labelDefaultValue.onShiftClick = [this] { defaultShiftClicked(); };

    linkLabelToToggle (cbInitialValueExplicit, labelInitialValueExplicit);
    linkLabelToToggle (cbExplicitValueOnActivate, labelExplicitValueOnActivate);
    linkLabelToToggle (cbInitialValueLastSaved, labelInitialValueLastSaved);
    linkLabelToToggle (tglIgnoreVariations, labelIgnoreVariations);

    for (juce::Button* b : std::initializer_list<juce::Button*> { &btnScale, &btnReverse, &tglIgnoreVariations, &cbEnableOff,
                                                                  &cbInitialValueLastSaved, &cbInitialValueExplicit,
                                                                  &btnSetSavedValue, &cbExplicitValueOnActivate })
        b->addListener (this);

    setSize (600, 400);
}

// The curve editor attached to btnScale belongs to a widget and not to this page, so the link is
// cut before the button is destroyed.
WidgetInspectorTabParameterControl::~WidgetInspectorTabParameterControl()
{
    btnScale.setScaleEditor (nullptr);
}

//==============================================================================
float WidgetInspectorTabParameterControl::getScaledValue (const VantorWidget& widget)
{
    // Finds the curve point nearest to the widget's value. With a curve range of 0 to 100, a value
    // of 0.25 gives p = 25 and an index a quarter of the way to lastIndex. The cast only serves to
    // reach the accessor; the curve is read here and not written.
    auto& curve = const_cast<VantorWidget&> (widget).valueState().getScaleEditor();
    const float p = widget.currentValue() * 100.0f;
    const double k = KVVisualScaleEditor::lastIndex / (curve.getMaximum() - curve.getMinimum());
    const auto i = (long long) std::llround ((p - curve.getMinimum()) * k);

    // A value outside the curve's range has no point and is returned unscaled, in percent. With a
    // range of 20 to 80 and p = 10, the index is about minus a sixth of lastIndex, so 10 comes
    // back. The index is checked while still 64 bits wide, before it is narrowed to int.
    if (i >= 0 && i <= KVVisualScaleEditor::lastIndex)
        return (float) curve.getPoint ((int) i);

    return p;
}

// Lifts the disabling which a full refresh applies to widgets of the global rackspace. The refresh
// does not enable the two initial-value switches itself, so without this call before it they would
// stay disabled for the next widget.
void WidgetInspectorTabParameterControl::enableLoadSwitches()
{
    for (auto* t : { &cbInitialValueLastSaved, &cbInitialValueExplicit, &tglIgnoreVariations })
        t->setEnabled (true);
}

// A widget that ignores variations has a caption which does not depend on the current one, so it
// is written only in a full refresh. For the others the caption follows the current variation, and
// the light refresh has to renew it too.
void WidgetInspectorTabParameterControl::refreshCaption (VantorWidget& w, bool full)
{
    auto* r = w.owningRackSpace;

    if (w.ignoresVariations)
    {
        if (full)
            lblInitialValueCaption.setText (r != nullptr && isSpecialRackspace (*r) ? "Initial value on gig load"
                                                                                    : "Initial value on gig load (all variations)",
                                            juce::dontSendNotification);
        return;
    }

    if (r == nullptr)
        return;

    juce::String caption ("Initial value on gig load");
    const int index = r->variations().getCurrentVariationIndex();

    // The index is checked before it is used and the variation before its name is read. If either
    // fails, the caption simply stays without a name; otherwise it reads like "Initial value on
    // gig load (Verse)".
    if (! isSpecialRackspace (*r) && index >= 0 && index < r->variations().getNumVariations() && r->variations().getVariation (index) != nullptr)
        caption << " (" << r->variations().getVariation (index)->name << ")";

    lblInitialValueCaption.setText (caption, juce::dontSendNotification);
}

// Radio buttons must ignore variations, so a group other than 0 locks that switch. Resetting on
// activation needs an explicit load value to reset to, so it depends on updateOnLoadGig. Following
// the hardware rules out both choices, because the controller then supplies the value. The mode is
// a parameter so that a caller can apply it without the flag being read here.
void WidgetInspectorTabParameterControl::applyEnableRules (VantorWidget& w, bool followHardware)
{
    tglIgnoreVariations.setEnabled (w.getRadioGroup() == 0 && ! followHardware);
    labelIgnoreVariations.setEnabled (! followHardware);
    cbExplicitValueOnActivate.setEnabled (w.updateOnLoadGig && ! followHardware);
    labelExplicitValueOnActivate.setEnabled (! followHardware);
    btnSetSavedValue.setEnabled (w.updateOnLoadGig);
}

// Distinguishes no widget, several and one. Several leave the page as it was. For one widget the
// light refresh stops after the values, the rules and the caption, while the full one also
// attaches the curve and reads the load settings.
void WidgetInspectorTabParameterControl::updateFromWidgets (const juce::Array<VantorWidget*>* selection, bool valueOnly)
{
    if (selection == nullptr || selection->isEmpty())
    {
        labelCurrentValue.setText ("0", juce::dontSendNotification);
        labelScaledValue.setText ({}, juce::dontSendNotification);
        tglIgnoreVariations.setEnabled (true);
        tglIgnoreVariations.setToggleState (false, juce::dontSendNotification);
        lblInitialValueCaption.setText ("Initial value on gig load", juce::dontSendNotification);
        cbExplicitValueOnActivate.setEnabled (false);
        cbExplicitValueOnActivate.setToggleState (false, juce::dontSendNotification);
        labelLoadValue.setEnabled (true);
        labelLoadValue.setText ("-", juce::dontSendNotification);
        cbInitialValueExplicit.setToggleState (false, juce::dontSendNotification);
        btnSetSavedValue.setEnabled (false);
        cbInitialValueLastSaved.setToggleState (true, juce::dontSendNotification);
        // The button must not go on pointing at the curve of a widget that is no longer selected.
        btnScale.setScaleEditor (nullptr);
        btnScale.repaint();
        return;
    }

    if (selection->size() > 1)
        return;

    auto& w = *selection->getFirst();

    auto showValues = [&]
    {
        // A new value of the widget shown is marked on its curve (the input cursor).
        const auto value = w.currentValue();

        // A widget seen for the first time is only remembered, so selecting it does not move the
        // cursor on its curve. After that, each change moves it: the same widget going from 0.5 to
        // 0.6 puts the cursor at 60.
        if (shownWidget != &w || value != shownValue)
        {
            if (shownWidget == &w)
                w.valueState().getScaleEditor().showInputPosition ((double) value * 100.0);

            shownWidget = &w;
            shownValue = value;
        }

        labelCurrentValue.setText (percent (value * 100.0), juce::dontSendNotification);
        labelScaledValue.setText (percent (getScaledValue (w)), juce::dontSendNotification);
        tglIgnoreVariations.setToggleState (w.ignoresVariations, juce::dontSendNotification);
    };

    // The light refresh leaves the load value and the attached curve alone; neither follows from a
    // moving value.
    if (valueOnly)
    {
        showValues();
        applyEnableRules (w, w.followHardware);
        refreshCaption (w, false);
        return;
    }

    refreshCaption (w, true);

    auto* r = w.owningRackSpace;
    if (w.updateOnLoadGig)
    {
        cbInitialValueExplicit.setToggleState (true, juce::dontSendNotification);
        // The current value is only the fallback. If the rackspace has a current variation, the
        // load value stored there is shown: 0.25 appears as "25.0".
        float load = w.currentValue();
        if (r != nullptr)
            if (auto* variation = r->variations().getVariation (r->variations().getCurrentVariationIndex()))
                load = variation->getLoadValueForWidget (&w);
        labelLoadValue.setText (percent (load * 100.0), juce::dontSendNotification);
        cbExplicitValueOnActivate.setToggleState (w.updateOnActivateRackspace, juce::dontSendNotification);
    }
    else
    {
        cbInitialValueExplicit.setToggleState (false, juce::dontSendNotification);
        cbExplicitValueOnActivate.setToggleState (false, juce::dontSendNotification);
        labelLoadValue.setText ("-", juce::dontSendNotification);
    }

    // Both load switches show the one flag updateOnLoadGig, one of them inverted, so exactly one
    // is on after a refresh.
    cbInitialValueLastSaved.setToggleState (! w.updateOnLoadGig, juce::dontSendNotification);

    // The button is given the address of the widget's own curve and not a copy, which is why the
    // link has to be cut when the selection empties and when the page is destroyed.
    btnScale.setScaleEditor (&w.valueState().getScaleEditor());
    btnScale.repaint();

    showValues();

    // Where the widget has no reset value, the field and its title are hidden, and the value is
    // not asked for.
    const bool resettable = w.supportsResetValue();
    labelDefaultValue.setVisible (resettable);
    lblDefaultValueTitle.setVisible (resettable);
    if (resettable)
        labelDefaultValue.setText (percent (w.valueState().getResetValue() * 100.0), juce::dontSendNotification);

    refreshHardwareDependentControls();
    btnSetSavedValue.setEnabled (w.updateOnLoadGig);

    // Has to stay last. The rules applied just above enable some of these switches again from the
    // widget's flags, so disabling them any earlier would not hold.
    if (r != nullptr && r->isGlobalRackspace())
        for (juce::Component* c : { (juce::Component*) &cbInitialValueLastSaved, (juce::Component*) &cbInitialValueExplicit,
                                    (juce::Component*) &cbExplicitValueOnActivate, (juce::Component*) &btnSetSavedValue,
                                    (juce::Component*) &tglIgnoreVariations })
            c->setEnabled (false);
}

// Whether a value is sent on switching off matters only for a button in a radio group, where group
// 0 means none. For anything else the switch is hidden and shown off, so no stale state reappears
// with it.
void WidgetInspectorTabParameterControl::refreshRadioOffToggle (VantorWidget& w)
{
    auto* button = dynamic_cast<VantorButton*> (&w);
    const bool shown = button != nullptr && button->getRadioGroup() > 0;

    cbEnableOff.setToggleState (shown && w.respondsToButtonOff(), juce::dontSendNotification);
    cbEnableOff.setVisible (shown);
    labelEnableOff.setVisible (shown);
}

// Run by the full refresh here and by the MIDI page whenever an assignment may have changed. It
// works on the panel's single widget and updates both pages, and it may change the widget too.
void WidgetInspectorTabParameterControl::refreshHardwareDependentControls()
{
    auto* w = panel.getSingleWidget();

    if (w == nullptr)
        return;

    auto& midi = panel.getMidiPage();
    const bool cc = isControllerMessage (*w);

    // A widget can only follow a controller.
    if (cc)
    {
        midi.getFollowHardwareToggle().setToggleState (w->followHardware, juce::dontSendNotification);
    }
    else
    {
        midi.getFollowHardwareToggle().setToggleState (false, juce::dontSendNotification);
        // The flag is cleared in the widget and not just in the switch. Otherwise a widget whose
        // controller was replaced by a note would go on as if it were following.
        w->followHardware = false;
    }

    // Comes after the correction above, because the rules and the label texts are derived from the
    // flag.
    setFollowHardwareMode (w->followHardware);
    midi.getFollowHardwareToggle().setEnabled (cc);
    midi.getFollowHardwareLabel().setEnabled (cc);

    tglIgnoreVariations.setToggleState (w->ignoresVariations, juce::dontSendNotification);
    applyEnableRules (*w, w->followHardware);
    refreshRadioOffToggle (*w);
}

// Once the widget follows the hardware, the behaviour choice matters only until the first hardware
// value has been seen, so the label and tooltips on the MIDI page change their wording. The texts
// are set even without a single widget; only the rules need one.
void WidgetInspectorTabParameterControl::setFollowHardwareMode (bool followHardware)
{
    if (auto* w = panel.getSingleWidget())
        applyEnableRules (*w, followHardware);

    const juce::String tip = followHardware ? "Defines how widget responds before hardware has been seen"
                                            : "Defines how widget responds to physical MIDI control change";
    auto& midi = panel.getMidiPage();
    midi.getBehaviorLabel().setText (followHardware ? "Initial\nBehavior" : "Behavior", juce::dontSendNotification);
    midi.getBehaviorLabel().setTooltip (tip);
    midi.getBehaviorChoice().setTooltip (tip);
}

//==============================================================================
void WidgetInspectorTabParameterControl::buttonClicked (juce::Button* button)
{
    auto* w = panel.getSingleWidget();
    // For the switches this is the state after the click, so a false value means that the user has
    // just switched it off.
    const bool on = button->getToggleState();

    if (button == &cbInitialValueExplicit)
    {
        if (! on)
        {
            // The explicit value is left only by choosing "Last Saved".
            cbInitialValueExplicit.setToggleState (true, juce::dontSendNotification);
        }
        else if (w != nullptr)
        {
            // The question comes before anything is written, so declining only has to put the
            // switch back.
            if (askWithDontShowAgain ("DefineExplicitLoadValue", "Defining explicit load values",
                                      "The current widget value for each variation is saved automatically when you save your gig file.\n\n"
                                      "If you want to ensure that a widget always has the same value when the gig is reloaded\n"
                                      "and optionally when the rackspace is activated, checking 'This Value' allows you to use a specific value."))
            {
                // The flag and the value belong together: the current value becomes the explicit
                // load value at the moment the mode is chosen. The full refresh then turns "Last
                // Saved" off, shows the stored value and enables the button that replaces it.
                w->valueState().setUpdateOnLoadGig (true);
                w->valueState().storeInVariations (w->currentValue());
                panel.refreshFromSelection (false);
            }
            else
            {
                cbInitialValueExplicit.setToggleState (false, juce::dontSendNotification);
            }
        }
    }
    else if (button == &cbExplicitValueOnActivate)
    {
        if (w != nullptr)
            w->updateOnActivateRackspace = on;
    }
    else if (button == &btnSetSavedValue)
    {
        // Storing makes sense only while an explicit load value is in use, so the flag is tested
        // here as well as in the button's enabled state. Just the label is renewed, as no rule
        // depends on the number.
        if (w != nullptr && w->updateOnLoadGig)
        {
            w->valueState().storeInVariations (w->currentValue());
            labelLoadValue.setText (percent (w->currentValue() * 100.0), juce::dontSendNotification);
        }
    }
    else if (button == &cbInitialValueLastSaved)
    {
        // Behaves like a radio button: clicking it while it is on switches it back on, and the
        // mode is left only through the explicit switch.
        if (! on)
        {
            cbInitialValueLastSaved.setToggleState (true, juce::dontSendNotification);
        }
        else if (w != nullptr)
        {
            // Resetting on activation uses the explicit value, so that flag is dropped together
            // with the value. The refresh then updates the switches that depend on them.
            w->updateOnLoadGig = false;
            w->updateOnActivateRackspace = false;
            panel.refreshFromSelection (false);
        }
    }
    else if (button == &btnReverse)
    {
        if (w != nullptr)
        {
            w->valueState().getScaleEditor().reverseCurve();
            panel.getContext().broadcast (NotificationNames::widgetPropertiesChanged);

            // Through another value and back, so that the parameter takes the new curve.
            const float v = w->currentValue();
            // The value in between has to differ from v: 0 for a positive v, 1 otherwise. So 0.4
            // goes to 0 and back to 0.4, and 0 goes to 1 and back to 0. v is read beforehand
            // because the first call changes the widget.
            w->setValue (v > 0.0f ? 0.0f : 1.0f, {});
            w->setValue (v, {});
            w->repaint();
        }
    }
    else if (button == &tglIgnoreVariations)
    {
        if (w != nullptr)
        {
            // Null if the widget drives no processor or one that is not an internal plugin; the
            // second test below then does not apply.
            auto* internal = dynamic_cast<InternalPlugin*> (boundProcessorOf (*w));

            // Two cases force the switch back to "on": a radio button, and an attempt to switch it
            // off for a parameter that the internal plugin reports as driven by widgets. The
            // widget's own flag is left alone in both.
            if (w->getRadioGroup() >= 1)
            {
                showWarningBox ("Ignore Variations", "Radio buttons must always ignore variations", false);
                tglIgnoreVariations.setToggleState (true, juce::dontSendNotification);
            }
            else if (! on && internal != nullptr && internal->isWidgetDrivenParameter (w->getMappedParameter()))
            {
                DialogService::showMessage (DialogService::Icon::info, "Information",
                                            "This widget is connected to a parameter that cannot be used in variations.");
                tglIgnoreVariations.setToggleState (true, juce::dontSendNotification);
            }
            else
            {
                w->ignoresVariations = on;
                // On switching it on, the value the widget has now is stored in the variations, by
                // the same step as for an explicit load value.
                if (on)
                    w->valueState().storeInVariations (w->currentValue());
            }
        }
    }
    else if (button == &cbEnableOff)
    {
        if (auto* pressed = dynamic_cast<VantorButton*> (w))
        {
            pressed->setRespondsToButtonOff (on);
            // Reads the setting back from the button, so the switch shows what the widget really
            // holds. w cannot be null here, because the cast succeeded.
            refreshRadioOffToggle (*w);
        }
    }

    // No branch returns early, so each click on this page arrives here.
    InspectorPageControls::markGigChanged (panel.getContext());
}

// Turns the field's percent into the widget's 0 to 1 range: 25 is set as 0.25. Without a single
// widget the entry has no effect.
void WidgetInspectorTabParameterControl::valueEntered (double value)
{
    if (auto* w = panel.getSingleWidget())
    {
        w->setValue ((float) (value / 100.0), {});
        showStatusInfo ("Widget value updated.", true);
    }
}

// Works from the text because the parser accepts a percentage or a MIDI value and gives a
// percentage for both. The field is rewritten in the usual one-decimal form.
void WidgetInspectorTabParameterControl::defaultEntered (const juce::String& text)
{
    auto* w = panel.getSingleWidget();

    if (w == nullptr)
        return;

    const double d = parsePercentOrMidiValue (text);
    labelDefaultValue.setText (percent (d), juce::dontSendNotification);
    // An entry of 75 is stored as 0.75. The limit keeps the stored default within 0 to 1 whatever
    // number the text produced.
    w->setResetValue (juce::jlimit (0.0, 1.0, d / 100.0));
}

// Takes the widget's current value as its new default, so a widget at 0.3 shows "30.0" in the
// field. Widgets without a reset value are left alone, in line with the field being hidden for
// them.
void WidgetInspectorTabParameterControl::defaultShiftClicked()
{
    auto* w = panel.getSingleWidget();

    if (w == nullptr || ! w->supportsResetValue())
        return;

    w->setResetValue (juce::jlimit (0.0, 1.0, (double) w->currentValue()));
    labelDefaultValue.setText (percent (w->currentValue() * 100.0), juce::dontSendNotification);
    showStatusInfo ("Widget reset value defined.", true);
}

void WidgetInspectorTabParameterControl::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffc5c3cf));
    // Separates the value rows from the load settings, whose caption begins at 106. Starting at -4
    // with the full width, the line ends four pixels short of the right edge.
    g.fillRect (-4, 100, getWidth(), 1);
}
