/*
 * Edits the values kept in a song itself: name, artist, key, transpose, tempo, lyrics file and the
 * program change to send. The constructor copies them into the controls, and the song stays
 * untouched until applyToSong() writes them back together under the collection's ModelLock.
 * applyToSong() does no checking, so both ways of confirming, confirm() on screen and the callback
 * in runSongDialog(), must call checkName() first. showSongPropertiesDialog() runs the dialog and,
 * after OK, selects the song again if it is the current one.
 */
#include "setlist/SongPropertiesDialog.h"

#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "base/ProgramChangeKey.h"
#include "engine/EngineContext.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "ui/DeferredFocus.h"
#include "ui/DescribedDialog.h"
#include "ui/KVModalDialogWindow.h"

namespace
{
const juce::Colour separatorColour (0xffc5c3cf);
using SongDialogFields::setUpLabel;
using SongDialogFields::valueCharacters;

// Whether program numbers are shown from 0. A null song or one without a context gives false, so
// numbers then start at 1.
bool zeroBased (const Song* song)
{
    auto* context = song != nullptr ? song->findContext() : nullptr;
    return context != nullptr && context->getBoolOption (OptionKeys::zeroBasedPC);
}

// Does nothing for a null song or for one that is in no collection, so callers need no check of
// their own.
void broadcastSongChanged (const Song* song)
{
    if (auto* c = song != nullptr ? song->getCollection() : nullptr)
        c->broadcast (NotificationNames::songChanged);
}

// Field labels of the dialog described as a box.
const char* const nameField = "Name:";
// These labels are also the keys by which takeAnswer() recognises a field. describe() and
// takeAnswer() must therefore use the same constants.
const char* const artistField = "Artist:";
const char* const transposeField = "Transpose:";
const char* const lyricsField = "Lyrics/Chord (ChordPro) File:";
} // namespace

// Reads the number at the start of a text and ignores what follows it. " 12 st" gives 12 and "-3"
// gives -3, while a text without a leading number gives 0.
int SongPropertiesDialog::leadingInteger (const juce::String& text)
{
    return text.trimStart().getIntValue();
}

