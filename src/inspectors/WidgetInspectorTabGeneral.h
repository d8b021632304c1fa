#pragma once

#include "ui/IntLabelWithDialpad.h"
#include "ui/KVClickableLabel.h"
#include "ui/KVColorButton.h"
#include "ui/KVToggleSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VantorWidget;
class WidgetInspectorPanel;

/**
    The "General" page of the widget inspector: caption and its override, the value in
    the caption, the temporary value display, back plate, value range display, lock,
    hiding outside edit mode, the link group, and by kind the momentary touch and radio
    group of buttons, the font size and text position of labels, the text colour, and the
    fill and outline colours and outline sizes of group panels and plain labels.

    Every edit goes straight into the one selected widget; the colours and outline sizes
    first record an undo step (by widget id). With none or several widgets selected
    nothing is changed. Showing a widget changes none of its settings, except a label's
    text position stored in the old form (0..3), which is rewritten as the position it
    stands for.

    The caption field's typing is applied by the panel, which listens to it.

    Threads: message thread.
*/
class WidgetInspectorTabGeneral : public juce::Component,
                                  private juce::Button::Listener,
                                  private juce::ComboBox::Listener,
                                  private juce::ChangeListener
{
public:
    explicit WidgetInspectorTabGeneral (WidgetInspectorPanel& panel);
    ~WidgetInspectorTabGeneral() override;

    /** Shows the selected widget (null or empty: the neutral state); captionOnly
        refreshes the caption field alone. */
    void updateFromWidgets (const juce::Array<VantorWidget*>* selection, bool captionOnly);

    juce::TextEditor& getCaptionField() noexcept   { return edtWidgetName; }

    /** The position a stored text position stands for (the old codes 0..3 and below). */
    static int normaliseTextPosition (int stored) noexcept;

    /** Whether the widget shows the fill, outline and outline sizes (group panels and
        labels of style 0), and whether it has a text colour and font (all but group panels). */
    static bool hasPanelColours (const VantorWidget& w);
    static bool usesColours (const VantorWidget& w);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void valueEntered (juce::Label& source, double value);
    void changeFont (VantorWidget& w);
    void markGigChanged();
    VantorWidget* single() const;

    WidgetInspectorPanel& panel;

    KVToggleSwitch toggleCustomizeCaption { "toggleCustomizeCaption" };
    juce::TextEditor edtWidgetName { "edtWidgetName" };
    KVToggleSwitch toggleDisplayRange { "toggleDisplayRange" };
    KVToggleSwitch toggleBackPlate { "toggleBackPlate" };
    juce::ComboBox cbGroup { "cbGroup" };
    juce::Label lblFontSize { "lblFontSize", "Font Size" };
    juce::Label lblTextPosition { "lblTextPosition", "Text Position" };
    juce::ComboBox cbTextPosition { "cbTextPosition" };
    juce::Label lblGroup { "lblGroup", "Widget Link" };
    KVColorButton btnPanelFillColor { "btnPanelFillColor" };
    KVColorButton btnPanelOutlineColor { "btnPanelOutlineColor" };
    juce::Label lblOutlineThickness { "lblOutlineThickness", "Thickness" };
    juce::Label lblOutlineRoundness { "lblOutlineRoundness", "Roundness" };
    KVToggleSwitch cbCaptionIncludesValue { "cbCaptionIncludesValue" };
    KVToggleSwitch tglPadBehaviour { "tglPadBehaviour" };
    KVClickableLabel labelUseParameterName { "labelUseParameterName", "Customize Caption" };
    KVClickableLabel labelDisplayRange { "labelDisplayRange", "Display Range" };
    KVClickableLabel labelBackPlate { "labelBackPlate", "Show Back Plate" };
    KVClickableLabel lblPadBehaviour { "lblPadBehaviour", "Momentary Touch" };
    KVTouchKeypad::IntLabelWithDialpad sliderOutlineRoundness { "sliderOutlineRoundness", "20" };
    KVTouchKeypad::IntLabelWithDialpad sliderOutlineThickness { "sliderOutlineThickness", "20" };
    KVTouchKeypad::IntLabelWithDialpad sliderFontSize { "sliderFontSize", "20" };
    KVClickableLabel labelCaptionIncludesValue { "labelCaptionIncludesValue", "Show Value in Caption" };
    KVToggleSwitch cbHideTemporaryValueDisplay { "cbHideTemporaryValueDisplay" };
    KVClickableLabel labelHideTemporaryValueDisplay { "labelHideTemporaryValueDisplay", "Hide Temporary Value" };
    KVColorButton btnTextColor { "btnTextColor" };
    juce::TextButton btnChangeFont { "Font" };
    KVToggleSwitch tglHideWidget { "tglHideWidget" };
    KVClickableLabel lbHideWidget { "lbHideWidget", "Hide" };
    KVToggleSwitch tglWidgetIgnoresMouse { "tglWidgetIgnoresMouse" };
    KVClickableLabel lblWidgetIgnoresMouse { "lblWidgetIgnoresMouse", "Lock" };
    KVTouchKeypad::IntLabelWithDialpad labelRadioGroupValue { "labelRadioGroupValue", "0" };
    juce::Label labelRG { "labelRG", "Radio Group" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidgetInspectorTabGeneral)
};
