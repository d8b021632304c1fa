/*
 * Binds the inspector's fields to the one selected widget. Data flows in through
 * updateFromWidgets, which copies the widget's binding and value model into the controls with
 * silent setters, and flows out through the listeners and callbacks, which check what was entered
 * and write it straight to the binding. The binding is therefore the state that all methods share,
 * and several of them read it back after a write to show what was really stored. The global
 * parameter box is different: its slots are held by GlobalRackspace, so its list is rebuilt after
 * each assignment. A full refresh relies on resetGlobalParameter having been called first.
 */
#include "inspectors/WidgetInspectorTabAdvanced.h"

#include "base/DialogService.h"
#include "base/DirectOscRules.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "inspectors/InspectorPageControls.h"
#include "inspectors/WidgetInspectorPanel.h"
#include "widgets/WidgetOSCOutput.h"
#include "ui/MessageBoxes.h"
#include "ui/MultiFieldQueryDialog.h"
#include "ui/OscTargetStatus.h"
#include "ui/ProgramAndTargetQuestions.h"
#include "ui/MainWindowServices.h"
#include "ui/TextValidators.h"
#include "widgets/VantorWidget.h"
#include "widgets/WidgetUndoUsingXmlState.h"

namespace
{
using Inter = GlobalRackspace::LocalGlobalInterAudioMIDIProcessor;

// Slots 0..255 use the item ids 1..256, because a ComboBox reserves id 0 for "nothing selected".
// 257 is the first id after them and must not fall inside that range.
constexpr int unassignedId = 257;

bool isOSCAddress (const juce::String& text)
{
    // Empty text is refused here, whatever validateOscAddress makes of it, so an address that
    // passes is never blank.
    return text.isNotEmpty() && validateOscAddress (text, false);
}
} // namespace

