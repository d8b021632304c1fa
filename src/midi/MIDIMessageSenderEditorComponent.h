#pragma once

#include "midi/MIDIMessageSender.h"
#include "ui/IPAddressLabelWithDialpad.h"
#include "ui/IntLabelWithDialpad.h"
#include "ui/KVColoredCheckbox.h"
#include "ui/KVEditableLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The MIDI Out block's settings panel: what the block sends when its rackspace
    activates (program change, bank select, extra messages), its channel, transposition,
    key split, re-channelling, program-change pass-through and reset on deactivation,
    and for an OSC block its destination (address, IP and port, or a named OSC target;
    a target name that is not defined shows in red).

    Changes go into the block at once, through its parameters where it has them; the
    block posts refreshFromBlock after its own changes.

    Threads: message thread.
*/
class MIDIMessageSenderEditorComponent : public juce::Component,
                                         private juce::Button::Listener,
                                         private juce::ComboBox::Listener,
                                         private juce::Label::Listener
{
public:
    explicit MIDIMessageSenderEditorComponent (MIDIMessageSender& block);
    ~MIDIMessageSenderEditorComponent() override;

    static constexpr int designWidth = 640, designHeight = 480;

    /** Sets every control from the block without calling any handler. */
    void refreshFromBlock();

    /** Shows or hides the OSC destination controls. */
    void setOSCControlsVisible (bool visible);

    /** Empties the patch name (label and block). */
    void clearPatchName();

    /** The target name in the target label: plain, known, or red when not defined. */
    void showOSCTargetStatus();

    /** Lets the performer pick a defined OSC target for the block. */
    void selectOSCTarget();

    /** Asks for a defined OSC target and looks it up: false (after saying why) when
        the performer cancels, the name is not defined or its address is not four
        dot-separated numbers. Used by the MIDI In block's editor too. */
    static bool chooseDefinedOSCTarget (juce::String& name, juce::String& ip, int& port);

    /** Opens the instrument definition dialog on the block. */
    void openInstrumentDialog();

    /** Opens the MIDI helper tool on the extra messages; the block gets the list the
        tool holds when it closes. */
    void editExtraMessages();

    /** A committed value of one of the number fields, as typing it would commit it. */
    void commitField (const juce::String& componentName, int value);

    /** A committed text of the IP or OSC address field. */
    void commitText (const juce::String& componentName, const juce::String& text);

    /** The "Reset on deactivation" switch as a click sets it (asks before switching it off). */
    void setResetOnSwitch (bool on);

    const juce::Array<TargetedMidiMessage>& getEditedMessages() const noexcept   { return editedMessages; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    MIDIMessageSender& block;
    juce::Array<TargetedMidiMessage> editedMessages;

    juce::TextEditor txtMIDIOut;
    KVColoredCheckbox tglSendProgramChange { "tglSendProgramChange" }, tglSendBankSelect { "tglSendBankSelect" },
        cbMapAllToThisChannel { "cbMapAllToThisChannel" },
        cbPassIncomingProgramChangeMessages { "cbPassIncomingProgramChangeMessages" },
        cbResetOnSwitch { "cbResetOnSwitch" };
    juce::Label headingProgram, labelMSB, labelLSB, labelChannel, labelTranspose, labelSemitones, labelLower, labelUpper,
        labelSplit, labelTargetIP, labelOSCAddress, labelPort, headingOther, headingSend, lblSelectedInstrument,
        labelOSCTargetName;
    juce::ComboBox cbMinNote, cbMaxNote;
    juce::TextButton btnInstrumentDialog, btnEditMidiMessages, btnSendNow, btnSelectOSCTarget;
    KVEditableLabel edtLabelOSCAddress { "edtLabelOSCAddress", {} };
    KVTouchKeypad::IntLabelWithDialpad sliderProgramChange { "sliderProgramChange", {} },
        sliderChannelNumber { "sliderChannelNumber", {} }, sliderBankMSB { "sliderBankMSB", {} },
        sliderBankLSB { "sliderBankLSB", {} }, sliderTranspose { "sliderTranspose", {} },
        sbTargetPort { "sbTargetPort", {} };
    KVTouchKeypad::IPAddressLabelWithDialpad edtLabelOSCTargetIPAddress { "edtLabelOSCTargetIPAddress", {} };
    juce::Component pnlOSCDivider;

    bool zeroBasedPC() const;
    void refreshMessageList();
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void labelTextChanged (juce::Label*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMessageSenderEditorComponent)
};