// Sets up ranges and list entries first and fills in the song's values last, since a selection by
// index needs the entries to exist. A null song leaves the controls at their defaults.
SongPropertiesDialog::SongPropertiesDialog (Song* s) : song (s)
{
    for (auto* l : { &lblName, &lblArtist, &lblKey, &labelTempo, &labelTimeSignature })
        setUpLabel (*l, juce::Justification::centredRight);
    for (auto* l : { &lblTranspose, &lblSemitones, &lblSlash, &lblLyrics, &lblChordProFile })
        setUpLabel (*l, juce::Justification::centredLeft);
    for (auto* l : { &labelUseTimeInfo, &labelSendPC })
        setUpLabel (*l, juce::Justification::centredLeft);

    SongDialogFields::setUpTempo (labelTempo, labelTimeSignature, labelUseTimeInfo, sliderBPM, lblNumerator, cbDenominator);
    programChange.setUp (zeroBased (song));
    lblChordProFile.setTooltip ("Lyrics/chords (ChordPro) file for this song ");

    for (auto* e : { &edtName, &edtArtist })
    {
        e->setMultiLine (false);
        e->setReturnKeyStartsNewLine (false);
        e->setCaretVisible (true);
        e->addListener (this);
    }
    edtName.setSelectAllWhenFocused (true);
    edtName.hintText = "<song name>";
    edtArtist.hintText = "<artist>";

    cbSongRootNote.setEditableText (false);
    cbSongRootNote.setTextWhenNoChoicesAvailable ("(no choices)");
    cbSongRootNote.setTooltip ("Select the root note this song is performed in");
    // Item ids start at 1 because a ComboBox reserves 0 for "nothing selected". The rest of the
    // code works with the item index, which equals the song's rootNote from 0 to 11.
    for (int i = 0; i < 12; ++i)
        cbSongRootNote.addItem (Song::getKeyName (i), i + 1);
    cbSongRootNote.setSelectedItemIndex (0, juce::dontSendNotification);

    cbMajorMinor.setEditableText (false);
    // The order matters: index 0 is major and index 1 is minor, and both loading and applyToSong()
    // rely on it.
    cbMajorMinor.addItem ("major", 1);
    cbMajorMinor.addItem ("minor", 2);
    cbMajorMinor.setTextWhenNothingSelected ("major");
    cbMajorMinor.setTextWhenNoChoicesAvailable ("(no choices)");
    cbMajorMinor.setTooltip ("Select major or minor key for this song");

    for (auto* c : { &cbSongRootNote, &cbMajorMinor, &cbDenominator })
        c->addListener (this);

    // Limits the offset to four octaves in either direction, as 48 semitones are 4 times 12.
    sliderTranspose.setRange (-48.0, 48.0, valueCharacters);
    sliderTranspose.setTooltip ("Set a relative transpose offset when playing this song");

    btnClearChordPro.setName ("btnClearChordPro");
    btnClearChordPro.setTooltip ("Set the song lyrics/chords file to none");
    btnSetChordProFile.setName ("btnSetChordProFile");
    btnSetChordProFile.setTooltip ("Select the lyrics/chords file for this song");
    btnCancel.setName ("btnCancel");
    btnApply.setName ("btnApply");

    for (auto* b : std::initializer_list<juce::Button*> { &btnClearChordPro, &btnSetChordProFile, &btnCancel, &btnApply, &toggleSendPC })
        b->addListener (this);

    linkLabelToToggle (toggleUseTimeInfo, labelUseTimeInfo);
    linkLabelToToggle (toggleSendPC, labelSendPC);

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &lblName, &edtName, &lblArtist, &edtArtist, &lblKey, &cbSongRootNote, &cbMajorMinor, &lblTranspose,
             &sliderTranspose, &lblSemitones, &labelTempo, &sliderBPM, &labelTimeSignature, &lblNumerator, &lblSlash,
             &cbDenominator, &toggleUseTimeInfo, &labelUseTimeInfo, &toggleSendPC, &labelSendPC, &lblPC, &sliderPCNumber,
             &lblBank, &sliderBankNumberMSB, &lblMsb, &sliderBankNumberLSB, &lblLsb, &lblLyrics, &lblChordProFile,
             &btnClearChordPro, &btnSetChordProFile, &btnCancel, &btnApply })
        addAndMakeVisible (c);

    // The song's values.
    if (song != nullptr)
    {
        edtName.setText (song->getName(), true);
        edtArtist.setText (song->artist, true);
        cbSongRootNote.setSelectedItemIndex (song->rootNote, juce::dontSendNotification);
        cbMajorMinor.setSelectedItemIndex (song->usesMinorKey ? 1 : 0, juce::dontSendNotification);
        sliderTranspose.setValue (song->transpose, juce::dontSendNotification);
        sliderBPM.setValue (song->bpm, juce::dontSendNotification);
        lblNumerator.setValue (song->sigNum, juce::dontSendNotification);
        cbDenominator.setText (juce::String (song->sigDen), juce::dontSendNotification);
        toggleUseTimeInfo.setToggleState (song->overrideTime, juce::dontSendNotification);
        toggleSendPC.setToggleState (song->sendPC, juce::dontSendNotification);
        // An empty file name is shown as the noLyricsFile text. applyToSong() turns that text back
        // into an empty name, so the two places must agree.
        lblChordProFile.setText (song->lyricsFile.isEmpty() ? juce::String (noLyricsFile) : song->lyricsFile, juce::dontSendNotification);
        // The number and bank are shown even if the song does not send them, so they are still
        // there when the user switches the toggle on.
        programChange.show (song->pcToSend, song->bankToSend, zeroBased (song));
    }

    // The toggle was set without a notification, so buttonClicked() did not run. This call brings
    // the number fields in line with it, and with a null song it follows the toggle's default.
    programChange.setEnabled (toggleSendPC.getToggleState());
    // Triggers resized(), so it comes after the controls have been added and filled.
    setSize (400, 420);
}

SongPropertiesDialog::~SongPropertiesDialog()
{
    edtName.removeListener (this);
    edtArtist.removeListener (this);
}

void SongPropertiesDialog::paint (juce::Graphics& g)
{
    g.fillAll (KVModalDialogWindow::getDialogBackground());
    g.setColour (separatorColour);
    // The lines run through the gaps between the groups that resized() places. The artist row ends
    // at y = 64 and the key row starts at 88, with a line at 73 between them. The lowest, at 380,
    // lies between the lyrics row, which ends at 373, and the buttons, which start at 388.
    for (int y : { 73, 161, 230, 320, 380 })
        g.fillRect (-1, y, getWidth() + 1, 1);
}

