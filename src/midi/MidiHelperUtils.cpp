/*
 * Moves a single MIDI message between a row of juce fields and a juce::MidiMessage, and fills the
 * target and event-kind choosers that go with it. The item id in the kind box is also the index
 * into MidiEventKind's table, and that entry decides which fields show, how setMessage reads a
 * message and how buildMessage puts one together. Fill the kind box before setMessage, which
 * selects by id, and run setUpFields before the first updateForEventKind, because it hides the
 * value fields again.
 */
#include "midi/MidiHelperUtils.h"

#include "base/MusicalText.h"
#include "engine/EngineContext.h"
#include "engine/MidiPortDirectory.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "midi/MIDIMessageReceiver.h"
#include "midi/MIDIMessageSender.h"
#include "midi/MidiEventKind.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "ui/MidiValueFields.h"

namespace
{
const juce::Colour sysexValid (0xff008000), sysexInvalid (0xffff0000), sysexHint (0xffffff00);
const juce::String valueCharacters ("-1234567890.:");

/** The handles of the rackspace's MIDI Out and MIDI In blocks, in the order of its
    handle table (blank handles name no block). */
void collectHandles (const RackSpace* rackspace, juce::StringArray& outBlocks, juce::StringArray& inBlocks)
{
    if (rackspace == nullptr)
        return;

    juce::HashMap<juce::String, juce::AudioProcessor*> blocks;
    rackspace->blockNames().getBlocksByHandle (blocks);

    for (juce::HashMap<juce::String, juce::AudioProcessor*>::Iterator i (blocks); i.next();)
    {
        // The sender test comes first, so a block that is both sender and receiver is listed under
        // MIDI Out only.
        if (dynamic_cast<MIDIMessageSender*> (i.getValue()) != nullptr)
            outBlocks.add (i.getKey());
        else if (dynamic_cast<MIDIMessageReceiver*> (i.getValue()) != nullptr)
            inBlocks.add (i.getKey());
    }
}

void addSection (juce::ComboBox& box, const juce::String& heading, const juce::StringArray& items, int& nextId)
{
    // An empty section adds no heading and uses no id; nextId is passed by reference so that ids
    // stay unique across the sections.
    if (items.isEmpty())
        return;
    box.addSectionHeading (heading);
    for (auto& item : items)
        box.addItem (item, nextId++);
}
} // namespace

MidiHelperUtils::Targets MidiHelperUtils::Targets::gather (const EngineContext& context)
{
    Targets targets;
    auto* services = &context;

    if (auto* devices = dynamic_cast<KVAudioDeviceManager*> (&services->getDeviceManager()))
        for (auto& name : devices->getMidiOutputDeviceNames())
            if (! services->getMidiPorts().isMidiPortDisabled (name, false))
                targets.outputs.add (name);

    if (auto* gig = services->findGig())
    {
        collectHandles (gig->getCurrentRackspace (false), targets.outBlocks, targets.inBlocks);
        collectHandles (gig->getGlobalRackspace(), targets.globalOutBlocks, targets.globalInBlocks);
    }
    return targets;
}

void MidiHelperUtils::fillMidiTargetComboBox (juce::ComboBox& box, const juce::String& onlyTarget, const EngineContext& context)
{
    fillMidiTargetComboBox (box, onlyTarget, onlyTarget.isEmpty() ? Targets::gather (context) : Targets());
}

void MidiHelperUtils::fillMidiTargetComboBox (juce::ComboBox& box, const juce::String& onlyTarget, const Targets& targets)
{
    box.clear (juce::sendNotificationAsync);

    if (onlyTarget.isNotEmpty())
    {
        box.addItem (onlyTarget, 1);
        box.setSelectedId (1, juce::sendNotificationAsync);
        box.setEnabled (false);
        return;
    }

    box.setEnabled (true);
    int nextId = 1;
    addSection (box, "Physical MIDI Out Devices", targets.outputs, nextId);
    addSection (box, "Virtual MIDI In Devices", { KVAudioDeviceManager::localPortName }, nextId);
    addSection (box, "MIDI Out Blocks with Handles", targets.outBlocks, nextId);
    addSection (box, "MIDI In Blocks with Handles", targets.inBlocks, nextId);
    addSection (box, "Global MIDI Out Blocks with Handles", targets.globalOutBlocks, nextId);
    addSection (box, "Global MIDI In Blocks with Handles", targets.globalInBlocks, nextId);

    // nextId is one past the last id used, so it is 2 when only the local port is listed, and the
    // box then stays without a selection. Headings do not count as items: with one output nextId
    // ends at 3, and index 1 is the local port.
    if (nextId > 2)
        box.setSelectedItemIndex (1, juce::sendNotificationAsync);
}