WidgetInspectorTabAdvanced::WidgetInspectorTabAdvanced (WidgetInspectorPanel& p)
    : panel (p)
{
    setName ("Advanced");

    // Each row gives a control, its x, y, width and height, and its tooltip. The string list
    // button and the "Min" label share the position 245, 144. They can do so because
    // updateOSCTypeControls shows the button only for type 3 and the label only for types 1 and 2.
    InspectorPageControls::place (*this, {
        { &lblOSCObjectName, 0, 8, 136, 18, "" },
        { &edtHandle, 136, 8, 104, 18, "Set a name to address this widget from KVScript and (when enabled) OSC" },
        { &lblOSCAddress, 248, 8, 342, 18, "OSC Address of this widget" },
        { &labelEnableOSC, 0, 34, 80, 24, "Enable OSC for this widget" },
        { &tglEnableOSC, 80, 38, 28, 16, "Enable OSC for this widget" },
        { &btnInvertOSC, 136, 36, 104, 18, "Inverts the OSC value if checked" },
        { &lblGlobalParam, 312, 33, 200, 24, "" },
        { &cbGlobalParam, 512, 33, 150, 24, "Assign this widget as a parameter in the Global Rackspace Block" },
        { &lblAdvanced, 0, 72, 168, 18, "" },
        { &labelOSCAddress, 24, 92, 96, 20, "" },
        { &edtLabelOSCAddress, 128, 92, 184, 20, "Enter a valid OSC address" },
        { &labelTargetOSC, 24, 115, 96, 20, "" },
        { &edtLabelTargetIP, 128, 115, 128, 20, "Set this to the IP address of the remote device" },
        { &sbTargetPort, 267, 115, 56, 20, "Set this to the listening port of the remote device" },
        { &btnSelectOSCTarget, 336, 112, 80, 24, "Select a new OSC target" },
        { &labelOSCTargetName, 424, 115, 118, 18, "Current OSC target name" },
        { &btnEditDirectOSCStringList, 245, 144, 64, 24, "Edit the list of strings" },
        { &labelOSCType, 78, 144, 40, 20, "" },
        { &cbOSCType, 131, 145, 101, 18, "The type of the argument for this message\n" },
        { &labelOSCMinValue, 245, 144, 40, 20, "" },
        { &sbOSCNumericMinValue, 284, 144, 56, 20, "Minimum value for message" },
        { &labelOSCMaxValue, 346, 144, 40, 20, "" },
        { &sbOSCNumericMaxValue, 385, 144, 56, 20, "Maximum value for message" },
        { &lblSendOSC, 67, 172, 168, 20, "Widget values will be sent out as OSC messages for external processing" },
        { &cbSendDirectAddressOSC, 24, 173, 28, 16, "OSC address and target must be defined to allow direct OSC to be enabled" },
    }, juce::Justification::centredLeft);

    // Done after the table above, which asks for centredLeft for the whole page, so that these
    // three captions end up against their fields.
    for (auto* l : { &labelOSCAddress, &labelTargetOSC, &labelOSCType })
        l->setJustificationType (juce::Justification::centredRight);

    edtHandle.setInputRestrictions (DirectOscRules::maxHandleLength, DirectOscRules::handleCharacters);
    edtHandle.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    edtHandle.setExplicitFocusOrder (6);
    lblOSCAddress.setColour (juce::Label::textColourId, juce::Colour (0x64ffffff));

    btnInvertOSC.setName ("btnInvertOSC");
    btnInvertOSC.setColour (juce::TextButton::buttonColourId, juce::Colour (0x40ffffff));
    btnInvertOSC.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff0047c8));
    btnInvertOSC.setColour (juce::TextButton::textColourOnId, juce::Colours::white);

    // The list type is spelled out because the two controls have different classes, and a braced
    // list can only be deduced from elements of one type.
    for (auto* label : std::initializer_list<juce::Label*> { &edtLabelTargetIP, &edtLabelOSCAddress })
    {
        // Editing starts on a single click. The last false means that losing the focus keeps the
        // typed text rather than discarding it, so clicking elsewhere also commits an address.
        label->setEditable (true, false, false);
        label->addListener (this);
    }
    edtLabelTargetIP.onTextChange = [this] { targetIPChanged(); };
    edtLabelOSCAddress.onTextChange = [this] { oscAddressChanged(); };

    sbTargetPort.setRange (1024, 65534, "-1234567890.:");
    sbTargetPort.onValueEntered = [this] (juce::String, double v) { portEntered (v); };
    sbOSCNumericMinValue.onValueEntered = [this] (juce::String, double v) { rangeEntered (true, v); };
    sbOSCNumericMaxValue.onValueEntered = [this] (juce::String, double v) { rangeEntered (false, v); };

    cbOSCType.setEditableText (false);
    cbOSCType.setJustificationType (juce::Justification::centredLeft);
    cbOSCType.setTextWhenNothingSelected ("Default");
    cbOSCType.setTextWhenNoChoicesAvailable ("(no choices)");
    // The order of these names is a contract. The item index 0..3 is cast to DirectOscRules::Type
    // in comboBoxChanged, and the type is cast back to an index in showOSCRangeValues, so a new
    // type needs the same place in both lists.
    int id = 1;
    for (auto* type : { "Default", "Float", "Integer", "String" })
        cbOSCType.addItem (type, id++);

    cbGlobalParam.setEditableText (false);
    cbGlobalParam.setJustificationType (juce::Justification::centredLeft);
    cbGlobalParam.setTextWhenNothingSelected ("Unassigned");
    cbGlobalParam.setTextWhenNoChoicesAvailable ("(no choices)");
    rebuildGlobalParameterList();

    linkLabelToToggle (tglEnableOSC, labelEnableOSC);
    linkLabelToToggle (cbSendDirectAddressOSC, lblSendOSC);

    btnSelectOSCTarget.setName ("btnSelectOSCTarget");
    btnEditDirectOSCStringList.setName ("btnEditDirectOSCStringList");

    for (juce::Button* b : std::initializer_list<juce::Button*> { &tglEnableOSC, &btnInvertOSC, &cbSendDirectAddressOSC,
                                                                  &btnSelectOSCTarget, &btnEditDirectOSCStringList })
        b->addListener (this);
    cbOSCType.addListener (this);
    cbGlobalParam.addListener (this);

    setSize (600, 400);
}

WidgetInspectorTabAdvanced::~WidgetInspectorTabAdvanced()
{
    edtLabelTargetIP.removeListener (this);
    edtLabelOSCAddress.removeListener (this);
}

//==============================================================================
VantorWidget* WidgetInspectorTabAdvanced::single() const
{
    return panel.getSingleWidget();
}

void WidgetInspectorTabAdvanced::markGigChanged()
{
    InspectorPageControls::markGigChanged (panel.getContext());
}

