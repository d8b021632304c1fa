/*
 * Lets the performer type a MIDI assignment and hands it to a callback. editMidiAssignmentManually
 * picks the starting device and message, runEditDialog loads them through setMessage and shows the
 * component modally, and composeMessage reads the fields back after OK. The row number in
 * getEventKinds ties the parts together: it is the item id in the kind list and selects the status
 * byte, the visible fields and the name shown beside them. The dialog result is 1 for OK and 0 for
 * Cancel.
 */
#include "midicontrol/ManualMidiLearnItem.h"

#include "midicontrol/MIDIControlListenerCallback.h"
#include "midicontrol/MidiControlHost.h"

#include "base/MidiEventIdentity.h"
#include "ui/KVModalDialogWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/MidiValueFields.h"

namespace
{
// These are row numbers in getEventKinds and must move with its rows; updateInfoLabel likewise
// counts on the note kinds being rows 1 to 3.
constexpr int noteOnKind = 1;
constexpr int controlChangeKind = 4;

juce::String noteName (int value)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Note 60 gives C3, 0 gives C-2 and 127 gives G8. The value must not be negative, or the
    // remainder would index before the table.
    return juce::String (names[value % 12]) + juce::String (value / 12 - 2);
}

void setUpValueLabel (KVTouchKeypad::IntLabelWithDialpad& label, int minimum, int maximum)
{
    label.setRange (minimum, maximum, "-1234567890.:");
    label.setTooltip ("Allowed values\n" + juce::String (minimum) + ".." + juce::String (maximum));
    label.setEditable (false, false, false);
}
} // namespace

const juce::Array<ManualMidiLearnItem::EventKind>& ManualMidiLearnItem::getEventKinds()
{
    // The editor shows at most the first data field; only its caption is given.
    static const juce::Array<EventKind> kinds = []
    {
        // The second caption is empty in each row. composeMessage still reads the second field for
        // three-byte kinds other than note on.
        const EventKind rows[] {
        { {}, 0, 0x00, {}, {}, false },
        { "Note On", 3, 0x90, "Note", {}, true },
        { "Note Off", 3, 0x80, "Note", {}, true },
        { "Polytouch", 3, 0xa0, "Note", {}, true },
        { "Control change", 3, 0xb0, "CC #", {}, true },
        { "Program change", 2, 0xc0, "Program #", {}, true },
        { "Aftertouch", 2, 0xd0, {}, {}, true },
        { "Pitch Wheel", 3, 0xe0, {}, {}, true },
        };
        return juce::Array<EventKind> (rows, (int) std::size (rows));
    }();
    return kinds;
}

ManualMidiLearnItem::ManualMidiLearnItem (MidiControlHost& host)
{
    const juce::Font plain (juce::Font (15.0f, juce::Font::plain));

    for (auto* label : { &deviceTitle, &kindTitle, &label1, &label2, &label3 })
    {
        label->setFont (plain);
        label->setEditable (false, false, false);
        label->setJustificationType (juce::Justification::centred);
    }
    deviceTitle.setJustificationType (juce::Justification::centredLeft);
    kindTitle.setJustificationType (juce::Justification::centredLeft);

    labelInfo.setFont (juce::Font (12.0f, juce::Font::plain));
    labelInfo.setJustificationType (juce::Justification::centredLeft);

    for (auto* box : { &comboMidiOutSelector, &comboMidiEventKind })
    {
        box->setEditableText (false);
        box->setJustificationType (juce::Justification::centredLeft);
        box->setTextWhenNothingSelected ({});
        box->setTextWhenNoChoicesAvailable ("(no choices)");
        box->addListener (this);
    }
    comboMidiOutSelector.setTooltip ("Select a MIDI target");
    comboMidiEventKind.setTooltip ("Select a MIDI event");

    setUpValueLabel (slider1, 0, 127);
    setUpValueLabel (slider2, 0, 127);
    setUpValueLabel (slider3, 1, 16);

    btnOK.setName ("btnOK");
    btnCancel.setName ("btnCancel");
    btnOK.addListener (this);
    btnCancel.addListener (this);

    for (juce::Component* c : std::initializer_list<juce::Component*> { &deviceTitle, &comboMidiOutSelector, &kindTitle, &comboMidiEventKind,
                                                                        &label1, &slider1, &label2, &slider2, &label3, &slider3,
                                                                        &labelInfo, &btnOK, &btnCancel })
        addAndMakeVisible (c);

    setSize (610, 100);

    for (juce::Component* c : std::initializer_list<juce::Component*> { &label1, &slider1, &label2, &slider2, &slider3, &label3 })
        c->setVisible (false);

    comboMidiOutSelector.clear (juce::dontSendNotification);
    comboMidiOutSelector.addItemList (host.getMidiInputNames(), 1);
    if (comboMidiOutSelector.getNumItems() > 1)
        comboMidiOutSelector.setSelectedItemIndex (1, juce::sendNotificationAsync);

    comboMidiEventKind.clear (juce::dontSendNotification);
    auto& kinds = getEventKinds();
    // Row 0 is left out because a combo box reserves the id 0 for "nothing selected".
    for (int row = 1; row < kinds.size(); ++row)
        comboMidiEventKind.addItem (kinds.getReference (row).name, row);

    slider1.onValueEntered = [this] (juce::String, double value)
    {
        updateInfoLabel (comboMidiEventKind.getSelectedId(), (int) value);
    };
}

