#pragma once

#include "base/DialogService.h"
#include "midi/TargetedMidiMessage.h"
#include "setlist/SongDialogBase.h"
#include "setlist/SongDialogFields.h"
#include "ui/DblLabelWithDialpad.h"
#include "ui/IntLabelWithDialpad.h"
#include "ui/KVClickableLabel.h"
#include "ui/KVToggleSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Setlist;
class SongPart;

/**
    The content of the modal "Song Part Properties" dialog: a song part's name, its
    tempo and signature override, the MIDI messages it sends when it becomes active and
    the program change (with bank) that selects it in the current setlist, which may be
    copied to the other setlists holding the song.

    OK checks first and writes only when every check has passed: a program change that
    another part holds ("Assignment conflict") or a declined override of the automatic
    mapping keeps the dialog open with the part and the setlists untouched, so Cancel
    afterwards leaves everything as it was ("Send Now" has sent, though).

    Without a screen (a test handler or KV_DIALOG_ANSWER) the dialog is answered as a
    box: describe() gives its fields, takeAnswer() puts the answer back.

    Threads: message thread.
*/
class SongPartPropertiesDialog : public SongDialogBase
{
public:
    explicit SongPartPropertiesDialog (SongPart* part);
    ~SongPartPropertiesDialog() override;

    /** Fills the fields from the part and the working messages. */
    void loadFromSongPart();

    /** OK's work: the checks, then the writes; false when the dialog stays open. */
    bool applyToSongPart();

    /** One line per message: target, ": ", description. */
    static juce::StringArray targetedMidiMessagesToStrings (const juce::Array<TargetedMidiMessage>& messages);

    DialogService::Request describe() const;
    void takeAnswer (const DialogService::Request& answered);

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    SongPart* const part;
    juce::Array<TargetedMidiMessage> workingMessages;
    Setlist* setlist = nullptr;
    int songIndex = -1, partIndex = -1;
    bool hadProgramChange = false;
    int initialProgram = -1, initialBank = -1;

    juce::TextEditor edtName { "edtName" };
    KVTouchKeypad::DblLabelWithDialpad sliderBPM { "sliderBPM", "120.0" };
    KVTouchKeypad::IntLabelWithDialpad lblNumerator { "lblNumerator", "4" };
    juce::ComboBox cbDenominator { "cbDenominator" };
    KVToggleSwitch tglChangeTimeInfo { "tglChangeTimeInfo" };
    KVClickableLabel labelChangeTimeInfo { "labelChangeTimeInfo", "Override global tempo" };
    KVToggleSwitch toggleUsePC { "toggleUsePC" };
    KVClickableLabel labelSendPC { "labelSendPC", "Assign program change number for this song part" };
    juce::Label lblPC { "lblPC", "PC #" }, lblBank { "lblBank", "Bank #" }, lblMsb { "new label", "MSB" }, lblLsb { "new label", "LSB" };
    KVTouchKeypad::IntLabelWithDialpad sliderPCNumber { "sliderPCNumber", "1" };
    KVTouchKeypad::IntLabelWithDialpad sliderBankNumberMSB { "sliderBankNumberMSB", "0" };
    KVTouchKeypad::IntLabelWithDialpad sliderBankNumberLSB { "sliderBankNumberLSB", "0" };
    juce::GroupComponent grpMIDI { "grpMIDI", "MIDI messages to send when this song part gets activated" };
    juce::TextButton btnEditMidiMessages { "Edit..." }, btnSendNow { "Send Now" };
    juce::TextEditor txtMIDIOut { "txtMIDIOut" };
    juce::TextButton btnApply { "OK" }, btnCancel { "Cancel" };

private:
    juce::Label lblName { "new label", "Name:" };
    juce::Label labelTempo { "labelTempo", "Tempo:" }, labelTimeSignature { "labelTimeSignature", "Time Signature:" };
    juce::Label lblSlash { "new label", "/" };

    const SongDialogFields::ProgramChange programChange { toggleUsePC, sliderPCNumber, sliderBankNumberMSB, sliderBankNumberLSB,
                                                          lblPC, lblBank, lblMsb, lblLsb,
                                                          "Assign program change number for this song part" };

    void openMidiHelperTool();
    void refreshMessageText();
    void confirm() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongPartPropertiesDialog)
};

/** Shows the dialog for the part (nothing for null); after OK the part's song is
    selected again when it is the current song, so that the new settings take effect. */
void showSongPartPropertiesDialog (SongPart* part);