void WidgetInspectorTabAdvanced::announcePropertiesChanged()
{
    // Nothing is sent unless the main window exists and is in panel edit mode; a missing
    // broadcaster is skipped as well.
    auto* services = MainWindowServices::getCurrent();

    if (services != nullptr && services->isPanelEditMode())
        if (auto* broadcaster = KorvaneNotificationSystem::getGlobalsBroadcaster())
            broadcaster->sendActionMessage (NotificationNames::widgetPropertiesChanged);
}

juce::String WidgetInspectorTabAdvanced::addressPrefixFor (const VantorWidget& w)
{
    // A widget without a rackspace gets the plain "/" prefix.
    auto* r = w.owningRackSpace;
    const bool global = r != nullptr && (r->isTunerRackspace() || r->isGlobalOrBackgroundRackspace() || r->isBackgroundRackspace());
    return global ? "/GlobalRackspace/" : "/";
}

//==============================================================================
void WidgetInspectorTabAdvanced::resetGlobalParameter()
{
    cbGlobalParam.setVisible (false);
    // Leaves no slot selected. updateFromWidgets depends on this: it selects a slot only when the
    // widget has one, so without the reset a widget with no parameter would show the slot of the
    // widget displayed before it.
    cbGlobalParam.setSelectedId (0, juce::dontSendNotification);
    cbGlobalParam.setText ("Not Assigned", juce::dontSendNotification);
    lblGlobalParam.setVisible (false);
}

void WidgetInspectorTabAdvanced::updateFromWidgets (const juce::Array<VantorWidget*>* selection, bool propertiesChanged)
{
    if (selection == nullptr || selection->isEmpty())
    {
        // With no widget, a change of properties has nothing to show. Only a full refresh blanks
        // the fields.
        if (propertiesChanged)
            return;

        edtHandle.setText ({}, false);
        lblOSCAddress.setText ({}, juce::dontSendNotification);
        lblOSCAddress.setVisible (false);
        tglEnableOSC.setToggleState (false, juce::dontSendNotification);
        btnInvertOSC.setToggleState (false, juce::dontSendNotification);
        return;
    }

    // With several widgets selected the controls keep what they showed, since each of them stands
    // for a value of one widget.
    if (selection->size() > 1)
        return;

    auto& w = *selection->getFirst();

    if (! propertiesChanged)
    {
        // A stored handle with other characters (an older file) is rewritten.
        const auto handle = DirectOscRules::normaliseHandle (w.binding().getHandle());
        // The gig is marked only if the binding accepts the cleaned handle. The lines below read
        // the handle from the binding again, so they are right whether or not it was accepted.
        if (handle != w.binding().getHandle() && w.binding().setHandle (handle))
            markGigChanged();

        // Here the editor tells its listeners about the new text. The other calls in this class
        // pass false and stay silent.
        edtHandle.setText (w.binding().getHandle(), true);
        showOSCAddress (selection, w.binding().getHandle());

        tglEnableOSC.setToggleState (w.binding().isOSCEnabled(), juce::dontSendNotification);
        // The switches form a chain: OSC can be enabled only with a handle, and the value can be
        // inverted only while OSC is enabled. handleTextChanged applies the same rule to text that
        // is still being typed.
        tglEnableOSC.setEnabled (w.binding().getHandle().isNotEmpty());
        btnInvertOSC.setEnabled (w.binding().isOSCEnabled());
        lblOSCAddress.setVisible (w.binding().isOSCEnabled());

        const bool direct = panel.getContext().getBoolOption (OptionKeys::WidgetDirectOSCAllowed);
        // The casts give the list one element type, which a braced list in a range-based for
        // needs.
        for (juce::Component* c : { (juce::Component*) &lblAdvanced, (juce::Component*) &cbSendDirectAddressOSC,
                                    (juce::Component*) &lblSendOSC, (juce::Component*) &labelOSCAddress,
                                    (juce::Component*) &labelTargetOSC, (juce::Component*) &edtLabelTargetIP,
                                    (juce::Component*) &sbTargetPort, (juce::Component*) &edtLabelOSCAddress,
                                    (juce::Component*) &labelOSCType, (juce::Component*) &cbOSCType,
                                    (juce::Component*) &btnSelectOSCTarget, (juce::Component*) &labelOSCTargetName })
            c->setVisible (direct);

        // The limits and the string list button are kept out of the loop above because their
        // visibility depends on the argument type as well as on the option. With the option off,
        // all five are hidden whatever the type.
        if (direct)
            updateOSCTypeControls();
        else
            for (juce::Component* c : { (juce::Component*) &labelOSCMinValue, (juce::Component*) &sbOSCNumericMinValue,
                                        (juce::Component*) &labelOSCMaxValue, (juce::Component*) &sbOSCNumericMaxValue,
                                        (juce::Component*) &btnEditDirectOSCStringList })
                c->setVisible (false);
    }

    // From here to showOSCRangeValues the direct OSC fields are loaded on both kinds of refresh.
    // The updates must be silent: a notification from the address field would run targetIPChanged,
    // which clears the stored target name, so merely showing a widget would change it.
    edtLabelTargetIP.setText (w.binding().getDirectedOSCIPAddress().trim() + "!@#$%127.0.0.1", juce::dontSendNotification);
    sbTargetPort.setValue (w.binding().getDirectedOSCPort(), juce::dontSendNotification);
    edtLabelOSCAddress.setText (w.binding().getDirectedOSCAddressPattern().trim() + "!@#$%/widget", juce::dontSendNotification);
    cbSendDirectAddressOSC.setToggleState (w.binding().isDirectedOSCEnabled(), juce::dontSendNotification);
    showTargetName();
    showOSCRangeValues();

    if (propertiesChanged)
        return;

    btnInvertOSC.setToggleState (w.valueState().getModel().isOSCInverted(), juce::dontSendNotification);

    auto* gig = panel.getContext().findGig();
    if (gig != nullptr && w.owningRackSpace != nullptr && w.owningRackSpace == gig->getGlobalRackspace())
    {
        lblGlobalParam.setVisible (true);
        cbGlobalParam.setVisible (true);
        // A negative result means that the widget holds no slot. The slot number is also the item
        // index, so slot 3 selects "Param 3", whose item id is 4.
        const int slot = Inter::getGlobalParameterNumber (&w);
        if (slot >= 0)
            cbGlobalParam.setSelectedItemIndex (slot, juce::dontSendNotification);
        // Rebuilt after the selection is set, because the list marks a slot as used only if it is
        // not the selected one. In the other order the widget's own slot would read "(used)".
        rebuildGlobalParameterList();
    }
}

