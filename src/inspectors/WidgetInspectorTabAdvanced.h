#pragma once

#include "ui/DblLabelWithDialpad.h"
#include "ui/IPAddressLabelWithDialpad.h"
#include "ui/IntLabelWithDialpad.h"
#include "ui/KVClickableLabel.h"
#include "ui/KVEditableLabel.h"
#include "ui/KVToggleSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VantorWidget;
class WidgetInspectorPanel;

/**
    The "Advanced" page of the widget inspector: the widget's handle (its name for
    scripts and OSC) with the OSC switch, the inverted OSC value and the address preview;
    the widget's direct OSC message (address, target, port, argument type and range),
    shown only while "WidgetDirectOSCAllowed" is on; and, for a widget of the global
    rackspace, the global parameter (0..255) it stands for.

    Every change goes into the one selected widget at once; there is no undo. Showing a
    widget rewrites only a stored handle with characters outside A-Z, a-z, 0-9 and "_".
    A target address must be four numbers of 0..255.

    The handle field's typing, Return and focus loss reach the page through the panel,
    which listens to the field.

    Threads: message thread.
*/
class WidgetInspectorTabAdvanced : public juce::Component,
                                   private juce::Button::Listener,
                                   private juce::ComboBox::Listener,
                                   private juce::Label::Listener
{
public:
    explicit WidgetInspectorTabAdvanced (WidgetInspectorPanel& panel);
    ~WidgetInspectorTabAdvanced() override;

    /** A full refresh (propertiesChanged false) or of the direct-OSC fields alone. */
    void updateFromWidgets (const juce::Array<VantorWidget*>* selection, bool propertiesChanged);

    /** Hides the global-parameter controls (before every full refresh). */
    void resetGlobalParameter();

    /** The address preview for the handle text. */
    void showOSCAddress (const juce::Array<VantorWidget*>* selection, const juce::String& handleText);

    /** Applies the handle field to the one selected widget. */
    void commitHandle (const juce::Array<VantorWidget*>* selection);

    /** The handle field was edited: the preview and the switches follow the text. */
    void handleTextChanged();

    juce::TextEditor& getHandleField() noexcept   { return edtHandle; }

    /** The prefix of a widget's OSC addresses: "/GlobalRackspace/" for the global,
        background and tuner rackspaces, else "/". */
    static juce::String addressPrefixFor (const VantorWidget& w);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void labelTextChanged (juce::Label*) override;

    void targetIPChanged();
    void oscAddressChanged();
    void portEntered (double value);
    void rangeEntered (bool isMinimum, double value);
    void selectOSCTarget();
    void editStringList();
    void showTargetName();
    void updateOSCTypeControls();
    void showOSCRangeValues();
    void rebuildGlobalParameterList();
    void announcePropertiesChanged();
    void markGigChanged();
    VantorWidget* single() const;

    WidgetInspectorPanel& panel;

    juce::Label lblOSCObjectName { "lblOSCObjectName", "OSC/KVScript Name" };
    juce::TextEditor edtHandle { "edtHandle" };
    juce::Label lblOSCAddress { "lblOSCAddress", {} };
    KVClickableLabel labelEnableOSC { "labelEnableOSC", "Enable OSC" };
    KVToggleSwitch tglEnableOSC { "tglEnableOSC" };
    juce::TextButton btnInvertOSC { "INVERT OSC VALUE" };
    juce::Label lblGlobalParam { "lblGlobalParam", "Global Parameter Assignment" };
    juce::ComboBox cbGlobalParam { "cbGlobalParam" };
    juce::Label lblAdvanced { "lblAdvanced", "Direct Addressable OSC" };
    juce::Label labelOSCAddress { "labelOSCAddress", "OSC Address" };
    KVEditableLabel edtLabelOSCAddress { "edtLabelOSCAddress", "/Widget/Name/SetValue" };
    juce::Label labelTargetOSC { "labelTargetOSC", "Target" };
    KVTouchKeypad::IPAddressLabelWithDialpad edtLabelTargetIP { "edtLabelTargetIP", "255.255.255.255" };
    KVTouchKeypad::IntLabelWithDialpad sbTargetPort { "sbTargetPort", "9001" };
    juce::TextButton btnSelectOSCTarget { "Select..." };
    juce::Label labelOSCTargetName { "labelOSCTargetName", {} };
    juce::TextButton btnEditDirectOSCStringList { "Edit..." };
    juce::Label labelOSCType { "labelOSCType", "Type\n" };
    juce::ComboBox cbOSCType { "cbOSCType" };
    juce::Label labelOSCMinValue { "labelOSCMinValue", "Min" };
    KVTouchKeypad::DblLabelWithDialpad sbOSCNumericMinValue { "sbOSCNumericMinValue", "0.0" };
    juce::Label labelOSCMaxValue { "labelOSCMaxValue", "Max\n" };
    KVTouchKeypad::DblLabelWithDialpad sbOSCNumericMaxValue { "sbOSCNumericMaxValue", "1.0" };
    KVClickableLabel lblSendOSC { "lblSendOSC", "Enable Widget Direct OSC" };
    KVToggleSwitch cbSendDirectAddressOSC { "cbSendDirectAddressOSC" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidgetInspectorTabAdvanced)
};
