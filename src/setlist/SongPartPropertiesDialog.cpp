/*
 * Lets the user edit one song part together with the program change that selects it in the current
 * setlist. The constructor reads the part's place and assignment from the model and copies its
 * MIDI messages into workingMessages, which the editor tool and "Send Now" use from then on. OK
 * goes through applyToSongPart(), which writes the part and its assignments. Setlists are read and
 * written under the collection's ModelLock, and each lock is released before a message box opens,
 * so code that adds a question must keep that order. showSongPartPropertiesDialog() runs it all,
 * on screen or as an answered box.
 */
#include "setlist/SongPartPropertiesDialog.h"

#include "base/MidiMessageDescription.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "base/ProgramChangeKey.h"
#include "ui/DeferredFocus.h"
#include "ui/ProgramAndTargetQuestions.h"
#include "engine/EngineContext.h"
#include "midi/MidiHelperToolEditorComponent.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "ui/DescribedDialog.h"
#include "ui/KVModalDialogWindow.h"
#include "ui/MessageBoxes.h"

namespace
{
const juce::Colour separatorColour (0xffc5c3cf);
using SongDialogFields::setUpLabel;

/** The collection of the part's song, or null. */
SetlistCollection* collectionOf (const SongPart* part)
{
    auto* song = part != nullptr ? part->getSong() : nullptr;
    return song != nullptr ? song->getCollection() : nullptr;
}

// Whether program numbers are shown from 0 instead of 1. Without a collection there is no option
// to ask, so the answer is false and numbers count from 1.
bool zeroBased (const SongPart* part)
{
    auto* c = collectionOf (part);
    return c != nullptr && c->getContext().getBoolOption (OptionKeys::zeroBasedPC);
}

// Field labels of the dialog described as a box.
const char* const nameField = "Name:";
} // namespace

juce::StringArray SongPartPropertiesDialog::targetedMidiMessagesToStrings (const juce::Array<TargetedMidiMessage>& messages)
{
    juce::StringArray lines;
    for (auto& m : messages)
        lines.add (m.target + ": " + getMidiMessageDescription (m.message));
    return lines;
}