ManualMidiLearnItem::~ManualMidiLearnItem()
{
    comboMidiOutSelector.removeListener (this);
    comboMidiEventKind.removeListener (this);
}

void ManualMidiLearnItem::setMessage (const juce::String& deviceName, juce::MidiMessage message)
{
    // The text need not match a list entry, so the name of an input that is not in the list is
    // still shown, and composeMessage, which reads the text, returns it.
    if (deviceName.trim().isNotEmpty())
        comboMidiOutSelector.setText (deviceName, juce::sendNotificationAsync);
    else if (comboMidiOutSelector.getNumItems() > 1)
        comboMidiOutSelector.setSelectedItemIndex (1, juce::sendNotificationAsync);

    const auto* raw = message.getRawData();
    const int first = message.getRawDataSize() > 0 ? raw[0] : 0;
    int kind = 0;
    auto& kinds = getEventKinds();

    if (first >= 0x80 && first <= 0xef)
    {
        // The mask drops the channel: 93 hexadecimal becomes 90 and selects row 1. The seven rows
        // cover 80 to E0, so a match is certain here.
        for (int row = 1; row < kinds.size(); ++row)
            if (kinds.getReference (row).statusByte == (first & 0xf0))
                kind = row;
    }
    else
    {
        message = juce::MidiMessage (0xb0, 0x40, 0x00);
        kind = controlChangeKind;
    }

    // Fetched again because message may have been replaced above, which leaves the earlier pointer
    // and size out of date.
    raw = message.getRawData();
    const int size = message.getRawDataSize();
    const int status = raw[0];

    if ((status & 0xf0) == 0xb0)
        updateInfoLabel (controlChangeKind, size > 1 ? raw[1] : 0);
    else
        labelInfo.setText ({}, juce::dontSendNotification);

    // The notification is asynchronous, so comboBoxChanged runs after the fields below are set and
    // names the new first value. For note kinds that later call is what fills the info label
    // cleared above.
    comboMidiEventKind.setSelectedId (kind, juce::sendNotificationAsync);

    // The low four bits count channels from 0 and the field from 1, so B3 hexadecimal shows
    // channel 4.
    slider3.setValue ((status & 0x0f) + 1, juce::dontSendNotification);
    slider1.setValue (size > 1 ? raw[1] : 0, juce::dontSendNotification);
    if (size > 2)
        slider2.setValue (raw[2], juce::dontSendNotification);
}

bool ManualMidiLearnItem::composeMessage (juce::String& deviceName, juce::MidiMessage& message) const
{
    deviceName = comboMidiOutSelector.getText();

    const int kindId = comboMidiEventKind.getSelectedId();
    auto& kinds = getEventKinds();
    if (! juce::isPositiveAndBelow (kindId, kinds.size()) || kindId == 0)
        return false;

    auto& kind = kinds.getReference (kindId);
    const int d1 = slider1.getText().getIntValue();
    const int d2 = slider2.getText().getIntValue();
    const int ch = slider3.getText().getIntValue();
    // Control change on channel 4 gives B0 | 3 = B3 hexadecimal. This relies on the field's range
    // of 1 to 16, since a larger channel would spill into the bits of the kind.
    const int status = (kind.statusByte | (ch - 1)) & 0xff;

    // A note on gets velocity 1 instead of the second field's value, because a note on with
    // velocity 0 means note off in MIDI.
    if (kind.byteCount == 2)
        message = juce::MidiMessage (status, d1 & 0xff);
    else if (kind.byteCount == 3)
        message = juce::MidiMessage (status, d1 & 0xff, kindId == noteOnKind ? 1 : (d2 & 0xff));
    else
        return false;

    message.setTimeStamp (0.0);
    return true;
}

void ManualMidiLearnItem::updateInfoLabel (int kindId, int value)
{
    juce::String text;

    if (kindId == controlChangeKind)
    {
        // Controllers without a standard name return null and leave the label empty.
        if (value >= 0 && value <= 127)
            if (auto* name = juce::MidiMessage::getControllerName (value))
                text = name;
    }
    else if (kindId >= 1 && kindId <= 3 && value >= 0 && value <= 127)
    {
        text = noteName (value);
    }

    labelInfo.setText (text, juce::dontSendNotification);
}

