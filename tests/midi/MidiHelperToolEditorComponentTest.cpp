// The MIDI helper tool as a MIDI Out block's editor opens it with "Edit...": rows made
// from the block's extra messages, rows added, moved, duplicated and removed, what
// closing saves, and an invalid SysEx row that keeps the tool open. Screenshots of the
// tool and of the target chooser go to screenshots/.
#include "midi/MIDIMessageSenderEditor.h"
#include "midi/MidiHelperToolEditorComponent.h"
#include "midi/MidiHelperToolItem.h"

#include "base/DialogService.h"
#include "engine/RackSpace.h"

#include "../engine/EngineTestEnvironment.h"
#include "../ui/UiTestSupport.h"
#include "MessagePump.h"
#include "MidiOutBlockFixture.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

namespace
{
// The helpers look the window and its content up afresh on each call and keep no pointer, so a
// test can ask again after a close and get null instead of a deleted window.
struct MidiHelperTool : public kvtest::MidiOutBlockFixture
{
    /** The tool's window while it is open (the topmost modal component), else null. */
    static juce::DialogWindow* toolWindow()
    {
        auto* manager = juce::ModalComponentManager::getInstance();
        // Index 0 is the front modal component, so the first match is the topmost one. The name
        // check passes over other modal dialogs that may lie above the tool.
        for (int i = 0; i < manager->getNumModalComponents(); ++i)
            if (auto* w = dynamic_cast<juce::DialogWindow*> (manager->getModalComponent (i)))
                if (w->getName() == "MIDI Helper Tool")
                    return w;
        return nullptr;
    }

    // Null while no tool window is open or its content is of another type, which lets pumpUntil
    // poll it. Callers dereference the result after such a wait has succeeded.
    static MidiHelperToolEditorComponent* tool()
    {
        auto* w = toolWindow();
        return w != nullptr ? dynamic_cast<MidiHelperToolEditorComponent*> (w->getContentComponent()) : nullptr;
    }

    /** The row's fields, found by name. */
    template <typename Type>
    static Type& field (MidiHelperToolItem& row, const juce::String& name)
    {
        auto* c = uitest::find<Type> (row, name);
        EXPECT_NE (c, nullptr) << name;
        return *c;
    }

    // kindId is the combo box's item id, not its index. The synchronous notification runs the
    // box's listeners before this returns, so a caller can check the row's fields on the next line
    // without pumping.
    static void choose (MidiHelperToolItem& row, int kindId)
    {
        field<juce::ComboBox> (row, "comboMidiEventKind").setSelectedId (kindId, juce::sendNotificationSync);
    }

    /** A click, as the button delivers it (on the next message-loop turn). */
    static void click (juce::Button* b)
    {
        // ASSERT_NE returns from this helper alone: a null button is recorded as a failure, but
        // the calling test goes on.
        ASSERT_NE (b, nullptr);
        b->triggerClick();
        kvtest::pump (20);
    }

    // Flattens a list to "target: hex" strings in list order, so one comparison covers targets,
    // bytes and row order. Program change 9 on channel 2 to "MIDI Out" becomes "MIDI Out: c109".
    static juce::StringArray lines (const juce::Array<TargetedMidiMessage>& list)
    {
        juce::StringArray out;
        for (auto& m : list)
            out.add (m.target + ": " + kvtest::hexOf (m.message));
        return out;
    }
};
} // namespace