// Some controls in a row have fixed positions and others are measured from the right edge, so they
// line up only at the width of 400 set in the constructor. There the tempo toggle spans x = 400 -
// 296 = 104 to 128, exactly where its label begins. Another width would pull such pairs apart.
void SongPropertiesDialog::resized()
{
    const int w = getWidth(), h = getHeight();
    lblName.setBounds (8, 8, 64, 24);
    edtName.setBounds (80, 8, w - 94, 24);
    lblArtist.setBounds (8, 40, 64, 24);
    edtArtist.setBounds (80, 40, w - 94, 24);
    lblKey.setBounds (24, 88, 48, 24);
    cbSongRootNote.setBounds (80, 88, 72, 24);
    cbMajorMinor.setBounds (160, 88, 80, 24);
    lblTranspose.setBounds (0, 126, 80, 24);
    sliderTranspose.setBounds (88, 128, 44, 20);
    lblSemitones.setBounds (136, 126, 88, 24);
    labelTempo.setBounds (w - 384, 175, 64, 20);
    sliderBPM.setBounds (90, 175, 56, 20);
    labelTimeSignature.setBounds (w - 247, 175, 104, 20);
    lblNumerator.setBounds (256, 176, 36, 20);
    lblSlash.setBounds (w - 114, 172, 22, 24);
    cbDenominator.setBounds (w - 98, 176, 48, 20);
    toggleUseTimeInfo.setBounds (w - 296, 202, 24, 16);
    labelUseTimeInfo.setBounds (128, 202, 152, 16);
    toggleSendPC.setBounds (w - 384, 242, 24, 16);
    labelSendPC.setBounds (40, 238, 328, 24);
    programChange.place (260, { 48, 260, 54, 24 }, { 50, 284, 54, 26 });
    lblLyrics.setBounds (0, 331, 216, 16);
    lblChordProFile.setBounds (8, 355, w - 88, 16);
    btnClearChordPro.setBounds (326, 355, 39, 18);
    btnSetChordProFile.setBounds (w - 32, 355, 24, 18);
    btnCancel.setBounds (w - 176, h - 32, 80, 24);
    btnApply.setBounds (w - 88, h - 32, 80, 24);

    DeferredFocus::grabWhenShowing (edtName);
}

// Rejects a name that is empty or only spaces, and tells the user so. It changes nothing, so the
// caller just has to stop when it returns false.
bool SongPropertiesDialog::checkName()
{
    if (edtName.getText().trim().isNotEmpty())
        return true;

    DialogService::showMessage (DialogService::Icon::info, "Error", "Song name cannot be empty.");
    return false;
}

void SongPropertiesDialog::applyToSong()
{
    if (song == nullptr)
        return;

    // Marks the gig as changed after a write. It looks up the collection on each call and does
    // nothing for a song that has none.
    auto changed = [this] { if (auto* c = song->getCollection()) c->markGigChanged(); };
    const bool zero = zeroBased (song);

    {
        auto* c = song->getCollection();
        // The lock is optional because a song without a collection has no model to lock. With one,
        // it is held over all the writes below, so code that takes the same lock sees either the
        // old values or the new ones, not a mixture.
        std::unique_ptr<SetlistCollection::ModelLock> lock (c != nullptr ? new SetlistCollection::ModelLock (*c) : nullptr);

        song->setName (edtName.getText());                                  changed();
        song->artist = edtArtist.getText();                                 changed();
        song->rootNote = cbSongRootNote.getSelectedItemIndex();             changed();
        song->usesMinorKey = cbMajorMinor.getSelectedItemIndex() == 1;      changed();
        // The number is parsed from the field's text, so "-3" is stored as -3. A text without a
        // number becomes 0, which means no transposing.
        song->transpose = leadingInteger (sliderTranspose.getText());       changed();
        song->overrideTime = toggleUseTimeInfo.getToggleState();            changed();
        song->bpm = (float) sliderBPM.getText().getDoubleValue();           changed();
        song->sigNum = leadingInteger (lblNumerator.getText());             changed();
        song->sigDen = leadingInteger (cbDenominator.getText());            changed();

        const auto lyrics = lblChordProFile.getText();
        // The placeholder text must not be stored as if it were a file name, so it becomes an
        // empty string here.
        song->setLyricsFile (lyrics == noLyricsFile ? juce::String() : lyrics);

        song->sendPC = toggleSendPC.getToggleState();                       changed();
        // Undoes the shift used for display: "1" is stored as 0 normally and as 1 with the
        // zero-based option. Number and bank are stored even when sendPC is off, so they reappear
        // the next time the dialog opens.
        song->pcToSend = leadingInteger (sliderPCNumber.getText()) - (zero ? 0 : 1);   changed();
        song->bankToSend = ProgramChangeKey::bankFromBankSelect (leadingInteger (sliderBankNumberMSB.getText()),
                                                                 leadingInteger (sliderBankNumberLSB.getText()));     changed();
    }

    // Sent after the block above has released the lock, so listeners are called with the song
    // complete and the model free.
    broadcastSongChanged (song);
}