void WidgetInspectorTabAdvanced::showOSCAddress (const juce::Array<VantorWidget*>* selection, const juce::String& text)
{
    if (selection == nullptr || selection->size() != 1)
        return;

    auto& w = *selection->getFirst();
    // With the handle "Gain" the preview is "/Gain/SetValue", or "/GlobalRackspace/Gain/SetValue"
    // for a widget with the global prefix. An empty handle gives an empty preview, not a bare
    // prefix.
    lblOSCAddress.setText (text.isEmpty() ? juce::String() : addressPrefixFor (w) + text + "/SetValue", juce::dontSendNotification);
    lblOSCAddress.setVisible (w.binding().isOSCEnabled());
}

void WidgetInspectorTabAdvanced::handleTextChanged()
{
    // Only the preview and the switches follow the typing. The binding keeps its old handle until
    // commitHandle runs.
    const auto text = edtHandle.getText().trim();
    showOSCAddress (panel.getSelectedWidgets(), text);
    tglEnableOSC.setEnabled (text.isNotEmpty());
    btnInvertOSC.setEnabled (text.isNotEmpty() && tglEnableOSC.getToggleState());
}

void WidgetInspectorTabAdvanced::commitHandle (const juce::Array<VantorWidget*>* selection)
{
    if (selection == nullptr || selection->size() != 1)
        return;

    auto& w = *selection->getFirst();
    const auto text = edtHandle.getText().trim();

    if (text.isEmpty())
    {
        if (w.binding().getHandle().isEmpty())
            return;

        // Recorded before either setter runs, while the binding still has the old handle and OSC
        // state.
        WidgetUndoUsingXmlState::record (w, WidgetUndoUsingXmlState::restoreHandle);
        // OSC goes off before the handle is cleared, so it is not left enabled for a widget
        // without a name.
        w.binding().setOSCEnabled (false);
        w.binding().setHandle ({});
        tglEnableOSC.setToggleState (false, juce::dontSendNotification);
        btnInvertOSC.setEnabled (false);
        lblOSCAddress.setVisible (false);
        return;
    }

    // Return and focus loss can both commit the same text. Without this check, leaving an
    // unchanged field would record another undo step.
    if (text == w.binding().getHandle())
        return;

    WidgetUndoUsingXmlState::record (w, WidgetUndoUsingXmlState::restoreHandle);

    if (w.binding().setHandle (text))
    {
        // Filled from the binding, not from the typed text, so the field and the preview show the
        // handle as it was stored.
        edtHandle.setText (w.binding().getHandle(), false);
        showOSCAddress (selection, w.binding().getHandle());
    }
}

