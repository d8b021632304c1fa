/*
 * Shows the block's settings as editable controls and writes accepted edits straight back, so the
 * block holds the real state. Edits arrive through the button, combo box and label callbacks or a
 * field's onValueEntered, which leads to commitField or commitText. In the other direction
 * refreshFromBlock reloads the controls without notification, which keeps a reload from coming
 * back as an edit. Parameters travel as scaled floats, so a conversion changed on one side must
 * change on the other. The extra messages are also kept as a copy in editedMessages, for display
 * and sending.
 */
#include "midi/MIDIMessageSenderEditorComponent.h"

#include "base/AppProperties.h"
#include "base/MidiMessageDescription.h"
#include "midi/InstrumentsComponent.h"
#include "midi/MidiHelperToolEditorComponent.h"
#include "midi/SplitShadedKeyboard.h"
#include "ui/ButtonSetUp.h"
#include "ui/DontShowAgain.h"
#include "ui/MessageBoxes.h"
#include "ui/OscTargetStatus.h"
#include "ui/ProgramAndTargetQuestions.h"
#include "ui/TextValidators.h"

#include <cmath>

namespace
{
const juce::Colour bandOutline (0xff2a6fa5);

void setUpLabel (juce::Component& owner, juce::Label& label, const juce::String& text, const juce::String& tooltip = {})
{
    label.setText (text, juce::dontSendNotification);
    label.setTooltip (tooltip);
    owner.addAndMakeVisible (label);
}

void setUpField (juce::Component& owner, KVTouchKeypad::IntLabelWithDialpad& field, int minimum, int maximum,
                 const juce::String& tooltip = {})
{
    field.setRange (minimum, maximum, "-1234567890.:");
    field.setTooltip (tooltip);
    field.setJustificationType (juce::Justification::centred);
    owner.addAndMakeVisible (field);
}
} // namespace

