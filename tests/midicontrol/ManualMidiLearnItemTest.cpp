// The "Edit MIDI message" dialog: what it shows for each learned message, what it
// composes, the refusal of bank selects, and the assignment it makes (or leaves) on
// a learnable target, run modally on the (Xvfb) screen.
#include "midicontrol/ManualMidiLearnItem.h"
#include "midicontrol/MIDIControlListenerCallback.h"
#include "midicontrol/MidiControlHost.h"

#include "base/DialogService.h"
#include "base/MidiEventIdentity.h"

#include "Screenshot.h"
#include "../ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Exercises the editor both as a bare component and as the modal window that
// editMidiAssignmentManually opens. A bare item is filled with setMessage, read through its
// widgets and turned back into bytes with composeMessage. The modal call blocks until the dialog
// is dismissed, so whenEditorShows has to be called first: it leaves an action that runs inside
// the modal loop, types values and clicks a button. Afterwards the test reads the result from the
// Target, which keeps its assignment from one editing session to the next.
struct Inputs : MidiControlHost
{
    // Left open to change so that a test can shrink the list. The order matters: a message without
    // a device ends up showing "Pads", the second of the three.
    juce::StringArray inputs { "Keys", "Pads", "Drums" };
    juce::StringArray getMidiInputNames() override   { return inputs; }
};

// Supplies just the two overrides needed to create a callback. What the tests look at is the
// assignment record inherited from the base, so an incoming value is ignored.
struct Target : MIDIControlListenerCallback
{
    Target() : MIDIControlListenerCallback (nullptr) {}   // a callback used on its own
    void handleMidiControlValue (float) override {}
    juce::String getControlName() const override   { return "Target"; }
};

// Gives the raw bytes as ints, to compare with lists of plain literals. The time stamp takes no
// part in the comparison.
std::vector<int> bytesOf (const juce::MidiMessage& m)
{
    return std::vector<int> (m.getRawData(), m.getRawData() + m.getRawDataSize());
}

// The length of the list is the length of the message, so { 0xc0, 0x05 } gives a two-byte program
// change. The message copies the bytes, so the local vector may go away on return.
juce::MidiMessage bytes (std::initializer_list<int> list)
{
    std::vector<juce::uint8> b;
    for (auto v : list)
        b.push_back ((juce::uint8) v);
    return juce::MidiMessage (b.data(), (int) b.size(), 0.0);
}

/** Runs the action on the dialog's content once the modal window shows. */
void whenEditorShows (std::function<void (ManualMidiLearnItem&, juce::DialogWindow&)> action, const juce::String& screenshot = {})
{
    // Captured by value, because this function has returned by the time the dialog shows and the
    // lambda runs. Returning false says that the modal component was not the editor and that the
    // action has not run.
    uitest::whenModalShows ([action, screenshot] (juce::Component& modal) {
        auto* window = dynamic_cast<juce::DialogWindow*> (&modal);
        auto* item = window != nullptr ? dynamic_cast<ManualMidiLearnItem*> (window->getContentComponent()) : nullptr;
        if (item == nullptr)
            return false;

        // The prefilled selections notify asynchronously, so the fields settle here before the
        // picture is taken and the action reads them.
        kvtest::pump (60);
        if (screenshot.isNotEmpty())
            kvtest::saveScreenshot (*window, screenshot);
        action (*item, *window);
        return true;
    });
}

/** The performer types a value on a field's keypad. */
void type (KVTouchKeypad::IntLabelWithDialpad& field, int value)
{
    field.applyKeypadEntry (juce::String (value), true);
}
} // namespace

TEST (ManualMidiLearnItem, TheKindListHoldsTheSevenChannelKindsInTheEditorsOrder)
{
    MidiControlHost none;
    ManualMidiLearnItem item (none);
    juce::StringArray names;
    for (int i = 0; i < item.comboMidiEventKind.getNumItems(); ++i)
        names.add (juce::String (item.comboMidiEventKind.getItemId (i)) + " " + item.comboMidiEventKind.getItemText (i));

    // The ids count from 1, since a JUCE combo box keeps 0 for "nothing selected". The other tests
    // choose kinds by these numbers, so a changed order would make them pick the wrong kind.
    EXPECT_EQ (names.joinIntoString ("|"), "1 Note On|2 Note Off|3 Polytouch|4 Control change|5 Program change|6 Aftertouch|7 Pitch Wheel");
    EXPECT_EQ (item.getWidth(), 610);
    EXPECT_EQ (item.getHeight(), 100);
}

