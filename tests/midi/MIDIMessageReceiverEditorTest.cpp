// The MIDI In block's editor driven as a performer drives it: clicks on its boxes and
// buttons (Shift read from the modifier keys as a real click reads it), entries typed
// into its dial pads, keys clicked on its keyboard, notes played on the block's device.
// Screenshots of a new block, of remapped and blocked channels, of a learnt split and of
// the OSC patchbay section go to screenshots/.
#include "midi/MIDIMessageReceiverEditor.h"

#include "base/DialogService.h"
#include "base/OptionKeys.h"
#include "engine/RackSpace.h"
#include "ui/UIToolkitServices.h"

#include "../ui/UiTestSupport.h"
#include "MidiInBlockFixture.h"
#include "Screenshot.h"
#include "TestEngineContext.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using P = MIDIMessageReceiver::ParameterIndex;

struct MidiInEditor : public kvtest::MidiInBlockFixture
{
    MidiInEditor()
    {
        block->setOwningRackSpace (&rack);
        editor.reset (dynamic_cast<MIDIMessageReceiverEditor*> (block->createEditorIfNeeded()));
    }

    ~MidiInEditor() override
    {
        juce::ModifierKeys::currentModifiers = {};
        editor.reset();
        block->setOwningRackSpace (nullptr);
    }

    template <typename Type = juce::Component>
    Type* child (const juce::String& name)
    {
        return uitest::find<Type> (*editor, name);
    }

    juce::Button& button (const juce::String& name)
    {
        auto* b = child<juce::Button> (name);
        EXPECT_NE (b, nullptr) << name;
        return *b;
    }

    KVTouchKeypad::IntLabelWithDialpad& dialPad (const juce::String& name)
    {
        auto* l = child<KVTouchKeypad::IntLabelWithDialpad> (name);
        EXPECT_NE (l, nullptr) << name;
        return *l;
    }

    /** A click as the button takes it from the mouse, Shift held or not; then the
        editor catches up with the block as its timer would. */
    void click (const juce::String& name, bool shift = false)
    {
        juce::ModifierKeys::currentModifiers = shift ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
        button (name).triggerClick();
        kvtest::pump (30);
        juce::ModifierKeys::currentModifiers = {};
        editor->catchUpWithBlock();
    }

    /** A value typed on a dial pad's keypad and confirmed with Enter. */
    void type (const juce::String& name, const juce::String& text)
    {
        dialPad (name).applyKeypadEntry (text, true);
        editor->catchUpWithBlock();
    }

    float parameter (int index) const   { return block->getParameter (index); }
    int channelOutput (int channel) const   { return juce::roundToInt (parameter (P::firstChannelParameter + channel - 1) * 16.0f); }

    juce::String destinationText (int channel)   { return dialPad ("destination" + juce::String (channel)).getText(); }
    juce::Colour destinationColour (int channel)
    {
        return dialPad ("destination" + juce::String (channel)).findColour (juce::Label::textColourId);
    }

    /** The point of a key on the keyboard (low on the key, where white and black keys
        are told apart). */
    juce::Point<float> keyAt (int note)
    {
        auto& keys = editor->getKeyboard();
        return keys.getRectangleForKey (note).getCentre().withY ((float) keys.getHeight() - 5.0f);
    }

    void setOption (const char* key, bool on)
    {
        options.setValue (key, on ? "1" : "0");
    }

    kvtest::TestEngineContext engine;
    RackSpace rack { engine.context(), "Editor" };
    juce::PropertySet& options = engine.options;
    uitest::SystemLook look;
    std::unique_ptr<MIDIMessageReceiverEditor> editor;

    static inline const juce::Colour nearWhite { 0xfff5f5f5 }, red { 0xffff0000 }, lightRed { 0xffff4848 };
};
} // namespace