TEST_F (MidiHelperTool, EditOpensTheToolOnTheExtraMessagesAndClosingStoresTheRows)
{
    // A Note Off on channel 1 for note 60 with release 64 (0x40), then a SysEx with the two data
    // bytes 43 10. Both are read back from the rows below.
    ASSERT_TRUE (TargetedMidiMessage::parseList ("MIDI Out: 0x80 0x3C 0x40; MIDI Out: 0xF0 0x43 0x10 0xF7",
                                                 block->extraMessages, ",;").isEmpty());

    // The test owns the editor. As a local it is deleted before the fixture's destructor resets
    // the block, which an editor needs because it refers to its processor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (block->createEditorIfNeeded());
    auto& panel = dynamic_cast<MIDIMessageSenderEditor&> (*editor).getPanel();
    auto* edit = uitest::find<juce::TextButton> (panel, "btnEditMidiMessages");
    ASSERT_NE (edit, nullptr);
    ASSERT_TRUE (edit->isEnabled());
    click (edit);
    // Waits for the rows as well as the window, since getItem (0) and getItem (1) are dereferenced
    // right after.
    ASSERT_TRUE (kvtest::pumpUntil ([] { return tool() != nullptr && tool()->getListPanel().getNumItems() == 2; }));

    // This reference, and those to the rows, last as long as the tool does. After the Close click
    // below, the checks read just the block and the editor's panel.
    auto& list = tool()->getListPanel();
    auto& first = *list.getItem (0);
    auto& target = field<juce::ComboBox> (first, "comboMidiOutSelector");
    EXPECT_EQ (target.getText(), "MIDI Out");
    EXPECT_FALSE (target.isEnabled()) << "a MIDI Out block's messages go to the block itself";
    EXPECT_EQ (field<juce::ComboBox> (first, "comboMidiEventKind").getText(), "Note Off");
    EXPECT_EQ (field<juce::Label> (first, "slider2").getText(), "64") << "the release survives being shown";
    EXPECT_EQ (field<juce::Label> (first, "lblPosition").getText(), "01");
    // The row shows the data bytes without the framing F0 and F7, which come back when the rows
    // are saved.
    EXPECT_EQ (field<juce::TextEditor> (*list.getItem (1), "teSysex").getText(), "43 10");

    // A new row: Program change 9 on channel 2; an empty row is skipped when saving.
    click (uitest::findButton (*tool(), "Add New MIDI Event"));
    auto& added = *list.getItem (2);
    EXPECT_FALSE (field<juce::Label> (added, "slider1").isVisible()) << "no kind yet, no values";
    // Kind 4 is Program change: slider1 holds the program and slider3 the channel. Program 9 on
    // channel 2 gives status 0xC0 + (2 - 1) = 0xC1, hence "c109" at the end.
    choose (added, 4);
    EXPECT_TRUE (field<juce::Label> (added, "slider1").isVisible());
    field<KVTouchKeypad::IntLabelWithDialpad> (added, "slider1").setValue (9, juce::dontSendNotification);
    field<KVTouchKeypad::IntLabelWithDialpad> (added, "slider3").setValue (2, juce::dontSendNotification);
    click (uitest::findButton (*tool(), "Add New MIDI Event"));
    // Two loaded rows, the program change and an empty row at index 3.
    ASSERT_EQ (list.getNumItems(), 4);

    // Up moves the program change above the SysEx row; Duplicate copies it to the end.
    click (&field<juce::Button> (added, "btnUp"));
    // Compares addresses: moving reorders the same row objects, so `added` stays valid and its
    // buttons can be clicked again. The order is now Note Off, program change, SysEx, empty.
    EXPECT_EQ (list.getItem (1), &added);
    EXPECT_EQ (field<juce::Label> (added, "lblPosition").getText(), "02");
    click (&field<juce::Button> (added, "btnDuplicate"));
    ASSERT_EQ (list.getNumItems(), 5);
    {
        // While it lives, the handler records the requested dialogs, so the refusal can be counted
        // and its title read.
        DialogService::ScopedHandler box (0);
        // Item 3 is the empty row. With no kind it has no message to copy, so an error is shown
        // and the count stays at 5.
        click (&field<juce::Button> (*list.getItem (3), "btnDuplicate"));
        ASSERT_EQ (box.getRequests().size(), 1u);
        EXPECT_EQ (box.getRequests()[0].title, "Duplication error");
        EXPECT_EQ (list.getNumItems(), 5);
    }
    // Removing the Note Off leaves program change, SysEx, empty, program change, the order in
    // which the rows are saved below.
    click (&field<juce::Button> (*list.getItem (0), "btnRemove"));
    ASSERT_EQ (list.getNumItems(), 4);
    EXPECT_EQ (field<juce::Label> (*list.getItem (0), "lblPosition").getText(), "01") << "the rows are numbered again";
    tool()->setVisible (true);
    kvtest::pump (700);   // the moved row's flash fades
    EXPECT_TRUE (kvtest::saveScreenshot (*tool(), "MidiHelperTool-rows").existsAsFile());

    click (uitest::findButton (*tool(), "Close"));
    kvtest::pump (50);
    EXPECT_EQ (toolWindow(), nullptr);
    // Four rows give three messages because the empty one is skipped. The block's old list is
    // replaced, not added to: the removed Note Off is gone.
    EXPECT_EQ (lines (block->extraMessages), juce::StringArray ({ "MIDI Out: c109", "MIDI Out: f04310f7", "MIDI Out: c109" }));
    EXPECT_EQ (lines (panel.getEditedMessages()), lines (block->extraMessages));
    EXPECT_TRUE (uitest::find<juce::TextEditor> (panel, "txtMIDIOut")->getText().startsWith ("MIDI Out: "));
}

