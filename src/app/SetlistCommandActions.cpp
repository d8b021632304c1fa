/*
 * Carries out the setlist commands; the handlers that work on setlists look up the collection
 * afresh and change nothing when there is none. Choosers and confirmation questions run while the
 * setlist lock is not held, and the exports gather what they need under the lock and write their
 * files after it is released. Sorting and renumbering go through editCurrentSetlist, which marks
 * the gig and notifies the windows, while the other setlist commands call the collection or the
 * song and import helpers directly.
 */
#include "app/SetlistCommandActions.h"

#include "app/GlobalOperations.h"
#include "app/Globals.h"
#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/FileChooserService.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "base/ProgramChangeKey.h"
#include "base/StatusMessages.h"
#include "chordpro/KVChordProWindow.h"
#include "engine/EngineContext.h"
#include "inspectors/QuickSongSelector.h"
#include "mainwindow/MainWindowCommandTargets.h"
#include "setlist/ChordProImport.h"
#include "setlist/SetlistCollection.h"
#include "setlist/SetlistProgressWindow.h"
#include "setlist/SongFile.h"
#include "setlist/SongPart.h"
#include "ui/ProgramAndTargetQuestions.h"

namespace
{
using C = MainWindowCommands;

// Checks that the Globals exist first, so that a command run without them gets null rather than
// reaching getSetlistCollection().
SetlistCollection* collection()
{
    return Globals::getInstanceIfExists() != nullptr ? getSetlistCollection() : nullptr;
}

/** Runs an edit of the current setlist under the setlist lock, then marks the gig and
    tells the windows. */
template <typename Fn>
void editCurrentSetlist (Fn&& fn)
{
    auto* c = collection();
    if (c == nullptr)
        return;

    {
        const SetlistCollection::ModelLock lock (*c);
        if (auto* s = c->getCurrentSetlist())
            fn (*c, *s);
    }

    // Both calls come after the inner block has released the lock, so windows that react to the
    // notice do not run under it.
    c->markGigChanged();
    c->broadcast (NotificationNames::setlistChanged);
}

// Without a collection the answer is false, so numbers are then taken as counted from 1.
bool zeroBased()
{
    auto* c = collection();
    return c != nullptr && c->getContext().getBoolOption (OptionKeys::zeroBasedPC);
}

/** The first program and bank for a renumbering; false when cancelled. */
bool askFirstNumber (const juce::String& message, int& program, int& bank)
{
    int typed = zeroBased() ? 0 : 1, msb = 0, lsb = 0;

    if (! askProgramChangeAndBank ("Reset Program Change numbers?", message, typed, msb, lsb))
        return false;

    // The result is counted from 0. When numbers are shown from 1, a typed 1 becomes 0 and 128
    // becomes 127; a typed 0 stays 0 instead of turning into -1. With the zero-based option on,
    // the number is taken as typed.
    program = (! zeroBased() && typed > 0) ? typed - 1 : typed;
    bank = ProgramChangeKey::bankFromBankSelect (msb, lsb);
    return true;
}

// The question is asked before editCurrentSetlist takes the setlist lock, so the lock is not held
// while the dialog waits. The numbers go in by value, and ok keeps a cancelled dialog from
// renumbering.
void resetFirstParts()
{
    int program = 0, bank = 0;
    const bool ok = askFirstNumber ("Are you sure you want to reset all Program Change numbers?\nThis will remove all current assignments and assign new Program Change numbers to the first part of each song starting with the values you type in below.",
                                    program, bank);
    editCurrentSetlist ([=] (SetlistCollection&, Setlist& s) { if (ok) s.numberFirstParts (program, bank); });
}

void resetEveryPart()
{
    int program = 0, bank = 0;
    const bool ok = askFirstNumber ("Are you sure you want to reset all Program Change numbers? This will remove all current assignments and assign new Program Change number to every part of each song starting with the number you type in below.",
                                    program, bank);
    editCurrentSetlist ([=] (SetlistCollection&, Setlist& s) { if (ok) s.numberEveryPart (program, bank); });
}

// Only a bank is asked for, with no starting program; the typed MSB and LSB are joined into one
// bank number just before the numbering.
void resetWithBanks()
{
    int msb = 0, lsb = 0;
    const bool ok = askBankSelect ("Reset Program Change numbers?",
                                   "Are you sure you want to reset all Program Change numbers? This will remove all current assignments and assign new bank number to each song and new Program Change numbers to every part of each song starting with the bank number you type in below.",
                                   msb, lsb);
    editCurrentSetlist ([=] (SetlistCollection&, Setlist& s) { if (ok) s.numberWithBanks (ProgramChangeKey::bankFromBankSelect (msb, lsb)); });
}

void clearAssignments()
{
    DialogService::Request request (DialogService::Icon::question, "Please confirm",
                                    "Are you sure you want to remove all Program Change numbers?\nThis action will remove all current PC assignments.",
                                    { "Yes", "No" });
    request.fields.push_back (DialogService::Field::makeCheckbox ("Remove in all setlists.", false));

    // The buttons are counted from 0, so "Yes" is 0 and any other result leaves the assignments
    // alone.
    if (DialogService::showAndEdit (request) != 0)
        return;

    // The tick is read back from the request that the dialog edited. If the field is not found,
    // the narrower choice holds and all is false.
    auto* tick = request.findField (DialogService::Field::Kind::checkbox);
    const bool all = tick != nullptr && tick->state;

    if (auto* c = collection())
        c->removeAllProgramChanges (c->getCurrentSetlist(), all);
}

void syncWithAllSongs()
{
    if (DialogService::show ({ DialogService::Icon::question, "Sync PC Assignments",
                               "Copy Program Change assignments from \"All Songs\" setlist\nto all other setlists?", { "Yes", "No" } }) != 0)
        return;

    if (auto* c = collection())
        c->syncProgramChangesWithAllSongs();
}

juce::File chooseFile (FileChooserService::Mode mode, const juce::String& title, const juce::String& patterns, const juce::File& start)
{
    return FileChooserService::choose ({ mode, title, start, patterns, true, true });
}

void exportSelectedSong()
{
    auto* c = collection();
    if (c == nullptr)
        return;

    // The XML and the name are taken under the lock, before the chooser opens. What gets written
    // is therefore the song as it was when the command ran, even if another song is selected while
    // the chooser is open.
    std::unique_ptr<juce::XmlElement> xml;
    juce::String name;

    {
        const SetlistCollection::ModelLock lock (*c);
        if (auto* song = c->getCurrentSong())
        {
            xml = SongFile::createXml (*song);
            name = song->getName();
        }
    }

    // No current song leaves xml null, and the command ends before a chooser appears.
    if (xml == nullptr)
        return;

    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    auto file = chooseFile (FileChooserService::Mode::saveFile, "Please select a file to export this song to.", "*.kvsong",
                            documents.getChildFile (SongFile::toFileNameComponent (name)));

    if (file == juce::File())
        return;

    // A name typed without a dot, such as "Intro", becomes "Intro.kvsong"; a name that contains
    // one is kept as typed.
    if (! file.getFileName().containsChar ('.'))
        file = file.withFileExtension ("kvsong");

    const auto result = SongFile::writeXml (*xml, file);

    if (result.failed())
        DialogService::showMessage (DialogService::Icon::warning, "Error", "Song: '" + name + "' could not be exported!\n\n" + result.getErrorMessage());
    else
        showStatusInfo ("Song exported to " + file.getFullPathName(), true);
}

void importSong()
{
    auto* c = collection();
    if (c == nullptr)
        return;

    FileChooserService::Request request;
    request.mode = FileChooserService::Mode::openFiles;
    request.title = "Please select one or more .kvsong files to import.";
    request.patterns = "*.kvsong";
    request.setsChooserShowingFlag = true;
    const auto chosen = FileChooserService::chooseMultiple (request);

    // Several files go to the batch import, which does its own reporting, so the messages below
    // are for a single file only.
    if (chosen.size() > 1)
    {
        SongFile::importSongFilesAndReport (*c, chosen);
        return;
    }

    const auto file = chosen[0];
    if (file == juce::File() || file.isDirectory())
        return;

    int decision = SongFile::ask;
    const auto problem = SongFile::importSong (*c, file, decision, false);

    // An empty text means that the import worked; otherwise it is the message for the user.
    if (problem.isNotEmpty())
    {
        DialogService::showMessage (DialogService::Icon::warning, "Error", problem);
        return;
    }

    juce::Logger::writeToLog ("Song file imported: " + file.getFullPathName());
    showStatusInfo ("Song imported from " + file.getFileName(), true);
}

void exportAllSongs()
{
    auto* c = collection();
    if (c == nullptr)
        return;

    // The chooser picks a file name inside the folder wanted; its folder is used.
    const auto chosen = chooseFile (FileChooserService::Mode::saveFile, "Please select a folder to export songs to.", "*",
                                    juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("songs"));
    if (chosen == juce::File())
        return;

    // An existing folder is used as it is, otherwise the parent of the chosen name. With the
    // suggested "songs" in the documents folder, this gives "songs" if that folder exists and the
    // documents folder if not.
    const auto folder = chosen.isDirectory() ? chosen : chosen.getParentDirectory();
    if (! folder.isDirectory())
        return;

    // These outlive the two blocks below: the first fills the name and the songs under the lock,
    // the second hands target and problems to the writer, and the messages read them last.
    juce::File target;
    juce::StringArray problems;
    juce::String setlistName;
    std::vector<SongFile::SongToExport> songs;

    {
        const SetlistCollection::ModelLock lock (*c);
        if (auto* s = c->getCurrentSetlist())
        {
            setlistName = s->getName();
            songs = SongFile::collectSongs (*s);
        }
    }

    int written = 0;

    {
        // The files are written without the setlist lock: the window lets the message loop run.
        SetlistProgressWindow progress ("Exporting...");
        written = SongFile::writeSongFiles (setlistName, songs, folder, target, problems, &progress);
    }

    // A partial failure shows both messages: the problems first, then the count of songs that were
    // written.
    if (! problems.isEmpty())
        DialogService::showMessage (DialogService::Icon::warning, "Export failed", problems.joinIntoString ("\n"));

    DialogService::showMessage (DialogService::Icon::info, "Song export",
                                juce::String (written) + " songs exported to '" + target.getFullPathName() + "'");
}

// Collects the pieces under the lock, assembles them into one gig document without it, then writes
// the file once the progress window is gone.
void createGigFromSetlist()
{
    auto* c = collection();
    if (c == nullptr)
        return;

    const auto file = chooseFile (FileChooserService::Mode::saveFile, "New GIG file for setlist", "*.gig", {});
    if (file == juce::File())
        return;

    std::unique_ptr<juce::XmlElement> xml;

    {
        SetlistProgressWindow progress ("Exporting to GIG file...");
        SongFile::GigForSetlist pieces;

        {
            const SetlistCollection::ModelLock lock (*c);
            if (auto* s = c->getCurrentSetlist())
                pieces = SongFile::collectGigForSetlist (*s);
        }

        // Put together without the setlist lock: the window lets the message loop run.
        xml = SongFile::assembleGig (std::move (pieces), &progress);
    }

    // A null document is turned into a failed result, so it reaches the user through the same
    // error message as a failed write.
    const auto result = xml != nullptr ? SongFile::writeXml (*xml, file) : juce::Result::fail ("Nothing to export.");

    if (result.wasOk())
        DialogService::showMessage (DialogService::Icon::info, "Setlist export",
                                    "Setlist exported to a stand-alone gig file: '" + file.getFileName() + "'");
    else
        DialogService::showMessage (DialogService::Icon::warning, "Error",
                                    "could not write to file: '" + file.getFullPathName() + "'\n\n" + result.getErrorMessage());
}

// Makes the window visible before raising it, since it may exist while hidden.
void showLyricsWindow()
{
    if (auto* window = getChordProWindow())
    {
        window->setVisible (true);
        window->toFront (true);
    }
}

void createSetlistFromRackspaces()
{
    if (auto* c = collection())
    {
        SongFile::createSetlistFromRackspaces (*c);
        showStatusInfo ("New setlist created from rackspaces", true);
    }
}
} // namespace