// Sets up the controls first, then reads the model, because the program change fields need their
// range before show() fills them. The assignment is read here and not in loadFromSongPart(), so
// calling that method again refreshes the part's own values but leaves hadProgramChange and the
// initial numbers alone.
SongPartPropertiesDialog::SongPartPropertiesDialog (SongPart* p) : part (p)
{
    setUpLabel (lblName, juce::Justification::centredRight);
    for (auto* l : { &labelTempo, &labelTimeSignature })
        setUpLabel (*l, juce::Justification::centredRight);
    setUpLabel (lblSlash, juce::Justification::centredLeft);
    for (auto* l : { &labelChangeTimeInfo, &labelSendPC })
        setUpLabel (*l, juce::Justification::centredLeft);

    edtName.setMultiLine (false);
    edtName.setReturnKeyStartsNewLine (false);
    edtName.setSelectAllWhenFocused (true);
    edtName.addListener (this);

    // 1. Ranges.
    const bool zero = zeroBased (part);
    SongDialogFields::setUpTempo (labelTempo, labelTimeSignature, labelChangeTimeInfo, sliderBPM, lblNumerator, cbDenominator);
    programChange.setUp (zero);
    cbDenominator.addListener (this);

    btnEditMidiMessages.setName ("btnEditMidiMessages");
    btnEditMidiMessages.setTooltip ("Edit MIDI messages to send when this song part gets activated");
    btnSendNow.setName ("btnSendNow");
    btnSendNow.setTooltip ("Send MIDI messages now");
    btnApply.setName ("btnApply");
    btnCancel.setName ("btnCancel");

    for (auto* b : { &btnEditMidiMessages, &btnSendNow, &btnApply, &btnCancel })
        b->addListener (this);
    toggleUsePC.addListener (this);

    txtMIDIOut.setMultiLine (true, true);
    txtMIDIOut.setReadOnly (true);
    txtMIDIOut.setCaretVisible (false);
    txtMIDIOut.setPopupMenuEnabled (false);
    txtMIDIOut.setTooltip ("MIDI messages that will be sent out when this song part gets activated");

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &lblName, &edtName, &labelTempo, &sliderBPM, &labelTimeSignature, &lblNumerator, &lblSlash, &cbDenominator,
             &tglChangeTimeInfo, &labelChangeTimeInfo, &toggleUsePC, &labelSendPC, &lblPC, &sliderPCNumber, &lblBank,
             &sliderBankNumberMSB, &lblMsb, &sliderBankNumberLSB, &lblLsb, &grpMIDI, &btnEditMidiMessages, &btnSendNow,
             &txtMIDIOut, &btnCancel, &btnApply })
        addAndMakeVisible (c);

    // 2.-4. The setlist, the indexes and the program change the part has there.
    if (auto* c = collectionOf (part))
    {
        const SetlistCollection::ModelLock lock (*c);
        setlist = c->getCurrentSetlist();

        if (setlist != nullptr && part != nullptr)
        {
            // Both indexes keep their -1 when there is no current setlist. applyToSongPart() tests
            // them for being negative before it touches any assignment.
            songIndex = setlist->indexOfSong (part->getSong());
            partIndex = part->getSong()->getCurrentPartIndex();
            int program = -1, bank = 0;
            splitProgramAndBank (setlist->getProgramChangeForSongPart (songIndex, partIndex), program, bank);

            // A negative program means that the part has no assignment. The toggle then stays off
            // and initialProgram stays -1.
            if (program >= 0)
            {
                toggleUsePC.setToggleState (true, juce::dontSendNotification);
                programChange.show (program, bank, zero);
                // These three values record the state at opening. applyToSongPart() compares them
                // with the final fields to decide whether other setlists need to be asked about.
                hadProgramChange = true;
                initialProgram = program;
                initialBank = bank;
            }
        }
    }

    // 5.-7.
    if (part != nullptr)
        workingMessages = part->getMidiMessages();

    linkLabelToToggle (tglChangeTimeInfo, labelChangeTimeInfo);
    linkLabelToToggle (toggleUsePC, labelSendPC);
    // Setting the size triggers resized(), which places the controls, so the members it positions
    // must be ready by now.
    setSize (420, 420);
    txtMIDIOut.setEnabled (false);
    loadFromSongPart();

    // 8. A message target that cannot be reached is told over the open dialog.
    if (part != nullptr)
    {
        // The warning is posted to the message queue, so it appears only after this constructor
        // has returned. The text is captured by value, which lets the callback run without
        // touching the dialog, even if that has closed meanwhile.
        const auto problem = part->checkMidiTargets();
        if (problem.isNotEmpty())
            juce::MessageManager::callAsync ([problem]
            {
                DialogService::showMessage (DialogService::Icon::warning, "Error in midi out data.", problem);
            });
    }
}

SongPartPropertiesDialog::~SongPartPropertiesDialog()
{
    edtName.removeListener (this);
}

// Fills the fields without notifications, so loading does not look like an edit by the user. With
// a null part the fields keep their defaults.
void SongPartPropertiesDialog::loadFromSongPart()
{
    if (part == nullptr)
        return;

    edtName.setText (part->getName(), false);
    tglChangeTimeInfo.setToggleState (part->overrideTime, juce::dontSendNotification);
    sliderBPM.setValue (part->bpm, juce::dontSendNotification);
    lblNumerator.setText (juce::String (part->sigNum), juce::dontSendNotification);
    cbDenominator.setText (juce::String (part->sigDen), juce::dontSendNotification);
    refreshMessageText();
    // The toggle was set without a notification, so buttonClicked() has not run for it. The number
    // fields have to be matched to its state by hand.
    programChange.setEnabled (toggleUsePC.getToggleState());
}

void SongPartPropertiesDialog::refreshMessageText()
{
    txtMIDIOut.setText (targetedMidiMessagesToStrings (workingMessages).joinIntoString ("\n"), false);
}

void SongPartPropertiesDialog::paint (juce::Graphics& g)
{
    g.fillAll (KVModalDialogWindow::getDialogBackground());
    g.setColour (separatorColour);
    // Each line lies in the gap between two groups of controls placed by resized(). For example,
    // the name field ends at y = 32 and the tempo row starts at 58, so the line at 47 separates
    // them. Moving a row there means moving its line here.
    for (int y : { 47, 111, 209, 369 })
        g.fillRect (0, y, getWidth(), 1);
}