TEST (ManualMidiLearnItem, PrefillShowsTheKindItsFieldsAndTheInfo)
{
    Inputs host;

    struct Case
    {
        const char* what;
        juce::String device;
        juce::MidiMessage message;
        int kind;
        // Tells whether the field is visible, not whether it is filled: its text is compared for
        // hidden fields too.
        bool data1Shown;
        juce::String data1, channel, info, deviceShown;
    };
    // The low half of the status byte is the channel less one, and the next byte fills the first
    // field. So 0x99 0x3c reads as channel 10, note 60, and 0xe1 0x10 as channel 2 with 16 in a
    // field that stays hidden. The 0xf3 row has no channel, and both its bytes give way to
    // controller 64 on channel 1.
    const Case cases[] = {
        { "the default controller", {}, bytes ({ 0xb0, 0x07, 0x00 }), 4, true, "7", "1", "Volume (coarse)", "Pads" },
        { "pitch wheel: the channel only", "Keys", bytes ({ 0xe1, 0x10, 0x40 }), 7, false, "16", "2", "", "Keys" },
        { "a system message becomes the hold pedal", "Keys", bytes ({ 0xf3, 0x05 }), 4, true, "64", "1", "Hold Pedal (on/off)", "Keys" },
        { "a device that is gone stays", "Gone Device", bytes ({ 0xc0, 0x05 }), 5, true, "5", "1", "", "Gone Device" },
        { "a note shows its name", "Drums", bytes ({ 0x99, 0x3c, 0x40 }), 1, true, "60", "10", "C3", "Drums" },
        { "aftertouch: the channel only", "Keys", bytes ({ 0xd3, 0x20 }), 6, false, "32", "4", "", "Keys" },
    };

    for (auto& c : cases)
    {
        ManualMidiLearnItem item (host);
        item.setMessage (c.device, c.message);
        kvtest::pump (60);   // the selections notify asynchronously

        EXPECT_EQ (item.comboMidiEventKind.getSelectedId(), c.kind) << c.what;
        EXPECT_EQ (item.slider1.isVisible(), c.data1Shown) << c.what;
        EXPECT_FALSE (item.slider2.isVisible()) << c.what << ": the editor never shows a second data field";
        EXPECT_TRUE (item.slider3.isVisible()) << c.what;
        EXPECT_EQ (item.slider1.getText(), c.data1) << c.what;
        EXPECT_EQ (item.slider3.getText(), c.channel) << c.what;
        EXPECT_EQ (item.labelInfo.getText(), c.info) << c.what;
        EXPECT_EQ (item.comboMidiOutSelector.getText(), c.deviceShown) << c.what;
    }

    // With one input nothing is chosen for the performer.
    host.inputs = { "Keys" };
    ManualMidiLearnItem single (host);
    single.setMessage ({}, bytes ({ 0xb0, 0x07, 0x00 }));
    kvtest::pump (60);
    EXPECT_EQ (single.comboMidiOutSelector.getText(), "");
}

