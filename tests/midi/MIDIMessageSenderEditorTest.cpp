// The MIDI Out block's editor and its instrument dialog, driven as the performer drives
// them, on a block whose output is an injected one; screenshots of the device and the
// OSC editor and of the instrument dialog go to screenshots/.
#include "midi/InstrumentsComponent.h"
#include "midi/MIDIMessageSenderEditor.h"

#include "base/DialogService.h"
#include "ui/UIToolkitServices.h"

#include "../ui/UiTestSupport.h"
#include "MidiOutBlockFixture.h"
#include "Screenshot.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
struct MidiOutEditor : public kvtest::MidiOutBlockFixture
{
    /** What reached the output since the last call, as hex. */
    juce::StringArray sent()   { return sentSince (seen); }

    static juce::Component* child (juce::Component& parent, const juce::String& name)
    {
        for (auto* c : parent.getChildren())
            if (c->getName() == name)
                return c;
        return nullptr;
    }

    int seen = 0;
};
} // namespace

TEST_F (MidiOutEditor, TheDevicePanelWritesTheBlockAndSendsANewProgramAtOnce)
{
    block->sendPC = true;
    block->pcToSend = 4;
    block->instrumentPatchName = "Warm Pad";
    block->minNote = 36;
    block->maxNote = 96;
    ASSERT_TRUE (TargetedMidiMessage::parseList ("Synth: 0x90 0x3C 0x64; 0xB0 0x07 0x64", block->extraMessages, ",;").isEmpty());

    std::unique_ptr<juce::AudioProcessorEditor> editor (block->createEditorIfNeeded());
    auto* e = dynamic_cast<MIDIMessageSenderEditor*> (editor.get());
    ASSERT_NE (e, nullptr);
    auto& panel = e->getPanel();
    EXPECT_EQ (e->getHeight(), panel.getHeight() + MIDIMessageSenderEditor::keyboardHeight);
    EXPECT_FALSE (child (panel, "edtLabelOSCAddress")->isVisible()) << "a device block has no OSC settings";
    EXPECT_FALSE (child (panel, "sliderBankMSB")->isVisible()) << "bank fields only while bank select is on";
    EXPECT_EQ (dynamic_cast<juce::Label*> (child (panel, "sliderProgramChange"))->getText(), "5");
    EXPECT_EQ (dynamic_cast<juce::ComboBox*> (child (panel, "cbMinNote"))->getText(), "C1 (36)");
    EXPECT_EQ (dynamic_cast<juce::TextEditor*> (child (panel, "txtMIDIOut"))->getText().upToFirstOccurrenceOf (":", true, false),
               "Synth:");
    EXPECT_TRUE (kvtest::saveScreenshot (*e, "MidiOutEditor-device").existsAsFile());

    // A committed program (1-based) clears the patch name and is sent at once.
    panel.commitField ("sliderProgramChange", 1);
    EXPECT_EQ (block->pcToSend, 0);
    EXPECT_EQ (block->instrumentPatchName, "");
    panel.commitField ("sliderChannelNumber", 5);
    panel.commitField ("sliderTranspose", -12);
    EXPECT_EQ (block->channelNumber, 5);
    EXPECT_EQ (block->transpose, -12);
    EXPECT_EQ (sent(), juce::StringArray ({ "c000" }));

    // Shift-click and Alt-click on the keyboard set the split; a plain drag plays on
    // channel 1, past split and channel, straight to the output.
    auto* keys = dynamic_cast<juce::MidiKeyboardComponent*> (child (*e, "keyboard"));
    ASSERT_NE (keys, nullptr);
    e->addToDesktop (0);   // a key is found under the pointer only on screen
    e->setVisible (true);
    keys->setKeyWidth (8.0f);
    keys->setLowestVisibleKey (0);
    auto keyAt = [keys] (int note) { return keys->getRectangleForKey (note).getCentre().withY ((float) keys->getHeight() - 5.0f); };
    keys->mouseDown (uitest::mouseAt (*keys, keyAt (48), juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier));
    keys->mouseDown (uitest::mouseAt (*keys, keyAt (84), juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (block->minNote, 48);
    EXPECT_EQ (block->maxNote, 84);
    kvtest::pump (50);
    EXPECT_EQ (dynamic_cast<juce::ComboBox*> (child (panel, "cbMinNote"))->getText(), "C2 (48)") << "the posted refresh ran";
    EXPECT_TRUE (sent().isEmpty()) << "setting the split plays nothing";

    // Declining the stuck-note warning keeps "Reset on deactivation" on.
    {
        DialogService::ScopedHandler declined (DialogService::dismissed);
        panel.setResetOnSwitch (false);
        EXPECT_TRUE (block->resetOnSwitch);
        EXPECT_TRUE (dynamic_cast<juce::Button*> (child (panel, "cbResetOnSwitch"))->getToggleState());
    }

    // "Send Now" after the rackspace was deactivated sends nothing.
    block->resetBlockState (false);
    sent();
    panel.commitField ("sliderBankMSB", 3);
    dynamic_cast<juce::Button*> (child (panel, "btnSendNow"))->triggerClick();
    kvtest::pump (50);
    EXPECT_EQ (sent(), juce::StringArray ({ "c400" })) << "the program goes, the extra messages do not";
}

TEST_F (MidiOutEditor, TheOSCPanelShowsItsTargetAndFollowsTheFields)
{
    MIDIMessageSender osc ("OSC");
    osc.setOSCTargetName ("Stage Lights");
    UIToolkitServices::get().oscTargetExists = [] (const juce::String& name) { return name == "Video"; };
    UIToolkitServices::get().getOscTargetNames = [] { return juce::StringArray ({ "Video" }); };
    MIDIMessageSender::setOSCTargetLookup ([] (const juce::String& name, juce::String& ip, int& port)
    {
        if (name.trim() != "Video")
            return false;
        ip = "10.0.0.7";
        port = 8000;
        return true;
    });

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (osc.createEditorIfNeeded());
        auto& panel = dynamic_cast<MIDIMessageSenderEditor&> (*editor).getPanel();
        auto* targetLabel = dynamic_cast<juce::Label*> (child (panel, "labelOSCTargetName"));
        ASSERT_NE (targetLabel, nullptr);
        EXPECT_TRUE (child (panel, "edtLabelOSCAddress")->isVisible());
        EXPECT_EQ (targetLabel->findColour (juce::Label::textColourId), juce::Colour (0xffff0000)) << "an unknown target is red";
        EXPECT_EQ (targetLabel->getTooltip(), "This target is not defined");
        EXPECT_TRUE (kvtest::saveScreenshot (*editor, "MidiOutEditor-osc").existsAsFile());

        // Typing an IP address drops the target; choosing a defined one fills all three.
        panel.commitText ("edtLabelOSCTargetIPAddress", "192.168.1.20");
        EXPECT_EQ (osc.oscIPAddress, "192.168.1.20");
        EXPECT_EQ (osc.oscTargetName, "");
        EXPECT_EQ (targetLabel->getTooltip(), "");
        {
            DialogService::ScopedHandler choose ([] (DialogService::Request& r) { r.fields[0].text = "Video"; return 0; });
            panel.selectOSCTarget();
        }
        EXPECT_EQ (osc.oscIPAddress, "10.0.0.7");
        EXPECT_EQ (osc.oscPort, 8000);
        EXPECT_EQ (osc.oscTargetName, "Video");
        EXPECT_EQ (targetLabel->getTooltip(), "Current OSC target name");

        // An address that is not valid is refused with its box; a valid one is taken.
        {
            DialogService::ScopedHandler box (0);
            panel.commitText ("edtLabelOSCAddress", "no/slash");
        }
        EXPECT_EQ (osc.getOSCAddress(), "/MidiOut/Midi");
        panel.commitText ("edtLabelOSCAddress", " /Keys/Upper ");
        EXPECT_EQ (osc.getOSCAddress(), "/Keys/Upper");

        // A refresh posted for a block that is gone by the time it runs does nothing.
        auto doomed = std::make_unique<MIDIMessageSender> ("OSC");
        std::unique_ptr<juce::AudioProcessorEditor> doomedEditor (doomed->createEditorIfNeeded());
        doomed->setParameter (MIDIMessageSender::channelParameter, 1.0f);
        doomedEditor.reset();
        doomed.reset();
        kvtest::pump (50);
    }

    UIToolkitServices::get().oscTargetExists = nullptr;
    UIToolkitServices::get().getOscTargetNames = nullptr;
    MIDIMessageSender::setOSCTargetLookup (nullptr);
}

TEST_F (MidiOutEditor, TheInstrumentDialogChoosesBanksByTheirIdsAndCancelRestores)
{
    // An unnamed bank first: it is not listed, and must not shift the banks after it.
    kvtest::TempFolder folder;
    const auto file = folder.get().getChildFile ("Stage Piano.ins");
    ASSERT_TRUE (file.replaceWithText ("; stage piano\n.Patch Names\n[]\n0=Nothing\n[Pianos]\n0=Grand\n1=Upright\n[Organs]\n"
                                       "4=Drawbar\n.Instrument Definitions\n[Stage Piano]\nBankSelMethod=1\nPatch[5]=Pianos\n"
                                       "BankSelMethod=3\nPatch[9]=Organs\n"));

    block->pcToSend = 7;
    block->instrumentPatchName = "Before";
    block->instrumentFileName = file.getFullPathName();
    block->sendPC = false;
    block->channelNumber = 2;

    InstrumentsComponent dialog (nullptr);
    dialog.setBlock (block.get());
    dialog.setSize (340, 480);
    dialog.rememberBlockSettings();
    auto& banks = dialog.getBankBox();
    ASSERT_EQ (banks.getNumItems(), 2);
    EXPECT_EQ (banks.getItemText (0), "Pianos");
    kvtest::pump (50);
    ASSERT_NE (dialog.getShownBank(), nullptr);
    EXPECT_EQ (dialog.getShownBank()->name, "Pianos") << "the first listed bank is shown";

    banks.setSelectedId (banks.getItemId (1), juce::sendNotificationSync);
    ASSERT_NE (dialog.getShownBank(), nullptr);
    EXPECT_EQ (dialog.getShownBank()->name, "Organs") << "the second item is the file's third bank";
    EXPECT_TRUE (kvtest::saveScreenshot (dialog, "InstrumentDefinitionsDialog").existsAsFile());

    // Send On Select: each highlighted patch goes at once; Cancel restores everything.
    dialog.getSendOnSelect().setToggleState (true, juce::dontSendNotification);
    banks.setSelectedId (banks.getItemId (0), juce::sendNotificationSync);
    dialog.highlightPatch (1);
    EXPECT_EQ (sent(), juce::StringArray ({ "b10005", "b12000", "c101" }));
    EXPECT_EQ (block->instrumentPatchName, "Upright");
    dialog.cancel();
    EXPECT_EQ (block->pcToSend, 7);
    EXPECT_FALSE (block->sendPC);
    EXPECT_FALSE (block->sendBank);
    EXPECT_EQ (block->instrumentPatchName, "Before");

    // OK takes the highlighted patch: a program-change-only bank sends no bank select.
    dialog.getSendOnSelect().setToggleState (false, juce::dontSendNotification);
    banks.setSelectedId (banks.getItemId (1), juce::sendNotificationSync);
    dialog.highlightPatch (0);
    dialog.confirm();
    EXPECT_EQ (block->pcToSend, 4);
    EXPECT_TRUE (block->sendPC);
    EXPECT_FALSE (block->sendBank);
    EXPECT_EQ (block->instrumentPatchName, "Drawbar");
    block->rackspaceAboutToActivate();
    EXPECT_EQ (sent(), juce::StringArray ({ "c104" }));

    // A remembered file that is gone: a warning, no banks.
    block->instrumentFileName = folder.get().getChildFile ("gone.ins").getFullPathName();
    InstrumentsComponent again (nullptr);
    again.setBlock (block.get());
    DialogService::ScopedHandler box (0);
    again.rememberBlockSettings();
    kvtest::pump (50);
    EXPECT_EQ (again.getBankBox().getNumItems(), 0);
    ASSERT_EQ (box.getRequests().size(), 1u);
    EXPECT_EQ (box.getRequests()[0].title, "File not found");
}