//==============================================================================
void WidgetInspectorTabAdvanced::buttonClicked (juce::Button* b)
{
    auto* w = single();

    if (w != nullptr && b == &tglEnableOSC && edtHandle.getText().trim().isNotEmpty())
    {
        const bool on = tglEnableOSC.getToggleState();

        // Switching on can be refused, in which case the switch goes back to off. The message is
        // posted with callAsync, so it opens after this click handler has returned. A result of
        // false when switching off is not treated as an error.
        if (! w->binding().setOSCEnabled (on) && on)
        {
            tglEnableOSC.setToggleState (false, juce::dontSendNotification);
            juce::MessageManager::callAsync ([] { DialogService::showMessage (DialogService::Icon::warning, "Error", "Handle already in use"); });
        }

        // Read from the binding, not from the switch, so a refused request leaves the inversion
        // button disabled and the preview hidden.
        btnInvertOSC.setEnabled (w->binding().isOSCEnabled());
        lblOSCAddress.setVisible (w->binding().isOSCEnabled());
    }
    else if (w != nullptr && b == &btnInvertOSC)
    {
        // A TextButton does not flip its own toggle state on a click unless it is told to, and the
        // constructor does not ask for that, so it is flipped by hand. The model gets the new flag
        // before sendOSCState is called.
        btnInvertOSC.setToggleState (! btnInvertOSC.getToggleState(), juce::dontSendNotification);
        w->valueState().getModel().setOSCInverted (btnInvertOSC.getToggleState());
        w->binding().sendOSCState (w->getWidgetValue(), false);
    }
    else if (w != nullptr && b == &cbSendDirectAddressOSC)
    {
        if (cbSendDirectAddressOSC.getToggleState())
        {
            const auto ip = getLabelText (&edtLabelTargetIP).trim();

            // Both fields are checked before the binding is touched. If either fails, the switch
            // is put back to off and the binding is left as it was. If both pass, the values
            // stored in the binding still decide whether sending is enabled.
            if (DirectOscRules::isIPv4Address (ip) && validateOscAddress (edtLabelOSCAddress.getText().trim(), true))
                w->binding().setDirectedOSCEnabled (isOSCAddress (w->binding().getDirectedOSCAddressPattern()) && DirectOscRules::isIPv4Address (w->binding().getDirectedOSCIPAddress()));
            else
                cbSendDirectAddressOSC.setToggleState (false, juce::dontSendNotification);
        }
        else
        {
            w->binding().setDirectedOSCEnabled (false);
        }
    }
    else if (b == &btnSelectOSCTarget)
    {
        selectOSCTarget();
    }
    else if (b == &btnEditDirectOSCStringList)
    {
        editStringList();
    }

    markGigChanged();
}

void WidgetInspectorTabAdvanced::labelTextChanged (juce::Label*)
{
    // Only marks the gig. The text itself is handled by the onTextChange callbacks set in the
    // constructor, which a Label calls in addition to its listeners.
    markGigChanged();
}

void WidgetInspectorTabAdvanced::targetIPChanged()
{
    auto* w = single();

    if (w == nullptr)
        return;

    const auto text = getLabelText (&edtLabelTargetIP).trim();
    // A typed address no longer stands for a named target, so the name is dropped even if the new
    // text turns out to be invalid.
    w->binding().setDirectedOSCTargetName ({});
    showTargetName();

    // Four numbers of 0..255: an address such as 999.1.1.1 is refused, not sent to.
    if (DirectOscRules::isIPv4Address (text))
    {
        w->binding().setDirectedOSCIPAddress (text);
        const int port = sbTargetPort.getText().getIntValue();

        // A port outside 1024..65535 is not stored. The binding keeps its previous port and direct
        // sending is turned off instead.
        if (port >= 1024 && port <= 65535)
            w->binding().setDirectedOSCPort (port);
        else
            w->binding().setDirectedOSCEnabled (false);
        return;
    }

    // Reached for empty as well as for malformed text. Both clear the stored address and stop
    // direct sending, but only malformed text brings up a warning, so the field can be emptied on
    // purpose.
    w->binding().setDirectedOSCIPAddress ({});
    if (text.isNotEmpty())
        DialogService::showMessage (DialogService::Icon::warning, "OSC", "Invalid target IP address");
    w->binding().setDirectedOSCEnabled (false);
    announcePropertiesChanged();
}