TEST_F (MidiHelperTool, AnInvalidSysexRowKeepsTheToolOpenWithEveryEdit)
{
    // A sender of its own instead of the fixture's block, so the rows' fixed target must follow
    // the block's name. It is declared before the editor and so outlives it.
    MIDIMessageSender osc ("OSC");
    osc.extraMessages.add ({ juce::MidiMessage::programChange (1, 3), "OSC" });
    std::unique_ptr<juce::AudioProcessorEditor> editor (osc.createEditorIfNeeded());
    auto& panel = dynamic_cast<MIDIMessageSenderEditor&> (*editor).getPanel();
    panel.editExtraMessages();
    ASSERT_TRUE (kvtest::pumpUntil ([] { return tool() != nullptr && tool()->getListPanel().getNumItems() == 1; }));
    auto& list = tool()->getListPanel();
    EXPECT_EQ (field<juce::ComboBox> (*list.getItem (0), "comboMidiOutSelector").getText(), "OSC");

    // The reference is used again after two refused closes, so a refusal must keep the row objects
    // themselves and not rebuild them.
    auto& sysex = list.addEmptyItem();
    choose (sysex, 8);
    // SysEx data bytes are limited to 7 bits, so 80 is out of range. TextEditor reports its change
    // through the message loop, hence the pump before the screenshot.
    field<juce::TextEditor> (sysex, "teSysex").setText ("80 01", juce::sendNotification);
    kvtest::pump (30);
    tool()->setVisible (true);
    EXPECT_TRUE (kvtest::saveScreenshot (*tool(), "MidiHelperTool-invalid-sysex").existsAsFile());

    {
        // One handler spans both attempts, so the request count goes from 1 after the Close button
        // to 2 after Escape.
        DialogService::ScopedHandler box (0);
        click (uitest::findButton (*tool(), "Close"));
        kvtest::pump (50);
        ASSERT_EQ (box.getRequests().size(), 1u);
        EXPECT_EQ (box.getRequests()[0].title, "Saving failed");
        EXPECT_EQ (box.getRequests()[0].message, "One of the sysex messages is invalid");
        ASSERT_NE (toolWindow(), nullptr) << "the tool stays open";
        EXPECT_EQ (list.getNumItems(), 2);

        toolWindow()->escapeKeyPressed();
        kvtest::pump (50);
        EXPECT_EQ (box.getRequests().size(), 2u) << "Escape saves too";
        ASSERT_NE (toolWindow(), nullptr);
    }
    // The valid first row is not stored on its own either: a refused save writes nothing to the
    // block.
    EXPECT_EQ (lines (osc.extraMessages), juce::StringArray ({ "OSC: c003" })) << "the block is untouched meanwhile";

    // 7F is the highest data byte allowed, so the same row now passes and is saved as f0 7f 01 f7.
    field<juce::TextEditor> (sysex, "teSysex").setText ("7F 01", juce::sendNotification);
    kvtest::pump (30);
    EXPECT_TRUE (kvtest::saveScreenshot (*tool(), "MidiHelperTool-valid-sysex").existsAsFile());
    // The title bar's button is the third way to close, after the Close button and Escape, and it
    // saves too.
    toolWindow()->closeButtonPressed();
    kvtest::pump (50);
    EXPECT_EQ (toolWindow(), nullptr);
    EXPECT_EQ (lines (osc.extraMessages), juce::StringArray ({ "OSC: c003", "OSC: f07f01f7" }));
}