TEST_F (MidiInEditor, ANewBlockShowsEveryChannelRoutedToItselfTheWholeKeyboardAndNoPatchbay)
{
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 680);
    EXPECT_EQ (editor->getHeight(), 450 + MIDIMessageReceiverEditor::keyboardHeight);

    for (int channel = 1; channel <= 16; ++channel)
    {
        EXPECT_TRUE (button ("source" + juce::String (channel)).getToggleState()) << channel;
        EXPECT_EQ (destinationText (channel), juce::String (channel));
        EXPECT_EQ (destinationColour (channel), nearWhite) << channel;
    }
    EXPECT_EQ (dialPad ("sliderTranspose").getText(), "0");
    EXPECT_EQ (child<juce::ComboBox> ("cbMinNote")->getText(), "C-2 (0)");
    EXPECT_EQ (child<juce::ComboBox> ("cbMaxNote")->getText(), "G8 (127)");
    EXPECT_EQ (dialPad ("sliderMinVelocity").getText(), "1");
    EXPECT_EQ (dialPad ("sliderMaxVelocity").getText(), "127");
    EXPECT_TRUE (button ("cbBlockSysex").getToggleState()) << "a new block blocks system exclusive";
    EXPECT_FALSE (button ("cbBlockNoteOn").getToggleState());
    EXPECT_TRUE (button ("cbResetAfterChannelChange").getToggleState());

    for (auto name : { "cbSendOSC", "labelSendOSC", "labelOSCAddress", "edtLabelOSCAddress", "labelTargetOSC",
                       "edtLabelTargetIPAddress", "sbTargetPort", "btnSelectOSCTarget", "labelOSCTargetName" })
        EXPECT_FALSE (child (name)->isVisible()) << name << " shows while the patchbay option is off";

    EXPECT_TRUE (kvtest::saveScreenshot (*editor, "MidiInEditor-new-block").existsAsFile());
}

TEST_F (MidiInEditor, TheChannelGridRoutesBlocksAndRechannelizes)
{
    // Off, then on again: back to itself even when it went elsewhere before.
    type ("destination3", "5");
    EXPECT_EQ (channelOutput (3), 5);
    EXPECT_EQ (destinationText (3), "5");
    EXPECT_EQ (destinationColour (3), lightRed) << "a re-channelled destination is light red";
    click ("source3");
    EXPECT_EQ (channelOutput (3), 0);
    EXPECT_EQ (destinationText (3), "X");
    EXPECT_EQ (destinationColour (3), red);
    click ("source3");
    EXPECT_EQ (channelOutput (3), 3);
    EXPECT_EQ (destinationColour (3), nearWhite);

    // Shift+click inverts every other column and leaves the clicked one.
    click ("source1", true);
    EXPECT_EQ (channelOutput (1), 1);
    EXPECT_TRUE (button ("source1").getToggleState());
    for (int channel = 2; channel <= 16; ++channel)
        EXPECT_EQ (channelOutput (channel), 0) << channel;

    // The "..." menu's items.
    editor->getPanel().applyRechannelizeItem (MIDIMessageReceiverEditorComponent::rechannelizeAllBase + 10);
    editor->catchUpWithBlock();
    for (int channel = 1; channel <= 16; ++channel)
    {
        EXPECT_EQ (channelOutput (channel), 10);
        EXPECT_EQ (destinationText (channel), "10");
        EXPECT_EQ (destinationColour (channel), channel == 10 ? nearWhite : lightRed) << channel;
    }
    editor->getPanel().applyRechannelizeItem (MIDIMessageReceiverEditorComponent::blockAllChannels);
    EXPECT_EQ (channelOutput (7), 0);
    editor->getPanel().applyRechannelizeItem (MIDIMessageReceiverEditorComponent::resetAllChannels);
    EXPECT_EQ (channelOutput (7), 7);

    // What the grid shows is what the block does: channel 2 off, channel 4 to 9.
    click ("source2");
    type ("destination4", "9");
    run();
    play (on (2, 60));
    play (on (4, 61));
    EXPECT_EQ (run(), juce::StringArray ({ "983d64" }));

    click ("source5");
    type ("destination6", "1");
    type ("destination7", "16");
    EXPECT_TRUE (kvtest::saveScreenshot (*editor, "MidiInEditor-remapped-and-blocked").existsAsFile());
}