void WidgetInspectorTabAdvanced::oscAddressChanged()
{
    auto* w = single();

    if (w == nullptr)
        return;

    const auto text = edtLabelOSCAddress.getText().trim();

    if (isOSCAddress (text))
    {
        w->binding().setDirectedOSCAddressPattern (text);
        // Entering a valid address also asks for direct sending to be enabled, provided the stored
        // target IP is valid. With no valid IP the same line turns it off. The switch is then set
        // from the binding to show the outcome.
        w->binding().setDirectedOSCEnabled (isOSCAddress (w->binding().getDirectedOSCAddressPattern()) && DirectOscRules::isIPv4Address (w->binding().getDirectedOSCIPAddress()));
        cbSendDirectAddressOSC.setToggleState (w->binding().isDirectedOSCEnabled(), juce::dontSendNotification);
        return;
    }

    w->binding().setDirectedOSCAddressPattern ({});
    if (text.isNotEmpty())
        DialogService::showMessage (DialogService::Icon::warning, "OSC", "Invalid OSC address");
    w->binding().setDirectedOSCEnabled (false);
    announcePropertiesChanged();
}

void WidgetInspectorTabAdvanced::portEntered (double value)
{
    auto* w = single();

    if (w == nullptr)
        return;

    // The cast drops any fraction, so 9001.7 becomes 9001 before the range check.
    const int port = (int) value;
    if (port >= 1024 && port <= 65535)
        w->binding().setDirectedOSCPort (port);
    else
        w->binding().setDirectedOSCEnabled (false);

    w->binding().setDirectedOSCTargetName ({});
    showTargetName();
}

void WidgetInspectorTabAdvanced::rangeEntered (bool isMinimum, double value)
{
    auto* w = single();

    if (w == nullptr)
        return;

    auto& sender = w->binding().getDirectedOSC();

    // An integer limit is rounded and written back to its field, so entering 2.6 shows and stores
    // 3. For the other types the value goes unrounded into the double limits. The two pairs are
    // separate, so a change of type does not convert one into the other.
    if (sender.type == DirectOscRules::Type::integerType)
    {
        const int n = (int) std::round (value);   // halves away from zero
        (isMinimum ? sbOSCNumericMinValue : sbOSCNumericMaxValue).setText (juce::String (n), juce::dontSendNotification);
        (isMinimum ? sender.minInt : sender.maxInt) = n;
    }
    else
    {
        (isMinimum ? sender.minDouble : sender.maxDouble) = value;
    }
}