// The handlers capture nothing, so they can be registered once and still act on whatever
// collection or window exists when the command runs.
void registerSetlistCommandActions()
{
    using T = MainWindowCommandTargets;
    T::set (C::sortSongsByProgramChange, [] { editCurrentSetlist ([] (SetlistCollection&, Setlist& s) { s.sortSongsByProgramChange(); }); });
    T::set (C::sortSongsByName, [] { editCurrentSetlist ([] (SetlistCollection&, Setlist& s) { s.sortSongsByName(); }); });
    T::set (C::resetSongProgramChangesFirstPart, resetFirstParts);
    T::set (C::resetSongProgramChangesAllParts, resetEveryPart);
    T::set (C::resetSongProgramChangesNewBank, resetWithBanks);
    T::set (C::clearSongProgramChanges, clearAssignments);
    T::set (C::syncProgramChangesWithAllSongs, syncWithAllSongs);
    T::set (C::createSetlistFromRackspaces, createSetlistFromRackspaces);
    T::set (C::importSongs, importSong);
    T::set (C::exportSelectedSong, exportSelectedSong);
    T::set (C::exportAllSetlistSongs, exportAllSongs);
    T::set (C::createGigFromSetlist, createGigFromSetlist);
    T::set (C::findSong, [] { if (auto* g = Globals::getInstanceIfExists()) QuickSongSelector::show (g->getEngineContext(), false); });
    T::set (C::addSongsToSetlist, [] { if (auto* g = Globals::getInstanceIfExists()) QuickSongSelector::show (g->getEngineContext(), true); });

    T::set (C::importChordProFiles, [] { if (auto* c = collection()) ChordProImport::importInteractive (*c); });

    T::set (C::songLyricsChords, showLyricsWindow);
    // Goes to the viewer directly, without the showing and raising that showLyricsWindow does.
    T::set (C::loadLyricsChords, [] { if (auto* w = getChordProWindow()) w->getViewer().openFile(); });
    T::set (C::saveLyricsChords, [] { if (auto* w = getChordProWindow()) w->getViewer().saveFile (false); });
}