TEST_F (MidiInEditor, VelocityEntriesThatWouldCrossTheRangeAreRefused)
{
    struct Case { const char* field; const char* text; int parameter; float expected; };
    const Case cases[] = {
        { "sliderMaxVelocity", "100", P::maxVelocityParameter, 99.0f / 126.0f },
        { "sliderMinVelocity", "120", P::minVelocityParameter, 0.0f },            // above the maximum shown
        { "sliderMinVelocity", "100", P::minVelocityParameter, 0.0f },            // equal is refused too
        { "sliderMinVelocity", "20", P::minVelocityParameter, 19.0f / 126.0f },
        { "sliderMaxVelocity", "20", P::maxVelocityParameter, 99.0f / 126.0f },   // not above the minimum
        { "sliderMaxVelocity", "128", P::maxVelocityParameter, 99.0f / 126.0f },  // out of range
        { "sliderMinScale", "64", P::minScaledVelocityParameter, 63.0f / 126.0f },
        { "sliderTranspose", "-12", P::transposeParameter, -12.0f / 254.0f + 0.5f },
        { "sliderTranspose", "200", P::transposeParameter, -12.0f / 254.0f + 0.5f },
    };

    for (auto& c : cases)
    {
        type (c.field, c.text);
        EXPECT_NEAR (parameter (c.parameter), c.expected, 1.0e-4f) << c.field << " " << c.text;
    }
    EXPECT_EQ (dialPad ("sliderMinVelocity").getText(), "20");
    EXPECT_EQ (dialPad ("sliderTranspose").getText(), "-12");

    // The output method: "Constrain" sets the mode, a refresh shows it again.
    auto* method = child<juce::ComboBox> ("cbVelocityOutMethod");
    method->setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (parameter (P::outputVelocityModeParameter), 1.0f);
    block->setParameter (P::outputVelocityModeParameter, 0.0f);
    editor->catchUpWithBlock();
    EXPECT_EQ (method->getText(), "Scale");
}

TEST_F (MidiInEditor, EventBoxesSetTheirParametersAndTheHiddenButtonInvertsThemAll)
{
    struct Case { const char* box; int parameter; };
    const Case boxes[] = {
        { "cbBlockNoteOn", P::blockNoteOnParameter },          { "cbBlockNoteOff", P::blockNoteOnParameter + 1 },
        { "cbBlockPitchbend", P::blockNoteOnParameter + 2 },   { "cbBlockAftertouch", P::blockNoteOnParameter + 3 },
        { "cbBlockPolytouch", P::blockNoteOnParameter + 4 },   { "cbBlockCC", P::blockNoteOnParameter + 5 },
        { "cbBlockModWheel", P::blockNoteOnParameter + 6 },    { "cbBlockCCVolume", P::blockNoteOnParameter + 7 },
        { "cbBlockCCSustain", P::blockNoteOnParameter + 8 },   { "cbBlockCCExpression", P::blockNoteOnParameter + 9 },
        { "cbBlockSysex", P::blockSysexParameter },            { "cbPlayLowestOnly", P::monoLowestParameter },
        { "cbPlayHighestOnly", P::monoHighestParameter },      { "cbInvertKeyboard", P::invertKeyboardParameter },
        { "cbIgnoreGlobalTranpose", P::ignoreGlobalTransposeParameter },
        { "cbResetAfterChannelChange", P::stopAfterChannelChangeParameter },
    };

    for (auto& c : boxes)
    {
        const float before = parameter (c.parameter);
        click (c.box);
        EXPECT_EQ (parameter (c.parameter), 1.0f - before) << c.box;
        click (c.box);
        EXPECT_EQ (parameter (c.parameter), before) << c.box;
    }

    // Shift+click on the invisible button blocks every kind; a plain click inverts each.
    click ("btnInvertAll", true);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (parameter (boxes[i].parameter), 1.0f) << boxes[i].box;
    click ("cbBlockPitchbend");
    click ("btnInvertAll");
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (parameter (boxes[i].parameter), i == 2 ? 1.0f : 0.0f) << boxes[i].box;

    // MIDI merge is the block's state, not a parameter.
    click ("cbEnableMidiMerge");
    EXPECT_TRUE (block->isMidiMergeEnabled());
    EXPECT_TRUE (block->acceptsMidi());
}

