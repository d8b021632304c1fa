#pragma once

#include "ui/DblMidiLabelWithDialpad.h"
#include "ui/KVClickableLabel.h"
#include "ui/KVToggleSwitch.h"
#include "widgets/KVVisualScaleEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VantorWidget;
class WidgetInspectorPanel;

/**
    The "Value" page of the widget inspector: the widget value and the value its scale
    curve sends on, the double-click reset value, the curve (its button) and its
    reversal, how the widget starts when the gig loads ("Last Saved" or "This Value",
    again on every activation or not), "Ignore Variations", and for a radio button
    whether turning off sends a value. It also keeps the MIDI page's "Follow Hardware"
    and behaviour controls in step with the widget.

    Edits go straight into the one selected widget; with none or several selected no
    widget changes, though a click still marks the gig changed. Showing a widget
    changes nothing of it, except that a widget whose learned message is no controller
    loses its follow-hardware flag (it cannot follow one).

    Threads: message thread.
*/
class WidgetInspectorTabParameterControl : public juce::Component,
                                           private juce::Button::Listener
{
public:
    explicit WidgetInspectorTabParameterControl (WidgetInspectorPanel& panel);
    ~WidgetInspectorTabParameterControl() override;

    /** A full refresh, or of the value, the scaled value and the variation switch. */
    void updateFromWidgets (const juce::Array<VantorWidget*>* selection, bool valueOnly);

    /** The controls that follow the widget's learned message and follow-hardware flag. */
    void refreshHardwareDependentControls();

    /** Enables the controls a hardware-following widget cannot use, and names the MIDI
        page's behaviour choice for it. */
    void setFollowHardwareMode (bool followHardware);

    /** Enables the switches that the panel resets before a full refresh. */
    void enableLoadSwitches();

    /** What the curve sends for the widget's value, in percent (the unscaled percentage
        when the value lies outside the curve). */
    static float getScaledValue (const VantorWidget& widget);

    void paint (juce::Graphics&) override;

private:
    void buttonClicked (juce::Button*) override;
    void refreshRadioOffToggle (VantorWidget& w);
    void refreshCaption (VantorWidget& w, bool full);
    void applyEnableRules (VantorWidget& w, bool followHardware);
    void valueEntered (double value);
    void defaultEntered (const juce::String& text);
    void defaultShiftClicked();

    WidgetInspectorPanel& panel;

    juce::Label lblWidgetValueTitle { "new label", "Widget Value" };
    KVTouchKeypad::DblMidiLabelWithDialpad labelCurrentValue { "labelCurrentValue", "0" };
    juce::Label lblDefaultValueTitle { "lblDefaultValueTitle", "Default Value" };
    KVTouchKeypad::DblMidiLabelWithDialpad labelDefaultValue { "new label", "0" };
    KVVisualScaleEditor::VSEButton btnScale { "btnScale" };
    juce::Component::SafePointer<VantorWidget> shownWidget;   ///< whose value was shown last
    float shownValue = -1.0f;
    juce::Label lblScaledValueTitle { "new label", "Scaled Value" };
    juce::Label labelScaledValue { "labelScaledValue", "0.0" };
    juce::TextButton btnReverse { "Reverse" };
    KVClickableLabel labelIgnoreVariations { "labelIgnoreVariations", "Ignore Variations" };
    KVToggleSwitch tglIgnoreVariations { "tglIgnoreVariations" };
    juce::Label labelEnableOff { "labelEnableOff", "Send on Radio Button Off" };
    KVToggleSwitch cbEnableOff { "cbEnableOff" };
    juce::Label lblInitialValueCaption { "lblInitialValueCaption", "Initial Value on Gig Load" };
    KVClickableLabel labelInitialValueLastSaved { "labelInitialValueLastSaved", "Last Saved" };
    KVToggleSwitch cbInitialValueLastSaved { "cbInitialValueLastSaved" };
    KVClickableLabel labelInitialValueExplicit { "labelInitialValueExplicit", "This Value" };
    KVToggleSwitch cbInitialValueExplicit { "cbInitialValueExplicit" };
    juce::Label labelLoadValue { "labelLoadValue", "100.0" };
    juce::TextButton btnSetSavedValue { "Copy Current" };
    KVClickableLabel labelExplicitValueOnActivate { "labelExplicitValueOnActivate", "Also Reset on Rackspace Activation" };
    KVToggleSwitch cbExplicitValueOnActivate { "cbExplicitValueOnActivate" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidgetInspectorTabParameterControl)
};