MIDIMessageSenderEditorComponent::MIDIMessageSenderEditorComponent (MIDIMessageSender& b) : block (b)
{
    txtMIDIOut.setName ("txtMIDIOut");
    txtMIDIOut.setMultiLine (true, true);
    txtMIDIOut.setReadOnly (true);
    txtMIDIOut.setScrollbarsShown (true);
    txtMIDIOut.setCaretVisible (false);
    txtMIDIOut.setPopupMenuEnabled (false);
    txtMIDIOut.setTooltip ("Send these extra MIDI messages when switching to this rackspace");
    addAndMakeVisible (txtMIDIOut);

    auto toggle = [this] (KVColoredCheckbox& t, const juce::String& text, const juce::String& tooltip)
    {
        ButtonSetUp::show (*this, t, text, tooltip, this);
    };
    toggle (tglSendProgramChange, "Program Change", "Enable to send program change");
    toggle (tglSendBankSelect, "Bank select", "Enable to send bank switch messages");
    toggle (cbMapAllToThisChannel, "Rechannelize incoming messages",
            "If checked, all incoming MIDI messages will also be mapped to the same MIDI channel");
    toggle (cbPassIncomingProgramChangeMessages, "Pass Program Change messages",
            "If checked, then incoming program change messages are passed through\n");
    toggle (cbResetOnSwitch, "Reset on deactivation",
            "Stop all pending notes when deactivating (switching away from) this rackspace");

    setUpLabel (*this, headingProgram, "Program change messages", "Send program change events when switching to this rackspace");
    setUpLabel (*this, labelMSB, "MSB");
    labelMSB.setName ("labelMSB");
    setUpLabel (*this, labelLSB, "LSB");
    labelLSB.setName ("labelLSB");
    setUpLabel (*this, labelChannel, "MIDI Channel",
                "MIDI channel to use for sending program change and bank select messages when rackspace is activated");
    setUpLabel (*this, labelTranspose, "Transpose all notes by");
    setUpLabel (*this, labelSemitones, "semitones");
    setUpLabel (*this, labelLower, "Lower:");
    setUpLabel (*this, labelUpper, "Upper:");
    setUpLabel (*this, labelSplit, "Keyboard split:");
    setUpLabel (*this, labelTargetIP, "Target IP");
    labelTargetIP.setName ("labelTargetOSC");
    setUpLabel (*this, labelOSCAddress, "OSC address");
    labelOSCAddress.setName ("labelOSCAddress");
    setUpLabel (*this, labelPort, "Port");
    labelPort.setName ("labelTargetOSC");
    setUpLabel (*this, headingOther, "Other MIDI messages to send");
    setUpLabel (*this, headingSend, "MIDI data to send when you switch to this rackspace");
    setUpLabel (*this, lblSelectedInstrument, {}, "Patch name");
    lblSelectedInstrument.setName ("lblSelectedInstrument");
    setUpLabel (*this, labelOSCTargetName, {}, "Current OSC target name");
    labelOSCTargetName.setName ("labelOSCTargetName");

    for (auto* box : { &cbMinNote, &cbMaxNote })
    {
        // refreshFromBlock and comboBoxChanged take the item index as the note number, so the
        // choices must stay in note order, starting at 0.
        SplitShadedKeyboard::fillNoteChoices (*box);
        box->addListener (this);
        addAndMakeVisible (*box);
    }
    cbMinNote.setName ("cbMinNote");
    cbMinNote.setTooltip ("Shift-click on keyboard to set low note");
    cbMaxNote.setName ("cbMaxNote");
    cbMaxNote.setTooltip ("Alt-click on keyboard to set high note");

    auto button = [this] (juce::TextButton& bt, const juce::String& name, const juce::String& text, const juce::String& tooltip)
    {
        ButtonSetUp::show (*this, bt, name, text, tooltip, this);
    };
    button (btnInstrumentDialog, "btnInstrumentDialog", "Set PC From Patch Name", "Select a patch from an instrument definition file");
    button (btnEditMidiMessages, "btnEditMidiMessages", "Edit...", "Edit extra MIDI messages to send when you switch to this rackspace");
    button (btnSendNow, "btnSendNow", "Send Now", "Send MIDI messages now");
    button (btnSelectOSCTarget, "btnSelectOSCTarget", "Select...", "Select a new OSC target");

    edtLabelOSCAddress.setTooltip ("OSC Address");
    // Opens for editing on a single or double click. The last argument makes a loss of focus keep
    // the typed text, so clicking elsewhere commits it through labelTextChanged.
    edtLabelOSCAddress.setEditable (true, true, false);
    edtLabelOSCAddress.addListener (this);
    addAndMakeVisible (edtLabelOSCAddress);

    edtLabelOSCTargetIPAddress.setTooltip ("Address of the remote device to which you want to send the message");
    edtLabelOSCTargetIPAddress.onValueEntered = [this] (juce::String text, double)
    { commitText ("edtLabelOSCTargetIPAddress", text); };
    addAndMakeVisible (edtLabelOSCTargetIPAddress);

    setUpField (*this, sliderProgramChange, zeroBasedPC() ? 0 : 1, zeroBasedPC() ? 127 : 128);
    setUpField (*this, sliderChannelNumber, 1, 16);
    setUpField (*this, sliderBankMSB, 0, 127);
    setUpField (*this, sliderBankLSB, 0, 127);
    setUpField (*this, sliderTranspose, -127, 127);
    setUpField (*this, sbTargetPort, 1, 65535, "Port number of the remote device to which you want to send the message");
    // One handler serves these fields: commitField picks the setting by component name, so a
    // renamed field would match no branch and its edits would be dropped. The field pointer is
    // captured by value because the loop variable is gone when the callback runs.
    for (auto* field : { &sliderProgramChange, &sliderChannelNumber, &sliderBankMSB, &sliderBankLSB, &sliderTranspose, &sbTargetPort })
        field->onValueEntered = [this, field] (juce::String, double value)
        { commitField (field->getName(), (int) std::lround (value)); };

    pnlOSCDivider.setName ("pnlOSCDivider");
    addAndMakeVisible (pnlOSCDivider);
    pnlOSCDivider.setInterceptsMouseClicks (false, false);

    // setSize lays out the children through resized, and the owning editor reads this size to set
    // its own. The refresh comes last because it fills the controls set up above.
    setSize (designWidth, designHeight);
    refreshFromBlock();
}

// Takes the OSC host and port from the fields' text, not from the block. Code that changes the
// block's destination must therefore refresh the fields, or the old values are written back here.
// The block must still be alive at this point.
MIDIMessageSenderEditorComponent::~MIDIMessageSenderEditorComponent()
{
    edtLabelOSCAddress.removeListener (this);
    edtLabelOSCTargetIPAddress.onValueEntered = nullptr;

    // What the IP and port fields show is the block's destination.
    if (block.isOSCBlock())
        block.setOSCHostAndPort (edtLabelOSCTargetIPAddress.getText().trim(), sbTargetPort.getText().getIntValue());
}