void ManualMidiLearnItem::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &comboMidiEventKind)
        return;

    auto& kinds = getEventKinds();
    const int id = comboMidiEventKind.getSelectedId();
    // With nothing selected the id is 0, and the placeholder row supplies empty captions and no
    // channel.
    auto& kind = kinds.getReference (juce::isPositiveAndBelow (id, kinds.size()) ? id : 0);

    MidiValueFields::show (label1, slider1, kind.data1Label, label2, slider2, kind.data2Label,
                           label3, slider3, kind.hasChannel);

    // The number stays when the kind changes but its meaning does not: 64 reads E3 as a note and
    // becomes a controller's name under control change.
    updateInfoLabel (id, slider1.getText().getIntValue());
}

void ManualMidiLearnItem::buttonClicked (juce::Button* button)
{
    if (button == &btnOK)
    {
        juce::String device;
        // If no kind is selected, composeMessage leaves this message as it is, so the controller
        // test fails and the dialog closes with 1. runEditDialog then composes again, gets false
        // and reports a cancel.
        juce::MidiMessage scratch (0xf0, 0xf7);
        composeMessage (device, scratch);

        // Refusing returns without ending the dialog, so the performer can correct the number.
        if (scratch.isController() && (scratch.getControllerNumber() == 0 || scratch.getControllerNumber() == 32))
        {
            showWarningBox ("Message now allowed",
                            "CC0 and CC32 messages are reserved for program bank select and cannot be learned.", false);
            return;
        }

        endDialog (1);
    }
    else if (button == &btnCancel)
    {
        endDialog (0);
    }
}

void ManualMidiLearnItem::endDialog (int result)
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
}

void ManualMidiLearnItem::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x64f0ffff));
    // The line lies between the info label, which ends at 56, and the buttons, which start at 64
    // for the height of 100. Its width repeats the one set in the constructor.
    g.fillRect (0, 56, 610, 1);
}

void ManualMidiLearnItem::resized()
{
    // Only the device box stretches with the width; the other fields keep their distance from the
    // right edge. At 610 it spans 7 to 224 and the kind box starts at 234.
    const int w = getWidth(), h = getHeight();
    deviceTitle.setBounds (7, 1, 80, 18);
    comboMidiOutSelector.setBounds (7, 20, w - 393, 24);
    kindTitle.setBounds (w - 378, 1, 125, 18);
    comboMidiEventKind.setBounds (w - 376, 20, 150, 24);
    label1.setBounds (w - 232, 4, 88, 14);
    slider1.setBounds (w - 210, 20, 44, 24);
    label2.setBounds (w - 150, 4, 68, 14);
    slider2.setBounds (w - 136, 20, 40, 24);
    label3.setBounds (w - 76, 4, 72, 14);
    slider3.setBounds (w - 60, 20, 40, 24);
    labelInfo.setBounds (w - 210, 43, w - 402, 13);
    btnOK.setBounds (w - 97, h - 36, 88, 24);
    btnCancel.setBounds (w - 194, h - 36, 88, 24);
}

//==============================================================================
bool ManualMidiLearnItem::runEditDialog (MidiControlHost& host, juce::String& deviceName, juce::MidiMessage& message)
{
    auto item = std::make_unique<ManualMidiLearnItem> (host);
    item->setMessage (deviceName, message);

    int result = KVModalDialogWindow::runModally (*item, "Edit MIDI message", nullptr, 0);

    // The component outlives the modal loop, so its fields can still be read here.
    if (result == 1 && ! item->composeMessage (deviceName, message))
        result = 0;

    return result == 1;
}

bool editMidiAssignmentManually (MIDIControlListenerCallback* callback, MidiControlHost& host)
{
    if (callback == nullptr)
        return false;

    juce::String device;
    juce::MidiMessage message (0xb0, 0x07, 0x00);

    // A key of 0 means no event is assigned, whatever learnedMessage still holds. The edits go
    // into local copies, which is why a cancel leaves the callback alone.
    if (callback->midiData > 0)
    {
        message = callback->learnedMessage;
        device = callback->midiDevice;
    }

    if (! ManualMidiLearnItem::runEditDialog (host, device, message))
        return false;

    const bool momentary = callback->momentary;
    // Alias 0 detaches the target from its old alias, but resolveRigAlias can bind it to another
    // if the current rig knows the typed event. A typed note on arrives with velocity 1 and is
    // stored with 64 when its identity carries a device prefix.
    callback->assignMidiMessage (message, getMidiEventIdentity (device, message), device, 0, nullptr, nullptr, momentary);
    return true;
}
