#pragma once

#include "base/DialogService.h"
#include "setlist/SongDialogBase.h"
#include "setlist/SongDialogFields.h"
#include "ui/DblLabelWithDialpad.h"
#include "ui/IntLabelWithDialpad.h"
#include "ui/KVClickableLabel.h"
#include "ui/KVTextEditor.h"
#include "ui/KVToggleSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Song;

/**
    The content of the modal "Song Properties" dialog: a song's name, artist, key,
    transpose, tempo and signature override, the program change (with bank) it sends
    when it becomes active, and the name of its lyrics file. Nothing reaches the song
    before "OK", and "OK" with a blank name is refused ("Song name cannot be empty.").

    Without a screen (a test handler or KV_DIALOG_ANSWER) the dialog is answered as a
    box: describe() gives its fields, takeAnswer() puts the answer back.

    Threads: message thread.
*/
class SongPropertiesDialog : public SongDialogBase
{
public:
    explicit SongPropertiesDialog (Song* song);
    ~SongPropertiesDialog() override;

    /** True when the name is acceptable (shows the "Error" box when not). */
    bool checkName();

    /** Writes every field into the song and broadcasts "MSG_SONG_CHANGED". */
    void applyToSong();

    DialogService::Request describe() const;
    void takeAnswer (const DialogService::Request& answered);

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** Reads a leading decimal integer ("12.5" gives 12, "" and "x" give 0). */
    static int leadingInteger (const juce::String& text);

    static constexpr const char* noLyricsFile = "<none>";

    Song* const song;

    KVTextEditor edtName { "edtName" }, edtArtist { "edtArtist" };
    juce::ComboBox cbSongRootNote { "cbSongRootNote" }, cbMajorMinor { "cbMajorMinor" }, cbDenominator { "cbDenominator" };
    KVTouchKeypad::IntLabelWithDialpad sliderTranspose { "sliderTranspose", "0" };
    KVTouchKeypad::DblLabelWithDialpad sliderBPM { "sliderBPM", "120.0" };
    KVTouchKeypad::IntLabelWithDialpad lblNumerator { "lblNumerator", "4" };
    KVToggleSwitch toggleUseTimeInfo { "toggleUseTimeInfo" };
    KVClickableLabel labelUseTimeInfo { "labelUseTimeInfo", "Override global tempo" };
    KVToggleSwitch toggleSendPC { "toggleSendPC" };
    KVClickableLabel labelSendPC { "labelSendPC", "Send program change number when song activates" };
    juce::Label lblPC { "lblPC", "PC #" }, lblBank { "lblBank", "Bank #" }, lblMsb { "new label", "MSB" }, lblLsb { "new label", "LSB" };
    KVTouchKeypad::IntLabelWithDialpad sliderPCNumber { "sliderPCNumber", "1" };
    KVTouchKeypad::IntLabelWithDialpad sliderBankNumberMSB { "sliderBankNumberMSB", "0" };
    KVTouchKeypad::IntLabelWithDialpad sliderBankNumberLSB { "sliderBankNumberLSB", "0" };
    juce::Label lblChordProFile { "lblChordProFile", noLyricsFile };
    juce::TextButton btnClearChordPro { "Clear" }, btnSetChordProFile { "i" };
    juce::TextButton btnCancel { "Cancel" }, btnApply { "OK" };

private:
    juce::Label lblName { "new label", "Name:" }, lblArtist { "new label", "Artist:" }, lblKey { "new label", "Key:" };
    juce::Label lblTranspose { "new label", "Transpose:" }, lblSemitones { "new label", "semitones" };
    juce::Label labelTempo { "labelTempo", "Tempo:" }, labelTimeSignature { "labelTimeSignature", "Time Signature:" };
    juce::Label lblSlash { "new label", "/" }, lblLyrics { "new label", "Lyrics/Chord (ChordPro) File:" };

    const SongDialogFields::ProgramChange programChange { toggleSendPC, sliderPCNumber, sliderBankNumberMSB, sliderBankNumberLSB,
                                                          lblPC, lblBank, lblMsb, lblLsb,
                                                          "Send program change number when song activates" };

    void confirm() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongPropertiesDialog)
};

/** Shows the dialog for the song (clearName: a new song, its name field emptied) and
    returns true when the performer confirmed with "OK". After "OK" the song is selected
    again when it is the current song, so that its new settings take effect. */
bool showSongPropertiesDialog (Song* song, bool clearName);