// The button row hangs on the right and bottom edges, while most other controls have fixed
// positions. At the width of 420 set by the constructor, OK spans x = 324 to 404 and Cancel 236 to
// 316, which leaves 8 pixels between them.
void SongPartPropertiesDialog::resized()
{
    const int w = getWidth(), h = getHeight();
    lblName.setBounds (8, 8, 56, 24);
    edtName.setBounds (72, 8, w - 88, 24);
    labelTempo.setBounds (8, 58, 56, 20);
    sliderBPM.setBounds (72, 58, 56, 20);
    labelTimeSignature.setBounds (140, 58, 110, 20);
    lblNumerator.setBounds (256, 58, 36, 20);
    lblSlash.setBounds (296, 56, 22, 24);
    cbDenominator.setBounds (316, 58, 56, 20);
    tglChangeTimeInfo.setBounds (72, 84, 24, 16);
    labelChangeTimeInfo.setBounds (104, 80, 200, 24);
    toggleUsePC.setBounds (16, 124, 24, 16);
    labelSendPC.setBounds (48, 120, 340, 24);
    programChange.place (150, { 48, 150, 58, 24 }, { 48, 174, 58, 24 });
    grpMIDI.setBounds (8, 224, w - 16, 128);
    btnEditMidiMessages.setBounds (20, 244, 80, 24);
    btnSendNow.setBounds (w - 100, 244, 80, 24);
    txtMIDIOut.setBounds (20, 272, w - 40, 70);
    btnCancel.setBounds (w - 184, h - 36, 80, 24);
    btnApply.setBounds (w - 96, h - 36, 80, 24);

    DeferredFocus::grabWhenShowing (edtName);
}