TEST_F (MidiInEditor, ALitLearnButtonTakesTheSplitFromAClickedOrPlayedKeyAndPlaysTheClick)
{
    editor->addToDesktop (0);   // a key is found under the pointer only on screen
    editor->setVisible (true);
    auto& keys = editor->getKeyboard();
    keys.setKeyWidth (8.0f);
    keys.setLowestVisibleKey (24);

    click ("btnLearnMinNote");
    EXPECT_TRUE (button ("btnLearnMinNote").getToggleState());
    EXPECT_EQ (block->splitLearnTarget.load(), MIDIMessageReceiver::learnMinNote);

    // A click on key 48 sets the lower end and plays the note into the block.
    run();
    keys.mouseDown (uitest::mouseAt (keys, keyAt (48), juce::ModifierKeys::leftButtonModifier));
    keys.mouseUp (uitest::mouseAt (keys, keyAt (48), {}));
    editor->catchUpWithBlock();
    EXPECT_EQ (juce::roundToInt (parameter (P::minNoteParameter) * 127.0f), 48);
    EXPECT_EQ (child<juce::ComboBox> ("cbMinNote")->getText(), "C2 (48)");
    const auto clicked = run();
    ASSERT_EQ (clicked.size(), 2) << clicked.joinIntoString (" ");
    EXPECT_TRUE (clicked[0].startsWith ("9030") && clicked[1].startsWith ("8030")) << "the clicked key went through the block: "
                                                                                     << clicked.joinIntoString (" ");
    EXPECT_TRUE (keys.outsideSplit (47));
    EXPECT_FALSE (keys.outsideSplit (48));

    // The other Learn button takes over; a note played on the device sets the upper end.
    click ("btnLearnMaxNote");
    EXPECT_FALSE (button ("btnLearnMinNote").getToggleState());
    EXPECT_TRUE (button ("btnLearnMaxNote").getToggleState());
    play (on (1, 84));
    editor->catchUpWithBlock();
    EXPECT_EQ (juce::roundToInt (parameter (P::maxNoteParameter) * 127.0f), 84);
    EXPECT_EQ (block->keyboardState.isNoteOn (1, 84), true) << "the device's key shows on the keyboard";
    keys.setKeyWidth (16.0f);
    keys.setLowestVisibleKey (30);
    EXPECT_TRUE (kvtest::saveScreenshot (*editor, "MidiInEditor-learnt-split").existsAsFile());
    run();

    // Clicking the lit button switches it off and stops every note through the block.
    click ("btnLearnMaxNote");
    EXPECT_FALSE (button ("btnLearnMaxNote").getToggleState());
    EXPECT_EQ (block->splitLearnTarget.load(), MIDIMessageReceiver::learnNothing);
    const auto stopped = run();
    EXPECT_TRUE (stopped.contains ("b07b00")) << stopped.joinIntoString (" ");
    play (on (1, 90));
    EXPECT_EQ (juce::roundToInt (parameter (P::maxNoteParameter) * 127.0f), 84) << "nothing learns once the button is off";

    editor->removeFromDesktop();
}

TEST_F (MidiInEditor, APassedNoteShowsOnTheNoteDisplayUnlessItsChannelIsOff)
{
    auto* display = child<KVNoteDisplayComponent> ("fNoteDisplay");
    ASSERT_NE (display, nullptr);

    type ("sliderMinScale", "40");
    play (on (1, 60, 127));
    editor->catchUpWithBlock();
    EXPECT_EQ (display->getInputVelocity(), 127);
    EXPECT_EQ (display->getOutputMessage().getNoteNumber(), 60);

    click ("source2");
    play (on (2, 62, 90));
    editor->catchUpWithBlock();
    EXPECT_EQ (display->getInputVelocity(), 127) << "a note on a channel that is off is not shown";
}