TEST (ManualMidiLearnItem, ComposingTakesTheKindTheFieldsAndTheChannel)
{
    Inputs host;

    struct Case { int kind; int d1; int channel; std::vector<int> expected; juce::String info; };
    // Traced for the first row: kind 1 gives status 0x90, channel 2 adds 1 to make 0x91, note 60
    // is 0x3c, and the velocity is 1. Channel 16 gives the highest low half, 0x8f. The third byte
    // is 0 for note off, polytouch and controllers, while program change and aftertouch have no
    // third byte.
    const Case cases[] = {
        { 1, 60, 2, { 0x91, 0x3c, 0x01 }, "C3" },    // note on always carries velocity 1
        { 2, 0, 16, { 0x8f, 0x00, 0x00 }, "C-2" },
        { 3, 127, 1, { 0xa0, 0x7f, 0x00 }, "G8" },
        { 4, 1, 3, { 0xb2, 0x01, 0x00 }, "Modulation Wheel (coarse)" },
        { 5, 5, 1, { 0xc0, 0x05 }, "" },
        { 6, 9, 1, { 0xd0, 0x09 }, "" },
    };

    for (auto& c : cases)
    {
        ManualMidiLearnItem item (host);
        item.setMessage ("Keys", bytes ({ 0xb0, 0x07, 0x00 }));
        kvtest::pump (60);
        // Notifies synchronously so that the editor has switched to the new kind before the values
        // are typed.
        item.comboMidiEventKind.setSelectedId (c.kind, juce::sendNotificationSync);
        // For aftertouch this field is out of sight, yet its value is still what gets composed: 9
        // becomes 0xd0 0x09.
        type (item.slider1, c.d1);
        type (item.slider3, c.channel);
        EXPECT_EQ (item.labelInfo.getText(), c.info) << c.kind;

        juce::String device;
        // A starting value that matches none of the expected results, so a call that left the
        // message untouched would be noticed.
        juce::MidiMessage m (0xf0, 0xf7);
        ASSERT_TRUE (item.composeMessage (device, m)) << c.kind;
        EXPECT_EQ (bytesOf (m), c.expected) << c.kind;
        EXPECT_EQ (device, "Keys");
    }

    // Pitch wheel keeps the learned data bytes; nothing is composed without a kind.
    ManualMidiLearnItem item (host);
    // The last byte, 0x34, has no field on screen, so it can come back only from the message that
    // was set.
    item.setMessage ("Keys", bytes ({ 0xe4, 0x12, 0x34 }));
    kvtest::pump (60);
    juce::String device;
    juce::MidiMessage m (0xf0, 0xf7);
    ASSERT_TRUE (item.composeMessage (device, m));
    EXPECT_EQ (bytesOf (m), (std::vector<int> { 0xe4, 0x12, 0x34 }));

    // Id 0 clears the selection. composeMessage then returns false and must leave the caller's
    // message as it was.
    item.comboMidiEventKind.setSelectedId (0, juce::sendNotificationSync);
    juce::MidiMessage kept (0xf0, 0xf7);
    EXPECT_FALSE (item.composeMessage (device, kept));
    EXPECT_EQ (bytesOf (kept), (std::vector<int> { 0xf0, 0xf7 }));
}

TEST (ManualMidiLearnItem, ConfirmingAssignsTheTypedMessageToTheTarget)
{
    Inputs host;
    uitest::SystemLook look;
    Target target;
    target.momentary = true;

    whenEditorShows ([] (ManualMidiLearnItem& item, juce::DialogWindow&) {
        // The target has no assignment yet, so the dialog opens on the default controller with
        // "Pads" preselected. Nothing below touches the device, which is why "Pads" is what gets
        // assigned.
        EXPECT_EQ (item.comboMidiEventKind.getText(), "Control change");
        item.comboMidiEventKind.setSelectedId (1, juce::sendNotificationSync);
        type (item.slider1, 60);
        type (item.slider3, 2);
        kvtest::pump (30);
        kvtest::saveScreenshot (*item.getTopLevelComponent(), "MessageEditor_NoteOn");
        // triggerClick only posts the click, so this action finishes before the button is handled
        // and the dialog closes.
        item.btnOK.triggerClick();
    }, "MessageEditor_Default");

    ASSERT_TRUE (editMidiAssignmentManually (&target, host));
    EXPECT_EQ (target.midiDevice, "Pads");
    // The identity is built with velocity 1 because that is what the editor composes for a note
    // on.
    EXPECT_EQ (target.midiSource, getMidiEventIdentity ("Pads", juce::MidiMessage::noteOn (2, 60, (juce::uint8) 1)));
    // The low byte is a status and the byte above it the first data byte: 0x81 is note off on
    // channel 2, and 0x3c is 60. The key of a note on carries the note-off status.
    EXPECT_EQ (target.midiData, 0x3c81) << "the key of note 60 on channel 2";
    EXPECT_TRUE (target.momentary) << "the momentary flag stays";
    EXPECT_EQ (target.rigId, 0u);

    // Editing again starts from the assignment.
    whenEditorShows ([] (ManualMidiLearnItem& item, juce::DialogWindow&) {
        EXPECT_EQ (item.comboMidiEventKind.getSelectedId(), 1);
        EXPECT_EQ (item.slider1.getText(), "60");
        EXPECT_EQ (item.slider3.getText(), "2");
        item.comboMidiEventKind.setSelectedId (5, juce::sendNotificationSync);
        type (item.slider1, 5);
        type (item.slider3, 1);
        kvtest::pump (30);
        kvtest::saveScreenshot (*item.getTopLevelComponent(), "MessageEditor_ProgramChange");
        item.btnOK.triggerClick();
    });
    ASSERT_TRUE (editMidiAssignmentManually (&target, host));
    EXPECT_EQ (bytesOf (target.learnedMessage), (std::vector<int> { 0xc0, 0x05 }));
}