//==============================================================================
bool SongPartPropertiesDialog::applyToSongPart()
{
    if (part == nullptr)
        return false;

    auto* c = collectionOf (part);
    const bool zero = zeroBased (part);
    // True when the part can be found in the current setlist. Otherwise the assignment is neither
    // checked nor stored, and only the part's own values are written. It also guarantees that c
    // and setlist are not null wherever store is true.
    const bool hasPlace = c != nullptr && setlist != nullptr && songIndex >= 0 && partIndex >= 0;
    const bool usePC = toggleUsePC.getToggleState();
    int program = -1, bank = 0;
    bool store = false;

    // The checks come first: nothing is written while the dialog may stay open.
    if (hasPlace && ! usePC)
    {
        // With the toggle off, program stays -1 and bank 0, and storing that pair means "no
        // assignment".
        store = true;
    }
    else if (hasPlace)
    {
        // Turns the shown number back into the stored one, which starts at 0. A field reading "5"
        // gives program 4 normally, and 5 when the zero-based option is on.
        program = sliderPCNumber.getText().getIntValue() - (zero ? 0 : 1);
        bank = ProgramChangeKey::bankFromBankSelect (sliderBankNumberMSB.getText().getIntValue(), sliderBankNumberLSB.getText().getIntValue());
        warnIfBankSelectRemapped (bank, "songpart");

        const int shown = program + (zero ? 0 : 1);
        int ownerSong = -1, ownerPart = -1;
        bool owned = false, automatic = false;
        juce::String ownerText, automaticSongName;

        {
            // The lock covers only the lookup. Names are copied into strings and the owner into
            // plain indexes, so the message boxes below can use them after the lock has gone.
            const SetlistCollection::ModelLock lock (*c);
            const auto& map = setlist->getProgramChangeMap();
            // The map is keyed by program and bank combined, so the same program number in two
            // banks makes two separate entries. The value holds the song index and the part index
            // of the owner.
            const auto found = map.find (Setlist::combine (program, bank));

            if (found != map.end())
            {
                owned = true;
                ownerSong = found->second.first;
                ownerPart = found->second.second;
                auto* song = setlist->getSong (ownerSong);
                auto* other = song != nullptr ? song->getPart (ownerPart) : nullptr;
                ownerText = (song != nullptr ? song->getName() : juce::String()) + " : " + (other != nullptr ? other->getName() : juce::String());
            }
            else if (program < 128 && bank == 0 && ! setlist->songHasAssignments (program)
                     && juce::isPositiveAndBelow (program, setlist->getNumSongs()))
            {
                // Without an explicit entry, a program in bank 0 selects the song at that index,
                // unless that song has assignments of its own. For example, program 3 entered for
                // a part of song 1 would take over the number of song 3, so the user is asked. For
                // a part of song 3 itself there is nothing to ask.
                automatic = program != songIndex;
                automaticSongName = setlist->getSong (program)->getName();
            }
        }

        // Finding this very part as the owner is no conflict. It is what happens when OK is
        // pressed with the number unchanged.
        if (owned && (ownerSong != songIndex || ownerPart != partIndex))
        {
            DialogService::showMessage (DialogService::Icon::info, "Assignment conflict",
                                        "Program Change " + juce::String (shown) + " is assigned to\n\"" + ownerText
                                            + "\"\n\nPlease select a different Program Change");
            return false;
        }

        if (automatic)
        {
            const auto answer = DialogService::show ({ DialogService::Icon::question, "Assignment conflict",
                                                       "Program Change " + juce::String (shown) + " is automatically assigned to\n\""
                                                           + automaticSongName + "\"\n\n"
                                                           "Assigning this PC message here will override the automatic mapping to that Song(Part).\n"
                                                           "Are you sure you want to do this?",
                                                       { "Yes", "No" } });
            // The answer is the index of the button, so 0 is "Yes". Any other answer leaves before
            // the first write and keeps the dialog open.
            if (answer != 0)
                return false;
        }

        // An entry that is still owned at this point belongs to this part already, with the same
        // program and bank, so there is nothing to store.
        store = ! owned;
    }

    // The checks passed: write the part, then the assignment.
    {
        // The lock is held through a pointer because it can be taken only if there is a
        // collection. A part without one is still written, just without a lock. It lasts to the
        // end of the block, so the part's values and the assignment change together.
        std::unique_ptr<SetlistCollection::ModelLock> lock (c != nullptr ? new SetlistCollection::ModelLock (*c) : nullptr);
        part->setName (edtName.getText());
        part->overrideTime = tglChangeTimeInfo.getToggleState();
        // The values are taken from the text of the fields, so what counts is what the user sees
        // in them.
        part->bpm = (float) sliderBPM.getText().getDoubleValue();
        part->sigNum = lblNumerator.getText().getIntValue();
        part->sigDen = cbDenominator.getText().getIntValue();
        part->setMidiMessages (workingMessages);

        if (store)
            setlist->setProgramChange (songIndex, partIndex, program, bank, false);
    }

    if (c != nullptr)
        c->markGigChanged();

    // Other setlists that hold the song, when the assignment changed.
    const bool assignmentChanged = hasPlace && (usePC != hadProgramChange || (usePC && (program != initialProgram || bank != initialBank)));

    // The assignment counts as changed when the toggle was flipped, or when it is on and program
    // or bank differ from those at opening. Going from program 4 to 7 asks about the other
    // setlists. Editing the number and then leaving the toggle off, when it was off at the start,
    // does not.
    if (assignmentChanged)
    {
        // Only pointers are collected under the lock, which is then released while the question is
        // open. The current setlist is left out because it has been written above.
        std::vector<Setlist*> others;
        {
            const SetlistCollection::ModelLock lock (*c);
            for (int i = 0; i < c->getNumSetlists(); ++i)
                if (auto* s = c->getSetlist (i); s != setlist && s->indexOfSong (part->getSong()) >= 0)
                    others.push_back (s);
        }

        if (! others.empty()
            && DialogService::show ({ DialogService::Icon::question, "Apply to other setlists?",
                                      "There are " + juce::String ((int) others.size()) + " additional setlists that contain this song.\n"
                                      "Apply these Program Change values to those setlists as well?",
                                      { "Yes", "No" } }) == 0)
        {
            const SetlistCollection::ModelLock lock (*c);
            // The collection may have changed while the question was open, so each remembered
            // pointer is first compared with the setlists that exist now. It is used only when it
            // matches one, and a setlist that has gone is skipped without being touched. The
            // song's index is looked up anew for each setlist, as the song can stand at a
            // different place in each.
            for (int i = 0; i < c->getNumSetlists(); ++i)
                for (auto* s : others)
                    if (s == c->getSetlist (i))
                        s->setProgramChange (s->indexOfSong (part->getSong()), partIndex, usePC ? program : -1, usePC ? bank : 0, false);
        }
    }

    // Sent last, after the locks above have ended, so listeners see the part and all the setlists
    // in their final state. It is sent even when only the name or tempo was edited.
    if (c != nullptr)
        c->broadcast (NotificationNames::songChanged);
    return true;
}