TEST_F (MidiInEditor, ThePatchbaySectionChecksAddressesBeforeItMaySwitchOn)
{
    setOption (OptionKeys::MidiInOSCPatchbayAllowed, true);
    editor.reset();
    editor.reset (dynamic_cast<MIDIMessageReceiverEditor*> (block->createEditorIfNeeded()));

    auto& address = *child<KVEditableLabel> ("edtLabelOSCAddress");
    auto& send = button ("cbSendOSC");
    EXPECT_TRUE (address.isVisible());
    EXPECT_EQ (address.hintText, "/Midi1");
    EXPECT_EQ (child<juce::Label> ("edtLabelTargetIPAddress")->getText(), "127.0.0.1");
    EXPECT_FALSE (send.isEnabled()) << "no address yet";

    // Typing an address enables the switch; one without the slash disables it and keeps
    // the block's address.
    address.setText ("/Midi1", juce::sendNotificationSync);
    EXPECT_TRUE (send.isEnabled());
    EXPECT_EQ (block->getOSCTarget()->address, "/Midi1");
    click ("cbSendOSC");
    EXPECT_TRUE (block->oscPatchbayEnabled.load());
    address.setText ("Midi1", juce::sendNotificationSync);
    EXPECT_FALSE (send.isEnabled());
    EXPECT_FALSE (block->oscPatchbayEnabled.load()) << "an invalid address switches the patchbay off";
    EXPECT_EQ (block->getOSCTarget()->address, "/Midi1");
    address.setText ({}, juce::sendNotificationSync);
    EXPECT_EQ (block->getOSCTarget()->address, "");

    // An IP address is only checked for its shape here; switching on checks its numbers.
    address.setText ("/Keys/Upper", juce::sendNotificationSync);
    auto& ip = *child<KVTouchKeypad::IPAddressLabelWithDialpad> ("edtLabelTargetIPAddress");
    ip.setText ("10.0.0.300", juce::sendNotificationSync);
    EXPECT_TRUE (send.isEnabled());
    {
        DialogService::ScopedHandler boxes (0);
        click ("cbSendOSC");
        EXPECT_FALSE (send.getToggleState());
        EXPECT_FALSE (block->oscPatchbayEnabled.load());
        ASSERT_FALSE (boxes.getRequests().empty());
        EXPECT_EQ (boxes.getRequests().back().title, "Cannot enable OSC Patchbay");
    }

    // Choosing a target stores its address, port and name; a port typed afterwards
    // clears the name.
    UIToolkitServices::get().oscTargetExists = [] (const juce::String& name) { return name == "Mixer"; };
    UIToolkitServices::get().getOscTargetNames = [] { return juce::StringArray ({ "Mixer" }); };
    MIDIMessageSender::setOSCTargetLookup ([] (const juce::String& name, juce::String& host, int& port)
    {
        if (name.trim() != "Mixer")
            return false;
        host = "192.168.1.30";
        port = 10023;
        return true;
    });
    {
        DialogService::ScopedHandler choose ([] (DialogService::Request& r) { r.fields[0].text = "Mixer"; return 0; });
        click ("btnSelectOSCTarget");
    }
    EXPECT_EQ (block->getOSCTarget()->host, "192.168.1.30");
    EXPECT_EQ (block->getOSCTarget()->port, 10023);
    EXPECT_EQ (block->getOSCTargetName(), "Mixer");
    EXPECT_EQ (child<juce::Label> ("labelOSCTargetName")->getText(), "Mixer");
    click ("cbSendOSC");
    EXPECT_TRUE (block->oscPatchbayEnabled.load());
    EXPECT_TRUE (kvtest::saveScreenshot (*editor, "MidiInEditor-osc-patchbay").existsAsFile());

    type ("sbTargetPort", "9100");
    EXPECT_EQ (block->getOSCTarget()->port, 9100);
    EXPECT_EQ (block->getOSCTargetName(), "");
    EXPECT_EQ (block->getOSCTarget()->host, "192.168.1.30");

    UIToolkitServices::get().oscTargetExists = nullptr;
    UIToolkitServices::get().getOscTargetNames = nullptr;
    MIDIMessageSender::setOSCTargetLookup (nullptr);
}

TEST_F (MidiInEditor, AChangeFromOutsideShowsAfterTheEditorsNextLookAndAGoneBlockIsNeverReached)
{
    // A widget, a script or OSC changes the block on another thread.
    std::thread other ([this] { block->setParameter (P::firstChannelParameter + 8, 0.0f); });
    other.join();
    EXPECT_TRUE (kvtest::pumpUntil ([this] { return destinationText (9) == "X"; }));

    // The velocity curve opens in a call-out box, closed with the editor (the curve
    // leaves it at once, the box goes with the next turn of the message loop).
    click ("btnVelocityScale");
    auto* scale = child<KVVisualScaleEditor::VSEButton> ("btnVelocityScale");
    ASSERT_NE (scale, nullptr);
    juce::Component::SafePointer<juce::Component> window (scale->getCurveWindow());
    EXPECT_NE (window.getComponent(), nullptr);
    editor.reset();
    EXPECT_EQ (block->getVelocityCurve().getParentComponent(), nullptr);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return window.getComponent() == nullptr; }));
    EXPECT_FALSE (block->editorShowing.load());
    play (on (1, 60));   // nothing is shown anywhere
    kvtest::pump (50);
}

TEST_F (MidiInEditor, InHippyModeTheRoutingArrowsTakeNewColoursAtEveryRepaint)
{
    auto& panel = editor->getPanel();
    const auto arrowColours = [&panel]
    {
        const auto picture = uitest::render (panel);
        juce::Array<juce::uint32> colours;
        for (int i = 0; i < 16; ++i)
            colours.add (picture.getPixelAt (panel.getWidth() / 2 - 256 + 32 * i + 15, 104).getARGB());
        return colours;
    };

    const auto plain = arrowColours();
    EXPECT_EQ (plain, arrowColours());
    EXPECT_EQ (plain[0], 0xff2a6fa5u);

    setOption (OptionKeys::hippyMode, true);
    const auto first = arrowColours(), second = arrowColours();
    EXPECT_NE (first, second);
    EXPECT_NE (first[3], plain[3]);
}