TEST_F (MidiHelperTool, TheToolOutlivesTheEditorThatOpenedIt)
{
    auto editor = std::unique_ptr<juce::AudioProcessorEditor> (block->createEditorIfNeeded());
    dynamic_cast<MIDIMessageSenderEditor&> (*editor).getPanel().editExtraMessages();
    ASSERT_TRUE (kvtest::pumpUntil ([] { return tool() != nullptr; }));
    tool()->setVisible (true);
    EXPECT_EQ (tool()->getListPanel().getNumItems(), 0);
    EXPECT_TRUE (kvtest::saveScreenshot (*tool(), "MidiHelperTool-empty").existsAsFile());
    tool()->getListPanel().addEmptyItem();
    // Kind 13 is a single-byte message without value fields, so the row is complete as it stands
    // and the close below has something to store.
    choose (*tool()->getListPanel().getItem (0), 13);

    // The editor goes before its block, as an AudioProcessorEditor needs its processor. The tool
    // is then left open with neither of them.
    editor.reset();
    block.reset();
    toolWindow()->closeButtonPressed();
    kvtest::pump (50);
    EXPECT_EQ (toolWindow(), nullptr) << "closing writes to nothing that is gone";
}

TEST_F (MidiHelperTool, TheTargetChooserOfAFreeRowListsEveryTarget)
{
    // The engine's device layer is the one with the injected outputs ("Synth"), running
    // the manual device so that rackspaces switch on it.
    devices.addAudioDeviceType (std::make_unique<kvtest::ManualAudioIODeviceType> (2, 2));
    devices.setCurrentAudioDeviceType (kvtest::ManualAudioIODeviceType::typeName, false);
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = setup.inputDeviceName = kvtest::ManualAudioIODeviceType::deviceName;
    setup.sampleRate = 48000.0;
    setup.bufferSize = 64;
    setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
    setup.inputChannels.setRange (0, 2, true);
    setup.outputChannels.setRange (0, 2, true);
    ASSERT_TRUE (devices.setAudioDeviceSetup (setup, false).isEmpty());
    // Rate, block size and channel counts repeat the device setup above. Being a local, the
    // environment is destroyed before the fixture's `devices` that it uses.
    kvtest::EngineTestEnvironment env (48000.0, 64, 2, 2, &devices);
    auto& gig = *env.gig;
    auto* rack = gig.getRackspace (gig.addNewRackspace ("Stage", true));
    gig.switchToRackspace (0, -1, true, nullptr);
    const auto out = (juce::uint32) rack->addPlugin (kvtest::internalDescription ("MIDI Out"));
    const auto in = (juce::uint32) rack->addPlugin (kvtest::internalDescription ("MIDI In"));
    // The chooser lists blocks by handle, so without these names neither block would appear in it.
    ASSERT_TRUE (rack->blockNames().setNodeHandleName (out, "SynthOut"));
    ASSERT_TRUE (rack->blockNames().setNodeHandleName (in, "KeysIn"));

    // An empty target leaves the rows free to choose one, unlike the tool opened from a block. The
    // context supplies the outputs and the rackspace's blocks.
    MidiHelperToolEditorComponent free ({}, &env.context());
    auto& row = free.getListPanel().addEmptyItem();
    auto& target = field<juce::ComboBox> (row, "comboMidiOutSelector");
    EXPECT_TRUE (target.isEnabled());
    // "Synth", "Local KV Port", "SynthOut" and "KeysIn"; headings are not counted. The second item
    // is preselected, hence the local port.
    EXPECT_EQ (target.getNumItems(), 4);
    EXPECT_EQ (target.getText(), "Local KV Port");

    // On screen with the focus, as a performer sees it (a menu of a process in the
    // background closes at once).
    free.addToDesktop (0);
    free.setVisible (true);
    free.toFront (true);
    kvtest::pump (100);
    EXPECT_TRUE (kvtest::saveScreenshotOfNextWindow ([&target] { target.showPopup(); }, "MidiHelperTool-target-chooser").existsAsFile());
    // The menu belongs to `target`, so it is dismissed, and the loop pumped, before the row and
    // its tool go out of scope.
    juce::PopupMenu::dismissAllActiveMenus();
    kvtest::pump (50);
}