//==============================================================================
void SongPartPropertiesDialog::openMidiHelperTool()
{
    // The tool reports back through a callback that may come after this dialog has closed. The
    // SafePointer turns null in that case and the result is dropped.
    juce::Component::SafePointer<SongPartPropertiesDialog> self (this);
    auto* collection = collectionOf (part);
    MidiHelperToolEditorComponent::open (collection != nullptr ? &collection->getContext() : nullptr, workingMessages, {}, [self] (const juce::Array<TargetedMidiMessage>& list)
    {
        if (self != nullptr)
        {
            // Replaces only the working copy. The part gets the new list when OK is pressed, so
            // Cancel discards it.
            self->workingMessages = list;
            self->refreshMessageText();
        }
    });
}

void SongPartPropertiesDialog::confirm()
{
    // A name made only of spaces counts as empty. The trimming is for this test alone, and the
    // name is stored as typed.
    if (edtName.getText().trim().isEmpty())
    {
        DialogService::showMessage (DialogService::Icon::info, "Error", "Song Part name cannot be empty.");
        return;
    }

    if (applyToSongPart())
        finish (1);
}

void SongPartPropertiesDialog::buttonClicked (juce::Button* button)
{
    if (button == &toggleUsePC)
        programChange.setEnabled (toggleUsePC.getToggleState());
    else if (button == &btnEditMidiMessages)
        openMidiHelperTool();
    else if (button == &btnSendNow)
    {
        // Sends the working list, so edited messages can be tried out before they are stored in
        // the part.
        if (part != nullptr)
            part->sendMidiMessages (workingMessages);
    }
    else if (button == &btnCancel)
        finish (0);
    else if (button == &btnApply)
        confirm();
}

// Offers only the name and the program change. Tempo, signature and messages are not among the
// fields, so an answered box writes them back as they were loaded.
DialogService::Request SongPartPropertiesDialog::describe() const
{
    using F = DialogService::Field;
    DialogService::Request request (DialogService::Icon::none, "Song Part Properties", {}, { "OK", "Cancel" });
    request.fields.push_back (F::makeText (nameField, edtName.getText()));
    programChange.describe (request);
    return request;
}

void SongPartPropertiesDialog::takeAnswer (const DialogService::Request& answered)
{
    // Fields are matched by label, so their order does not matter. Anything that is not the name
    // is handed to the program change fields, which means a new field in describe() needs its own
    // branch here.
    for (auto& f : answered.fields)
    {
        if (f.label == nameField)   edtName.setText (f.text, false);
        else                        programChange.take (f);
    }
}

//==============================================================================
void showSongPartPropertiesDialog (SongPart* part)
{
    if (part == nullptr)
        return;

    SongPartPropertiesDialog content (part);
    const DescribedDialog dialog { [&] { return content.describe(); },
                                   [&] (const DialogService::Request& answered) { content.takeAnswer (answered); },
                                   [&]
                                   {
                                       // Repeats the name check of confirm(), which is not used on
                                       // this path because it ends a modal window through
                                       // finish().
                                       if (content.edtName.getText().trim().isEmpty())
                                       {
                                           DialogService::showMessage (DialogService::Icon::info, "Error", "Song Part name cannot be empty.");
                                           return false;
                                       }
                                       return content.applyToSongPart();
                                   } };

    // The result is empty when the dialog has to be shown on screen. Otherwise it holds whether
    // the box was accepted, which is mapped to the same 1 and 0 that finish() reports.
    const auto answered = dialog.answerWithoutScreen();
    const int result = answered ? (*answered ? 1 : 0)
                                : KVModalDialogWindow::runModally (content, "Song Part Properties", nullptr, 0, false, &content.edtName);

    if (result == 0)
        return;

    if (auto* c = collectionOf (part))
    {
        const SetlistCollection::ModelLock lock (*c);
        auto* setlist = c->getCurrentSetlist();
        auto* song = part->getSong();

        // A part of a song that is not current must not move the setlist away from the song being
        // played, so the selection is renewed only on a match.
        if (setlist != nullptr && setlist->getCurrentSong() == song)
            setlist->selectSong (setlist->getCurrentSongIndex(), song->getCurrentPartIndex());
    }
}
