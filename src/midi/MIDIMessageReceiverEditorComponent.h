#pragma once

#include "midi/MIDIMessageReceiver.h"
#include "ui/IPAddressLabelWithDialpad.h"
#include "ui/IntLabelWithDialpad.h"
#include "ui/KVClickableLabel.h"
#include "ui/KVColoredCheckbox.h"
#include "ui/KVEditableLabel.h"
#include "ui/KVNoteDisplayComponent.h"
#include "ui/KVToggleSwitch.h"
#include "widgets/KVVisualScaleEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/**
    The MIDI In block's settings panel: the channel grid (which source channels pass
    and where each goes), transpose, the keyboard split with its two Learn buttons,
    keyboard inversion, the velocity range, output range and curve, event blocking,
    the mono modes, MIDI merge and the OSC patchbay section (shown only while the
    option "MidiInOSCPatchbayAllowed" is on).

    Every control writes the block (its parameters, or its merge and OSC settings);
    nothing is cached here: refreshFromBlock re-reads every control from the block,
    and the editor runs it whenever the block reports a change.

    Threads: message thread.
*/
class MIDIMessageReceiverEditorComponent : public juce::Component,
                                           private juce::ComboBox::Listener,
                                           private juce::Button::Listener,
                                           private juce::Label::Listener
{
public:
    explicit MIDIMessageReceiverEditorComponent (MIDIMessageReceiver& block);
    ~MIDIMessageReceiverEditorComponent() override;

    static constexpr int designWidth = 680, designHeight = 450;

    /** Sets every control from the block without calling any handler. */
    void refreshFromBlock();

    /** Shows a note the block passed: the note display and the curve's marker. */
    void showIncomingNote (int note, int inputVelocity);

    //==============================================================================
    // The OSC patchbay section
    void setOscControlsVisible (bool visible);
    void updateOscPatchbayAvailability();
    bool canEnablePatchbay();
    void selectOscTarget();
    void updateTargetNameLabel();

    /** A new value of the IP address field (the dial pad's value callback). */
    void ipAddressEntered (const juce::String& text);

    /** A new value of the port field (the dial pad's value callback). */
    void portEntered (int port);

    //==============================================================================
    /** The "..." menu's actions (item ids of showRechannelizeMenu). */
    enum RechannelizeItem { resetAllChannels = 1, blockAllChannels = 2, rechannelizeAllBase = 100 };
    void applyRechannelizeItem (int itemId);

    /** The Learn buttons: which end a played note sets (the block keeps it too). */
    bool isLearningMinNote() const   { return btnLearnMinNote.getToggleState(); }
    bool isLearningMaxNote() const   { return btnLearnMaxNote.getToggleState(); }

    /** The colour a destination label shows for channel i's output m (0: off). */
    static juce::Colour destinationColour (int channelIndex, int destination);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    MIDIMessageReceiver& block;

    // The channel grid, column by column.
    std::array<KVColoredCheckbox, 16> sourceBoxes;
    std::array<juce::Label, 16> channelNumbers, arrowLabels;
    std::array<std::unique_ptr<KVTouchKeypad::IntLabelWithDialpad>, 16> destinations;

    juce::Label captionTranspose, captionChannelMappings, captionLower;
    juce::ComboBox cbMinNote { "cbMinNote" };
    juce::Label captionUpper;
    juce::ComboBox cbMaxNote { "cbMaxNote" };
    juce::Label captionSemitones, captionKeyboardSplit, captionSourceChannels, captionDestinationChannels;
    juce::Component pnlLabels;
    juce::Label captionMin, captionVelocity, captionMax;
    juce::ComboBox cbVelocityOutMethod { "cbVelocityOutMethod" };
    juce::Label captionFrom, captionTo;
    KVColoredCheckbox cbBlockNoteOn { "cbBlockNoteOn" }, cbBlockNoteOff { "cbBlockNoteOff" },
        cbBlockPitchbend { "cbBlockPitchbend" }, cbBlockCC { "cbBlockCC" }, cbBlockAftertouch { "cbBlockAftertouch" },
        cbBlockPolytouch { "cbBlockPolytouch" };
    juce::Label captionEventBlocking;
    KVColoredCheckbox cbPlayLowestOnly { "cbPlayLowestOnly" }, cbPlayHighestOnly { "cbPlayHighestOnly" };
    juce::Label captionMonophonic;
    KVColoredCheckbox cbBlockCCVolume { "cbBlockCCVolume" }, cbBlockCCSustain { "cbBlockCCSustain" },
        cbBlockModWheel { "cbBlockModWheel" };
    juce::TextButton btnLearnMinNote { "btnLearnMinNote" }, btnLearnMaxNote { "btnLearnMaxNote" },
        btnInvertAll { "btnInvertAll" };
    KVToggleSwitch cbSendOSC { "cbSendOSC" };
    juce::Label labelTargetOSC, labelOSCAddress;
    KVVisualScaleEditor::VSEButton btnVelocityScale { "btnVelocityScale" };
    KVNoteDisplayComponent fNoteDisplay;
    KVColoredCheckbox cbIgnoreGlobalTranpose { "cbIgnoreGlobalTranpose" }, cbEnableMidiMerge { "cbEnableMidiMerge" };
    KVEditableLabel edtLabelOSCAddress { "edtLabelOSCAddress", {} };
    KVTouchKeypad::IPAddressLabelWithDialpad edtLabelTargetIPAddress { "edtLabelTargetIPAddress", "127.0.0.1" };
    KVClickableLabel labelSendOSC { "labelSendOSC", "Enable OSC Patchbay" };
    KVTouchKeypad::IntLabelWithDialpad sliderTranspose { "sliderTranspose", "0" },
        sliderMinVelocity { "sliderMinVelocity", {} }, sliderMaxVelocity { "sliderMaxVelocity", {} },
        sliderMaxScale { "sliderMaxScale", {} }, sliderMinScale { "sliderMinScale", {} };
    KVColoredCheckbox cbBlockCCExpression { "cbBlockCCExpression" };
    KVTouchKeypad::IntLabelWithDialpad sbTargetPort { "sbTargetPort", "1" };
    KVColoredCheckbox cbInvertKeyboard { "cbInvertKeyboard" }, cbResetAfterChannelChange { "cbResetAfterChannelChange" },
        cbBlockSysex { "cbBlockSysex" };
    juce::TextButton btnSelectOSCTarget { "btnSelectOSCTarget" };
    juce::Label labelOSCTargetName;
    juce::TextButton btnRechannelizeOptions { "btnRechannelizeOptions" };

    /** The check boxes that stand for one parameter each, with it. */
    struct ParameterBox
    {
        juce::Button* box;
        int parameter;
    };
    std::vector<ParameterBox> parameterBoxes;

    /** The event-blocking boxes in the order "invert all" walks them. */
    std::vector<juce::Button*> eventBoxes() ;

    void setChannelOutput (int channelIndex, int destination);
    void sourceBoxClicked (int channelIndex);
    void learnButtonClicked (juce::TextButton& clicked);
    void invertAllEvents();
    void sendOscSwitched();
    void oscAddressEdited();
    void showRechannelizeMenu();

    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void labelTextChanged (juce::Label*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMessageReceiverEditorComponent)
};