void MidiHelperUtils::fillMidiEventKindComboBox (juce::ComboBox& box)
{
    box.clear (juce::sendNotificationAsync);
    auto& table = MidiEventKind::getTable();
    // Starts at 1 because a juce::ComboBox reserves id 0 for no selection; entry 0 of the table is
    // therefore not offered.
    for (int id = 1; id < table.size(); ++id)
        box.addItem (table.getReference (id).name, id);
}

void MidiHelperUtils::fillCombos (juce::ComboBox& targetBox, juce::ComboBox& kindBox, const juce::String& target,
                                  const EngineContext* context)
{
    // With neither a context nor a target the box still lists the local port, unselected.
    if (context != nullptr)
        fillMidiTargetComboBox (targetBox, target, *context);
    else
        fillMidiTargetComboBox (targetBox, target, Targets());
    fillMidiEventKindComboBox (kindBox);
}

juce::String MidiHelperUtils::noteNameForValue (int value)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    if (! juce::isPositiveAndBelow (value, 128))
        return {};
    // Integer division gives the octave, shifted so that 60 lands in octave 3: 127 is names[7]
    // with 10 - 2, so "G8", and 0 is "C-2".
    return juce::String (names[value % 12]) + juce::String (value / 12 - 2);
}

//==============================================================================
MidiHelperUtils::Layout::Layout (juce::Label& info, juce::Label& l1, juce::Label& l2, juce::Label& l3,
                                 KVTouchKeypad::IntLabelWithDialpad& s1, KVTouchKeypad::IntLabelWithDialpad& s2,
                                 KVTouchKeypad::IntLabelWithDialpad& s3, juce::Label& sysexStart, juce::Label& sysexEnd,
                                 juce::TextEditor& sysex, juce::ComboBox& targetBox, juce::ComboBox& kindBox)
    : labelInfo (info), label1 (l1), label2 (l2), label3 (l3), slider1 (s1), slider2 (s2), slider3 (s3),
      labelSysexStart (sysexStart), labelSysexEnd (sysexEnd), teSysex (sysex), comboMidiOutSelector (targetBox),
      comboMidiEventKind (kindBox)
{
}

void MidiHelperUtils::Layout::setUpFields()
{
    for (juce::Component* c : { (juce::Component*) &label1, (juce::Component*) &slider1, (juce::Component*) &label2,
                                (juce::Component*) &slider2, (juce::Component*) &slider3, (juce::Component*) &label3,
                                (juce::Component*) &labelSysexStart, (juce::Component*) &labelSysexEnd,
                                (juce::Component*) &teSysex })
        c->setVisible (false);

    teSysex.setTextToShowWhenEmpty ("Enter sysex excluding F0/F7", sysexHint);
    teSysex.setInputRestrictions (0, "0123456789abcdefABCDEFx ");
    // This handler and slider1's capture this, so the Layout must stay alive and at the same
    // address while the fields can still call them.
    teSysex.onTextChange = [this]
    {
        teSysex.setColour (juce::TextEditor::backgroundColourId, isSysexTextValid() ? sysexValid : sysexInvalid);
        teSysex.repaint();
    };

    slider1.setRange (0, 127, valueCharacters);
    slider2.setRange (0, 127, valueCharacters);
    slider3.setRange (1, 16, valueCharacters);
    slider1.onTextChange = [this] { updateInfoText (slider1.getText().getIntValue()); };
}

int MidiHelperUtils::Layout::selectedKind() const
{
    // Nothing selected, or an id past the table, becomes 0, for which showInfoFor shows an empty
    // text.
    const int id = comboMidiEventKind.getSelectedId();
    return juce::isPositiveAndBelow (id, MidiEventKind::getTable().size()) ? id : 0;
}

void MidiHelperUtils::Layout::updateForEventKind()
{
    auto& kind = MidiEventKind::forId (selectedKind());

    MidiValueFields::show (label1, slider1, kind.firstValueLabel, label2, slider2, kind.secondValueLabel,
                           label3, slider3, kind.hasChannel);

    // A numBytes of -1 marks SysEx, whose length varies; for the other kinds buildMessage takes it
    // as the whole length, status byte included.
    const bool sysex = kind.numBytes == -1;
    labelSysexStart.setVisible (sysex);
    labelSysexEnd.setVisible (sysex);
    teSysex.setVisible (sysex);
}

void MidiHelperUtils::Layout::showInfoFor (int value)
{
    switch (selectedKind())
    {
        // These ids are positions in MidiEventKind's table, so a change of its order has to be
        // followed here; the first value of these kinds is shown as a note.
        case 1: case 2: case 7:
            labelInfo.setText (noteNameForValue (value), juce::dontSendNotification);
            break;
        case 3:
            labelInfo.setText (juce::isPositiveAndBelow (value, 128) ? juce::String (juce::MidiMessage::getControllerName (value))
                                                                     : juce::String(),
                               juce::dontSendNotification);
            break;
        default:
            labelInfo.setText ({}, juce::dontSendNotification);
            break;
    }
}