// Without an existing settings object the answer is false, so programs count from 1; asking
// doesn't create the object.
bool MIDIMessageSenderEditorComponent::zeroBasedPC() const
{
    auto* options = AppProperties::getInstanceIfCreated();
    return options != nullptr && options->getZeroBasedPC();
}

void MIDIMessageSenderEditorComponent::refreshFromBlock()
{
    lblSelectedInstrument.setText (block.instrumentPatchName, juce::dontSendNotification);
    // Transposition is centred on 0.5 with 0.01 per semitone: 0.62 gives 12 and 0.38 gives -12.
    // The rounding absorbs float error, where a plain cast could cut 11.99 down to 11.
    sliderTranspose.setValue ((int) std::nearbyint ((block.getParameter (MIDIMessageSender::transposeParameter) - 0.5f) * 100.0f),
                              juce::dontSendNotification);

    auto selectNote = [] (juce::ComboBox& box, float value)
    {
        // A parameter of 0.4724 times 127 is about 59.99 and rounds to note 60. A result outside 0
        // to 127 selects id 0, which a ComboBox treats as no selection.
        const int index = (int) std::nearbyint (127.0f * value);
        if (juce::isPositiveAndBelow (index, 128))
            box.setSelectedItemIndex (index, juce::dontSendNotification);
        else
            box.setSelectedId (0, juce::dontSendNotification);
    };
    selectNote (cbMinNote, block.getParameter (MIDIMessageSender::minNoteParameter));
    selectNote (cbMaxNote, block.getParameter (MIDIMessageSender::maxNoteParameter));

    // Sixteen channels span fifteen steps: 0.0 is channel 1, 0.6 gives 9 + 1 = channel 10, and 1.0
    // is channel 16.
    sliderChannelNumber.setValue ((int) std::nearbyint (15.0f * block.getParameter (MIDIMessageSender::channelParameter)) + 1,
                                  juce::dontSendNotification);
    cbMapAllToThisChannel.setToggleState (block.getParameter (MIDIMessageSender::forceChannelParameter) >= 0.5f, juce::dontSendNotification);
    cbResetOnSwitch.setToggleState (block.getParameter (MIDIMessageSender::resetOnSwitchParameter) >= 0.5f, juce::dontSendNotification);
    cbPassIncomingProgramChangeMessages.setToggleState (
        block.getParameter (MIDIMessageSender::passThroughProgramChangeParameter) >= 0.5f, juce::dontSendNotification);

    // A stored 0 appears as 1 unless the zero-based option is on; commitField takes the same 1 off
    // again.
    sliderProgramChange.setValue (block.pcToSend + (zeroBasedPC() ? 0 : 1), juce::dontSendNotification);
    sliderBankMSB.setValue (block.bankMSB, juce::dontSendNotification);
    sliderBankLSB.setValue (block.bankLSB, juce::dontSendNotification);

    tglSendProgramChange.setToggleState (block.sendPC, juce::dontSendNotification);
    sliderProgramChange.setVisible (block.sendPC);
    tglSendBankSelect.setToggleState (block.sendBank, juce::dontSendNotification);
    for (auto* c : std::initializer_list<juce::Component*> { &sliderBankMSB, &sliderBankLSB, &labelMSB, &labelLSB })
        c->setVisible (block.sendBank);

    setOSCControlsVisible (block.isOSCBlock());
    if (block.isOSCBlock())
    {
        edtLabelOSCAddress.setText (block.getOSCAddress().trim(), juce::dontSendNotification);
        edtLabelOSCTargetIPAddress.setText (block.oscIPAddress.trim(), juce::dontSendNotification);
        sbTargetPort.setValue (block.oscPort, juce::dontSendNotification);
        showOSCTargetStatus();
    }

    // Replaces the panel's copy with the block's list. A change to the copy therefore has to reach
    // the block too, as editExtraMessages sees to, or the next refresh discards it.
    editedMessages = block.extraMessages;
    refreshMessageList();
}

// Renders editedMessages as one line per entry, the target followed by the message description.
// The text is for display and isn't parsed back; an empty list clears the box.
void MIDIMessageSenderEditorComponent::refreshMessageList()
{
    juce::StringArray lines;
    for (auto& entry : editedMessages)
        lines.add (entry.target + ": " + getMidiMessageDescription (entry.message));
    txtMIDIOut.setText (lines.joinIntoString ("\n"), false);
}