//==============================================================================
void WidgetInspectorTabAdvanced::comboBoxChanged (juce::ComboBox* box)
{
    auto* w = single();

    if (box == &cbOSCType && w != nullptr)
    {
        // An index of -1, meaning no selection, becomes type 0. The type must be stored before the
        // call below, because that call ends by setting the box from the binding and would
        // otherwise bring back the old type.
        w->binding().getDirectedOSC().type = (DirectOscRules::Type) juce::jlimit (0, 3, cbOSCType.getSelectedItemIndex());
        updateOSCTypeControls();
    }
    else if (box == &cbGlobalParam && w != nullptr)
    {
        const int current = Inter::getGlobalParameterNumber (w);
        int k = cbGlobalParam.getSelectedItemIndex();
        // "Unassigned" comes after the last parameter, and separators are not counted as items, so
        // its index equals numGlobalParameters. It becomes -1 here, just like an empty selection.
        if (k < 0 || k >= Inter::numGlobalParameters)
            k = -1;

        // The question comes up only if the chosen slot belongs to another widget. Choosing a free
        // slot, the widget's own slot or "Unassigned" goes ahead without it.
        if (k >= 0 && k != current && Inter::getGlobalParameterWidget (k) != nullptr)
        {
            DialogService::Request question;
            question.title = "Are you sure?";
            question.message = "This parameter is already assigned to a different widget. Assigning it to this one will "
                               "remove the previous assignment.\n\nAre you sure?";
            question.icon = DialogService::Icon::question;
            question.buttons = { "OK", "Cancel" };

            // The result is the index of the button, so anything but 0, the "OK" button, counts as
            // a refusal. The box then returns to the slot the widget still holds, or to no
            // selection, before any assignment has changed.
            if (DialogService::show (question) != 0)
            {
                if (current >= 0)
                    cbGlobalParam.setSelectedItemIndex (current, juce::dontSendNotification);
                else
                    cbGlobalParam.setSelectedId (0, juce::dontSendNotification);
                markGigChanged();
                return;
            }
        }

        // The old slot is released before the new one is taken, so a widget does not hold two.
        // Moving from slot 2 to slot 5 clears 2, refreshes the widgets mapped to 2, and then
        // assigns 5.
        if (current >= 0)
        {
            Inter::assignWidgetToGlobalParameter (nullptr, current);
            if (auto* gig = panel.getContext().findGig())
                gig->refreshWidgetsMappedToGlobalParameter (current);
        }

        if (k < 0)
            cbGlobalParam.setSelectedId (0, juce::dontSendNotification);
        else
            Inter::assignWidgetToGlobalParameter (w, k);

        // Comes last so that the "(used)" marks reflect both the released and the newly taken
        // slot.
        rebuildGlobalParameterList();
    }
    else if (box != &cbOSCType && box != &cbGlobalParam)
    {
        return;
    }

    markGigChanged();
}

void WidgetInspectorTabAdvanced::updateOSCTypeControls()
{
    if (cbOSCType.getSelectedId() == 0)
        cbOSCType.setSelectedItemIndex (0, juce::dontSendNotification);

    // Visibility is taken from the box: 1 and 2 show the numeric limits, 3 shows the string list
    // button, and 0 shows neither. Code that sets a new type must therefore update the box as well
    // as the binding before calling this, as editStringList does.
    const int type = cbOSCType.getSelectedItemIndex();
    const bool numeric = type == 1 || type == 2;
    for (juce::Component* c : { (juce::Component*) &labelOSCMinValue, (juce::Component*) &sbOSCNumericMinValue,
                                (juce::Component*) &labelOSCMaxValue, (juce::Component*) &sbOSCNumericMaxValue })
        c->setVisible (numeric);
    btnEditDirectOSCStringList.setVisible (type == 3);

    showOSCRangeValues();
}

void WidgetInspectorTabAdvanced::showOSCRangeValues()
{
    auto* w = single();

    if (w == nullptr)
        return;

    const auto& sender = w->binding().getDirectedOSC();
    cbOSCType.setSelectedItemIndex ((int) sender.type, juce::dontSendNotification);

    // Writes six decimals, then trims zeros and finally the point: 0.5 goes from "0.500000" to
    // "0.5", and 10 goes from "10.000000" through "10." to "10". The zeros must go first, because
    // the point stops that trim and so protects the zero in "10".
    auto general = [] (double v) { return juce::String (v, 6, false).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."); };

    if (sender.type == DirectOscRules::Type::floatType)
    {
        sbOSCNumericMinValue.setText (general (sender.minDouble), juce::dontSendNotification);
        sbOSCNumericMaxValue.setText (general (sender.maxDouble), juce::dontSendNotification);
    }
    else if (sender.type == DirectOscRules::Type::integerType)
    {
        sbOSCNumericMinValue.setText (juce::String (sender.minInt), juce::dontSendNotification);
        sbOSCNumericMaxValue.setText (juce::String (sender.maxInt), juce::dontSendNotification);
    }
}

void WidgetInspectorTabAdvanced::rebuildGlobalParameterList()
{
    // Read before clear(), which also drops the selection, and restored at the end. The index
    // stays valid because the rebuilt list has the same items in the same order.
    const int selected = cbGlobalParam.getSelectedItemIndex();
    cbGlobalParam.clear (juce::dontSendNotification);

    for (int id = 1; id <= Inter::numGlobalParameters; ++id)
    {
        juce::String text ("Param " + juce::String (id - 1));
        // The selected slot is left unmarked because it is the one the shown widget holds. For a
        // widget on slot 3, a slot 5 held by another widget reads "Param 5 (used)" while its own
        // reads "Param 3".
        if (Inter::getGlobalParameterWidget (id - 1) != nullptr && id - 1 != selected)
            text << " (used)";
        cbGlobalParam.addItem (text, id);
    }

    cbGlobalParam.addSeparator();
    cbGlobalParam.addItem ("Unassigned", unassignedId);

    if (selected >= 0)
        cbGlobalParam.setSelectedItemIndex (selected, juce::dontSendNotification);
}

//==============================================================================
void WidgetInspectorTabAdvanced::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffc5c3cf));
    // The line at y 60 separates the handle and switch rows, which end at 58, from the direct OSC
    // section, which starts at 72.
    g.fillRect (0, 60, getWidth(), 1);
}