// The editor as it shows each kind of message (its fields and captions follow the kind);
// Cancel afterwards leaves the target as it was.
TEST (ManualMidiLearnItem, EveryKindOnScreen)
{
    Inputs host;
    uitest::SystemLook look;
    Target target;

    whenEditorShows ([] (ManualMidiLearnItem& item, juce::DialogWindow&) {
        auto& kinds = ManualMidiLearnItem::getEventKinds();
        // The row serves both as index into the kinds and as combo box id. It starts at 1 because
        // id 0 would clear the selection.
        for (int row = 1; row < kinds.size(); ++row)
        {
            item.comboMidiEventKind.setSelectedId (row, juce::sendNotificationSync);
            kvtest::pump (30);
            kvtest::saveScreenshot (*item.getTopLevelComponent(),
                                    "MessageEditor_Kind_" + kinds.getReference (row).name.removeCharacters (" "));
        }
        item.btnCancel.triggerClick();
    });

    EXPECT_FALSE (editMidiAssignmentManually (&target, host));
    EXPECT_TRUE (target.midiSource.isEmpty());
}

TEST (ManualMidiLearnItem, BankSelectControllersAreRefusedAndTheDialogStays)
{
    Inputs host;
    uitest::SystemLook look;
    Target target;

    std::vector<juce::String> warnings;
    // Takes the warnings in place of real boxes and answers each with 0. It has to stay in scope
    // for the whole modal call below.
    DialogService::ScopedHandler boxes ([&] (DialogService::Request& r) {
        warnings.push_back (r.title + ": " + r.message);
        return 0;
    });

    whenEditorShows ([&] (ManualMidiLearnItem& item, juce::DialogWindow& window) {
        for (int controller : { 0, 32 })
        {
            type (item.slider1, controller);
            item.btnOK.triggerClick();
            // The click arrives through the message loop, so the refusal has happened only after
            // this pump.
            kvtest::pump (80);
            EXPECT_TRUE (window.isCurrentlyModal()) << controller << ": the dialog stays open";
            EXPECT_EQ (item.slider1.getText(), juce::String (controller)) << "the fields are kept";
        }
        kvtest::saveScreenshot (window, "MessageEditor_RefusedController");

        // Controller 1 is accepted, which closes the dialog and lets the modal call return true.
        type (item.slider1, 1);
        item.btnOK.triggerClick();
    });

    ASSERT_TRUE (editMidiAssignmentManually (&target, host));
    ASSERT_EQ (warnings.size(), 2u);
    EXPECT_EQ (warnings[0], "Message now allowed: CC0 and CC32 messages are reserved for program bank select and cannot be learned.");
    EXPECT_EQ (bytesOf (target.learnedMessage), (std::vector<int> { 0xb0, 0x01, 0x00 }));
}

TEST (ManualMidiLearnItem, CancelEscapeAndCloseLeaveTheTargetAlone)
{
    Inputs host;
    Target target;
    const auto learned = juce::MidiMessage::controllerEvent (3, 20, 0);
    // Null tables: the assignment is recorded in the target alone.
    target.assignMidiMessage (learned, getMidiEventIdentity ("Keys", learned), "Keys", 0, nullptr, nullptr, false);

    // Each way out first types 90 over controller 20, so a value stored by mistake would show up
    // in the comparison.
    const std::function<void (ManualMidiLearnItem&, juce::DialogWindow&)> ways[] = {
        [] (ManualMidiLearnItem& item, juce::DialogWindow&) { type (item.slider1, 90); item.btnCancel.triggerClick(); },
        [] (ManualMidiLearnItem& item, juce::DialogWindow& window) { type (item.slider1, 90); window.escapeKeyPressed(); },
        [] (ManualMidiLearnItem& item, juce::DialogWindow& window) { type (item.slider1, 90); window.closeButtonPressed(); },
    };

    // One target goes through all three, so the assignment has to survive each in turn.
    for (auto& way : ways)
    {
        whenEditorShows (way);
        EXPECT_FALSE (editMidiAssignmentManually (&target, host));
        EXPECT_EQ (target.midiSource, getMidiEventIdentity ("Keys", learned));
        EXPECT_EQ (bytesOf (target.learnedMessage), bytesOf (learned));
    }
}