void MIDIMessageSenderEditorComponent::setOSCControlsVisible (bool visible)
{
    for (auto* c : std::initializer_list<juce::Component*> { &labelTargetIP, &labelOSCAddress, &labelPort, &edtLabelOSCAddress,
                                                            &edtLabelOSCTargetIPAddress, &sbTargetPort, &btnSelectOSCTarget,
                                                            &labelOSCTargetName })
        c->setVisible (visible);
    // paint draws the divider line only while the OSC address field is visible, so the panel's own
    // background has to be redrawn after the switch.
    repaint();
}

// Called when program or bank is edited by hand, because the patch name may then no longer fit the
// numbers. Label and block are cleared together, so a later refresh doesn't bring the name back.
void MIDIMessageSenderEditorComponent::clearPatchName()
{
    lblSelectedInstrument.setText ({}, juce::dontSendNotification);
    block.instrumentPatchName = {};
}

void MIDIMessageSenderEditorComponent::showOSCTargetStatus()
{
    showOscTargetStatusInLabel (block.oscTargetName.trim(), &labelOSCTargetName);
}

// Asks for a target, looks it up and checks the form of its address. On false the references may
// already have been altered, so callers should use them only after true.
bool MIDIMessageSenderEditorComponent::chooseDefinedOSCTarget (juce::String& name, juce::String& ip, int& port)
{
    if (! chooseOscTarget (name, false) || name.isEmpty())
        return false;

    if (! MIDIMessageSender::lookUpOSCTarget (name, ip, port))
    {
        showWarningBox ("Not found", "The target name does not exist", true);
        return false;
    }

    // The address must be four dot-separated groups of digits. A host name with letters, three
    // groups, or an empty group between two dots all fail.
    juce::StringArray groups;
    groups.addTokens (ip.trim(), ".", "");
    bool valid = groups.size() == 4;
    for (auto& g : groups)
        valid = valid && g.isNotEmpty() && g.containsOnly ("0123456789");
    if (! valid)
    {
        showWarningBox ("Invalid address or port", "Please check the definition for this target", true);
        return false;
    }

    return true;
}

void MIDIMessageSenderEditorComponent::selectOSCTarget()
{
    juce::String name, ip;
    int port = 0;
    if (! chooseDefinedOSCTarget (name, ip, port))
        return;

    block.setOSCHostAndPort (ip, port);
    block.setOSCTargetName (name);
    // Brings the IP and port fields in line with the new target; the destructor writes those
    // fields back, so stale text there would undo the choice.
    refreshFromBlock();
}

void MIDIMessageSenderEditorComponent::openInstrumentDialog()
{
    auto* content = new InstrumentsComponent (this);
    content->setSize (340, 480);
    content->setBlock (&block);
    content->rememberBlockSettings();

    juce::DialogWindow::LaunchOptions options;
    // The dialog takes ownership of content and deletes it on closing. launchAsync returns at
    // once, so code placed after it would run with the dialog still open.
    options.content.setOwned (content);
    options.dialogTitle = "Instrument Definitions";
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.componentToCentreAround = this;
    options.dialogBackgroundColour = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    options.launchAsync();
}

void MIDIMessageSenderEditorComponent::editExtraMessages()
{
    // The panel (and with it the block) may be gone when the tool closes.
    juce::Component::SafePointer<MIDIMessageSenderEditorComponent> self (this);
    MidiHelperToolEditorComponent::open (block.findContext(), editedMessages, block.isOSCBlock() ? "OSC" : "MIDI Out",
                                         [self] (const juce::Array<TargetedMidiMessage>& list)
                                         {
                                             if (auto* panel = self.getComponent())
                                             {
                                                 // The visible text is built from the panel's copy,
                                                 // so the copy has to be set first. The block gets
                                                 // the same list, which keeps the next refresh from
                                                 // restoring the old one.
                                                 panel->editedMessages = list;
                                                 panel->refreshMessageList();
                                                 panel->block.extraMessages = list;
                                             }
                                         });
}