void MidiHelperUtils::Layout::updateInfoText (int value)
{
    showInfoFor (value);
    // The reset sits here and not in showInfoFor, so that setMessage can refresh the text and keep
    // the release velocity it has just loaded.
    if (selectedKind() == 2)
        slider2.setValue (0, juce::dontSendNotification);
}

void MidiHelperUtils::Layout::setMessage (const juce::String& target, const juce::MidiMessage& message)
{
    comboMidiOutSelector.setText (target, juce::sendNotificationAsync);

    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();
    const int id = size > 0 ? MidiEventKind::idForStatus (data[0]) : 0;
    if (id == 0)
        return;

    // The kind is shown at once, without the change handler: that handler treats the
    // first value as typed anew and would reset a "Note Off"'s release velocity.
    comboMidiEventKind.setSelectedId (id, juce::dontSendNotification);
    updateForEventKind();

    auto& kind = MidiEventKind::forId (id);
    // The low four bits hold the channel counted from 0: status 0x93 gives 3 + 1 = 4. In a system
    // status they are no channel, which is why hasChannel is asked before this is used.
    const int channel = (data[0] & 0x0f) + 1;

    if (kind.numBytes == -1)
    {
        juce::StringArray bytes;
        // Leaves out the first and the last byte, which the labels around the field stand for: F0
        // 7E 09 F7 becomes "7E 09".
        for (int i = 1; i < size - 1; ++i)
            bytes.add (juce::String::toHexString ((int) data[i]).paddedLeft ('0', 2).toUpperCase());
        // Notifies, unlike the value fields, so that the onTextChange handler colours the loaded
        // text.
        teSysex.setText (bytes.joinIntoString (" "), juce::sendNotification);
    }
    else if (kind.numBytes >= 2)
    {
        // Silent, since slider1's handler would run updateInfoText and zero slider2 for kind 2; a
        // data byte the message lacks shows as 0.
        slider1.setValue (size > 1 ? data[1] : 0, juce::dontSendNotification);
        if (kind.numBytes == 3)
            slider2.setValue (size > 2 ? data[2] : 0, juce::dontSendNotification);
        if (kind.hasChannel)
            slider3.setValue (channel, juce::dontSendNotification);
    }

    // -1 stands for no first value and clears the text, as it lies outside 0 .. 127.
    showInfoFor (kind.numBytes >= 2 && size > 1 ? data[1] : -1);
}

bool MidiHelperUtils::Layout::isSysexTextValid() const
{
    auto text = "F0" + teSysex.getText() + "F7";
    return validateSysexText (text);
}

bool MidiHelperUtils::Layout::buildMessage (juce::String& target, juce::MidiMessage& message) const
{
    // Set before any check, so the caller gets the target even on false; message is written only
    // on success.
    target = comboMidiOutSelector.getText();

    const int id = comboMidiEventKind.getSelectedId();
    if (id <= 0 || id >= MidiEventKind::getTable().size())
        return false;

    auto& kind = MidiEventKind::forId (id);
    const int first = slider1.getText().getIntValue();
    const int second = slider2.getText().getIntValue();
    const int channel = slider3.getText().getIntValue();
    const bool system = kind.status >= 0xF0;
    // Channel messages carry the channel from 0 in the low four bits: status 0x90 with channel 4
    // gives 0x90 | 3 = 0x93. A system status uses those bits itself, so nothing is merged in. The
    // channel has to be 1 .. 16, or bits above the low four would change too.
    const auto status = (juce::uint8) (system ? kind.status : (kind.status | (channel - 1)));

    switch (kind.numBytes)
    {
        case 1:
        {
            message = juce::MidiMessage (&status, 1, 0.0);
            return true;
        }
        case 2:
        {
            const juce::uint8 bytes[] { status, (juce::uint8) first };
            message = juce::MidiMessage (bytes, 2, 0.0);
            return true;
        }
        case 3:
        {
            const juce::uint8 bytes[] { status, (juce::uint8) first, (juce::uint8) second };
            message = juce::MidiMessage (bytes, 3, 0.0);
            return true;
        }
        case -1:
        {
            auto text = "F0" + teSysex.getText() + "F7";
            // Checked again here because the field only turns red on invalid text and still keeps
            // it.
            if (! validateSysexText (text))
                return false;
            message = createSysexFromText (text);
            message.setTimeStamp (0.0);
            return true;
        }
        default:
            return false;
    }
}