void WidgetInspectorTabAdvanced::resized()
{
    // Only the address preview grows with the page, keeping 10 pixels free on the right. At the
    // initial width of 600 this gives 342, the same as in the constructor's table.
    lblOSCAddress.setBounds (248, 8, getWidth() - 258, 18);
}

//==============================================================================
void WidgetInspectorTabAdvanced::showTargetName()
{
    auto* w = single();
    showOscTargetStatusInLabel (w != nullptr ? w->binding().getDirectedOSCTargetName().trim() : juce::String(), &labelOSCTargetName);
}

void WidgetInspectorTabAdvanced::selectOSCTarget()
{
    auto* w = single();
    juce::String name;

    if (w == nullptr || ! chooseOscTarget (name, false) || name.isEmpty())
        return;

    juce::String address;
    int port = 0;
    auto* output = WidgetOSCOutput::get();

    // The address and port are filled into local variables and checked first, so an unknown name
    // or a bad address leaves the widget's current target untouched.
    if (output == nullptr || ! output->lookUpTarget (name, address, port))
    {
        showWarningBox ("Not found", "The target name does not exist", true);
        return;
    }

    // Four numbers of 0..255, as for a typed address.
    if (! DirectOscRules::isIPv4Address (address))
    {
        showWarningBox ("Invalid address or port", "Please check the definition for this target", true);
        return;
    }

    w->binding().setDirectedOSCIPAddress (address);
    // An unusable port does not reject the target: its address and name are still stored, but
    // direct sending is turned off and the old port stays.
    if (port >= 1024 && port <= 65535)
        w->binding().setDirectedOSCPort (port);
    else
        w->binding().setDirectedOSCEnabled (false);
    w->binding().setDirectedOSCTargetName (name);

    // Silent, because a notification would run targetIPChanged and erase the target name stored
    // just above. The port is read back from the binding since the one looked up may not have been
    // accepted.
    edtLabelTargetIP.setText (address, juce::dontSendNotification);
    sbTargetPort.setValue (w->binding().getDirectedOSCPort(), juce::dontSendNotification);
    cbSendDirectAddressOSC.setToggleState (w->binding().isDirectedOSCEnabled(), juce::dontSendNotification);
    showTargetName();
    announcePropertiesChanged();
}

void WidgetInspectorTabAdvanced::editStringList()
{
    auto* w = single();

    if (w == nullptr)
        return;

    MultiFieldQueryDialog dialog ("String Editor", "Edit the list of strings", MultiFieldQueryDialog::infoIcon);
    auto* field = new MultiFieldQueryDialog::MultilineTextField ("Strings");
    field->lines = w->binding().getDirectedOSC().strings;
    field->visibleLineCount = 10;
    field->maximumLineCount = 128;

    juce::StringArray results;
    if (! dialog.runModal ({ field }, results, 0))
        return;

    auto lines = juce::StringArray::fromLines (results[0]);
    // With true, lines holding only spaces are removed too. "Low", a blank line and "High"
    // therefore count as two strings and pass the check below, while "Low" and a line of spaces
    // count as one and do not.
    lines.removeEmptyStrings (true);

    if (lines.size() < 2)
    {
        showWarningBox ("Not enough strings", "There must be at least two strings in the list.", false);
        return;
    }

    // The type and the list are written only after the size check, so a cancelled or too short
    // edit keeps the old list. Binding and box are both set before updateOSCTypeControls, which
    // reads the two of them.
    w->binding().getDirectedOSC().type = DirectOscRules::Type::stringType;
    w->binding().getDirectedOSC().strings = lines;
    cbOSCType.setSelectedItemIndex ((int) DirectOscRules::Type::stringType, juce::dontSendNotification);
    updateOSCTypeControls();
}