// Applies a committed number by field name; an unknown name does nothing. Program and bank edits
// also clear the patch name and call the block's send at once, whereas channel and transposition
// only set a parameter.
void MIDIMessageSenderEditorComponent::commitField (const juce::String& name, int value)
{
    if (name == "sliderProgramChange")
    {
        clearPatchName();
        // Shown program 5 is stored as 4, or as 5 with zero-based numbering. The store comes
        // before the send so that the send can pick up the new number.
        block.pcToSend = zeroBasedPC() ? value : value - 1;
        block.sendProgramAndBankSelect();
    }
    else if (name == "sliderBankMSB" || name == "sliderBankLSB")
    {
        clearPatchName();
        (name == "sliderBankMSB" ? block.bankMSB : block.bankLSB) = value;
        block.sendProgramAndBankSelect();
    }
    else if (name == "sliderChannelNumber")
    {
        block.setParameter (MIDIMessageSender::channelParameter, (float) (value - 1) / 15.0f);
    }
    else if (name == "sliderTranspose")
    {
        // The inverse of the refresh: zero semitones is stored as 0.5, 12 up as 0.62 and 12 down
        // as 0.38.
        block.setParameter (MIDIMessageSender::transposeParameter, (float) value / 100.0f + 0.5f);
    }
    else if (name == "sbTargetPort")
    {
        // A port typed by hand may no longer match the named target, so the name is cleared and
        // the status label updated. The host comes from the block, not from the field.
        block.setOSCHostAndPort (block.oscIPAddress, value);
        block.setOSCTargetName ({});
        showOSCTargetStatus();
    }
}

void MIDIMessageSenderEditorComponent::commitText (const juce::String& name, const juce::String& text)
{
    if (name == "edtLabelOSCTargetIPAddress")
    {
        // Puts the entered text in the field itself, since the destructor later reads the host
        // from there.
        edtLabelOSCTargetIPAddress.setText (text, juce::dontSendNotification);
        block.setOSCHostAndPort (text, block.oscPort);
        block.setOSCTargetName ({});
        showOSCTargetStatus();
    }
    else if (name == "edtLabelOSCAddress")
    {
        // The trimmed text is what gets checked and stored. If the check fails, the block keeps
        // its former address.
        const auto address = text.trim();
        if (validateOscAddress (address, true))
            block.setOSCAddress (address);
    }
}

// Switching on goes through without a question, since || stops at a true left side. Switching off
// is asked about first; on a refusal the parameter stays untouched and the box is ticked again,
// without notification so that the handler isn't entered a second time.
void MIDIMessageSenderEditorComponent::setResetOnSwitch (bool on)
{
    if (on || askWithDontShowAgain ("MidiOutStuckNoteWarning", "Warning",
                                    "Disabling this option can lead to stuck notes.\n\nAre you sure?"))
        block.setParameter (MIDIMessageSender::resetOnSwitchParameter, on ? 1.0f : 0.0f);
    else
        cbResetOnSwitch.setToggleState (true, juce::dontSendNotification);
}

// Toggles have already changed state when this runs, so the new state is read from the control.
// The two send switches are plain block members and show or hide their fields here, while the
// other toggles go through setParameter.
void MIDIMessageSenderEditorComponent::buttonClicked (juce::Button* b)
{
    if (b == &tglSendProgramChange)
    {
        block.sendPC = tglSendProgramChange.getToggleState();
        sliderProgramChange.setVisible (block.sendPC);
    }
    else if (b == &tglSendBankSelect)
    {
        block.sendBank = tglSendBankSelect.getToggleState();
        for (auto* c : std::initializer_list<juce::Component*> { &sliderBankMSB, &sliderBankLSB, &labelMSB, &labelLSB })
            c->setVisible (block.sendBank);
    }
    else if (b == &cbMapAllToThisChannel)
        block.setParameter (MIDIMessageSender::forceChannelParameter, cbMapAllToThisChannel.getToggleState() ? 1.0f : 0.0f);
    else if (b == &cbPassIncomingProgramChangeMessages)
        block.setParameter (MIDIMessageSender::passThroughProgramChangeParameter,
                            cbPassIncomingProgramChangeMessages.getToggleState() ? 1.0f : 0.0f);
    else if (b == &cbResetOnSwitch)
        setResetOnSwitch (cbResetOnSwitch.getToggleState());
    else if (b == &btnInstrumentDialog)
        openInstrumentDialog();
    else if (b == &btnEditMidiMessages)
        editExtraMessages();
    else if (b == &btnSendNow)
        block.sendExtraMessages (editedMessages);
    else if (b == &btnSelectOSCTarget)
        selectOSCTarget();
}