void SongPropertiesDialog::confirm()
{
    // On an empty name finish() is not called, so the dialog stays open and the user can correct
    // it.
    if (checkName())
    {
        applyToSong();
        finish (1);
    }
}

void SongPropertiesDialog::buttonClicked (juce::Button* button)
{
    if (button == &btnApply)
    {
        confirm();
    }
    else if (button == &btnCancel)
    {
        finish (0);
    }
    else if (button == &btnClearChordPro)
    {
        // Changes only the label. The song loses its lyrics file when OK is pressed, and Cancel
        // keeps it.
        lblChordProFile.setText (noLyricsFile, juce::dontSendNotification);
    }
    else if (button == &btnSetChordProFile)
    {
        DialogService::showMessage (DialogService::Icon::info, "Song Lyrics/Chords",
                                    "Please use the song lyrics/chords viewer to load your lyrics/chords (ChordPro) file for this song.\n"
                                    "Korvane will automatically remember and auto-load that file when you switch to this song again.");
    }
    else if (button == &toggleSendPC)
    {
        programChange.setEnabled (toggleSendPC.getToggleState());
    }
}

// Key, tempo and signature are not offered as fields. When the dialog is answered as a box,
// applyToSong() writes them back from the controls as they were loaded.
DialogService::Request SongPropertiesDialog::describe() const
{
    using F = DialogService::Field;
    DialogService::Request request (DialogService::Icon::none, "Song Properties", {}, { "OK", "Cancel" });
    request.fields.push_back (F::makeText (nameField, edtName.getText()));
    request.fields.push_back (F::makeText (artistField, edtArtist.getText()));
    request.fields.push_back (F::makeText (transposeField, sliderTranspose.getText()));
    programChange.describe (request);
    request.fields.push_back (F::makeText (lyricsField, lblChordProFile.getText()));
    return request;
}

void SongPropertiesDialog::takeAnswer (const DialogService::Request& answered)
{
    // Each field finds its control by label, whatever its position. Unknown labels fall through to
    // the program change fields, so a field added to describe() needs a branch before the last
    // one. The transpose text is taken as it is and parsed only in applyToSong().
    for (auto& f : answered.fields)
    {
        if (f.label == nameField)            edtName.setText (f.text, false);
        else if (f.label == artistField)     edtArtist.setText (f.text, false);
        else if (f.label == transposeField)  sliderTranspose.setText (f.text, juce::dontSendNotification);
        else if (f.label == lyricsField)     lblChordProFile.setText (f.text, juce::dontSendNotification);
        else                                 programChange.take (f);
    }
}

//==============================================================================
namespace
{
/** Runs the dialog on screen, or answers it as a box; 1 when confirmed. */
int runSongDialog (SongPropertiesDialog& content)
{
    const DescribedDialog dialog { [&] { return content.describe(); },
                                   [&] (const DialogService::Request& answered) { content.takeAnswer (answered); },
                                   [&]
                                   {
                                       // Returning false here keeps an answer with an empty name
                                       // from being applied, just as confirm() does on screen.
                                       if (! content.checkName())
                                           return false;
                                       content.applyToSong();
                                       return true;
                                   } };

    // The condition tests whether there is an answer at all, not whether it was yes. A cancelled
    // box therefore returns 0 here and does not go on to open the window.
    if (const auto answered = dialog.answerWithoutScreen())
        return *answered ? 1 : 0;

    return KVModalDialogWindow::runModally (content, "Song Properties", nullptr, 0, false, &content.edtName);
}
} // namespace

// Returns true only if the user confirmed, so a caller can tell a finished edit from a cancelled
// one. A null song counts as not confirmed.
bool showSongPropertiesDialog (Song* song, bool clearName)
{
    if (song == nullptr)
        return false;

    SongPropertiesDialog content (song);
    // Clears just the text field. The user has to enter a name before OK is accepted, while Cancel
    // leaves the song with the name it had.
    if (clearName)
        content.edtName.setText ({}, false);

    if (runSongDialog (content) != 1)
        return false;

    broadcastSongChanged (song);

    if (auto* c = song->getCollection())
    {
        // The lock spans both the comparison and the selection, so the current song cannot change
        // between the two under code that takes the same lock.
        const SetlistCollection::ModelLock lock (*c);
        auto* setlist = c->getCurrentSetlist();

        // Only the current song is selected again, so editing another one does not switch songs. A
        // song without parts has no valid part index, and -1 is passed instead.
        if (setlist != nullptr && setlist->getCurrentSong() == song)
            setlist->selectSong (setlist->getCurrentSongIndex(), song->getNumParts() > 0 ? song->getCurrentPartIndex() : -1);
    }

    return true;
}