// Stores the item index as note / 127, so index 60 becomes about 0.4724, which selectNote in
// refreshFromBlock turns back into 60.
void MIDIMessageSenderEditorComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &cbMinNote)
        block.setParameter (MIDIMessageSender::minNoteParameter, (float) cbMinNote.getSelectedItemIndex() / 127.0f);
    else if (box == &cbMaxNote)
        block.setParameter (MIDIMessageSender::maxNoteParameter, (float) cbMaxNote.getSelectedItemIndex() / 127.0f);
}

void MIDIMessageSenderEditorComponent::labelTextChanged (juce::Label* label)
{
    if (label == &edtLabelOSCAddress)
        commitText ("edtLabelOSCAddress", edtLabelOSCAddress.getText());
}

void MIDIMessageSenderEditorComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));

    // The band behind channel, transposition and split.
    const juce::Rectangle<int> band (8, 196, getWidth() - 16, 112);
    // These numbers mirror resized: the band covers y 196 to 308 around the rows at 204, 238 and
    // 272, and the line at 184 sits below the message list, which ends at 180. If a row moves
    // there, this has to follow.
    g.setColour (juce::Colour (0x10ffffff));
    g.fillRect (band);
    g.setColour (bandOutline);
    g.drawRect (band, 1);
    g.drawHorizontalLine (184, 8.0f, (float) getWidth() - 8.0f);

    // The height is read from the divider component, so the line follows a change in resized. The
    // address field's visibility stands for the whole OSC section.
    if (edtLabelOSCAddress.isVisible())
        g.drawHorizontalLine (pnlOSCDivider.getY(), 8.0f, (float) getWidth() - 8.0f);
}

void MIDIMessageSenderEditorComponent::resized()
{
    // Rows are fixed; spare width goes to the few controls measured from w. The subtracted number
    // is the left edge plus the right margin: 426 + (w - 434) ends at w - 8, as does 16 + (w -
    // 24).
    const int w = getWidth();

    headingSend.setBounds (8, 6, w - 16, 22);
    headingProgram.setBounds (8, 32, 260, 22);
    tglSendProgramChange.setBounds (16, 58, 150, 24);
    sliderProgramChange.setBounds (170, 58, 64, 24);
    btnInstrumentDialog.setBounds (250, 58, 170, 24);
    lblSelectedInstrument.setBounds (426, 58, w - 434, 24);
    tglSendBankSelect.setBounds (16, 88, 150, 24);
    labelMSB.setBounds (170, 88, 40, 24);
    sliderBankMSB.setBounds (210, 88, 56, 24);
    labelLSB.setBounds (276, 88, 40, 24);
    sliderBankLSB.setBounds (316, 88, 56, 24);

    headingOther.setBounds (8, 118, 240, 22);
    btnEditMidiMessages.setBounds (250, 118, 80, 22);
    btnSendNow.setBounds (w - 112, 118, 104, 22);
    txtMIDIOut.setBounds (16, 144, w - 24, 36);

    labelChannel.setBounds (16, 204, 110, 24);
    sliderChannelNumber.setBounds (130, 204, 48, 24);
    cbMapAllToThisChannel.setBounds (196, 204, 260, 24);
    cbPassIncomingProgramChangeMessages.setBounds (330, 238, w - 346, 24);
    labelTranspose.setBounds (16, 238, 160, 24);
    sliderTranspose.setBounds (180, 238, 48, 24);
    labelSemitones.setBounds (232, 238, 80, 24);
    labelSplit.setBounds (16, 272, 110, 24);
    labelLower.setBounds (130, 272, 50, 24);
    cbMinNote.setBounds (180, 272, 120, 24);
    labelUpper.setBounds (312, 272, 50, 24);
    cbMaxNote.setBounds (362, 272, 120, 24);

    cbResetOnSwitch.setBounds (16, 318, 260, 24);

    // The OSC section comes last, so hiding it leaves a gap at the bottom and moves nothing above.
    pnlOSCDivider.setBounds (8, 354, w - 16, 2);
    labelOSCAddress.setBounds (16, 366, 100, 24);
    edtLabelOSCAddress.setBounds (120, 366, w - 128, 24);
    labelTargetIP.setBounds (16, 398, 100, 24);
    edtLabelOSCTargetIPAddress.setBounds (120, 398, 130, 24);
    labelPort.setBounds (262, 398, 40, 24);
    sbTargetPort.setBounds (304, 398, 70, 24);
    btnSelectOSCTarget.setBounds (16, 432, 90, 24);
    labelOSCTargetName.setBounds (112, 432, w - 120, 24);
}
