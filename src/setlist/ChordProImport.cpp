/*
 * Turns lyrics files into songs of the "All Songs" list. importInteractive gets the files from a
 * chooser and hands them to importFiles, which takes each in turn: copy it into the lyrics folder
 * if it lies outside, read and parse it, find or create the song by title, then link the song to
 * the file. Failures are collected as text lines and the loop goes on with the next file, so one
 * bad file does not stop the others. The collection's lock is taken in short blocks around model
 * access and is not held while a question is on screen.
 */
#include "setlist/ChordProImport.h"

#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/FileChooserService.h"
#include "base/SafeFileWriter.h"
#include "base/XmlFileReader.h"
#include "chordpro/ChordProParser.h"
#include "chordpro/LyricsFiles.h"
#include "setlist/SetlistCollection.h"
#include "ui/MessageBoxes.h"

namespace
{
/** Copies an outside file into the folder; the destination, or File() after a refusal
    or a failure (added to the problems). */
juce::File copyIntoFolder (const juce::File& source, const juce::File& folder, juce::StringArray& problems)
{
    if (! folder.isDirectory() && folder.createDirectory().failed())
    {
        problems.add (source.getFileName() + ": the lyrics folder could not be made");
        return {};
    }

    const auto destination = folder.getChildFile (source.getFileName());
    // A file that already is the destination needs neither reading nor writing.
    if (destination == source)
        return destination;

    juce::MemoryBlock data;
    juce::String problem;
    // The source is read completely, with a size limit, before the destination is touched, so a
    // failed read leaves an existing file as it was.
    if (! readRegularFile (source, XmlReadLimits::maxTextFileBytes, data, &problem))
    {
        problems.add (source.getFileName() + ": the file could not be read (" + problem + ")");
        return {};
    }

    if (destination.exists())
    {
        juce::MemoryBlock existing;
        readRegularFile (destination, XmlReadLimits::maxTextFileBytes, existing);

        // The question appears only when the contents differ, so importing the same file twice
        // stays silent. A result of 0 stands for going ahead; any other answer refuses the file
        // and records why.
        if (existing != data
            && DialogService::show ({ DialogService::Icon::question, "Replace lyrics file?",
                                      "'" + destination.getFullPathName() + "' already exists.\n\nReplace it with the imported file?",
                                      { "OK", "Cancel" } }) != 0)
        {
            problems.add (source.getFileName() + ": not imported, a different file of that name is in the lyrics folder");
            return {};
        }
    }

    const auto result = SafeFileWriter::write (destination, data);
    if (result.failed())
    {
        problems.add (source.getFileName() + ": " + result.getErrorMessage());
        return {};
    }

    return destination;
}
} // namespace

juce::StringArray ChordProImport::importFiles (SetlistCollection& collection, const juce::Array<juce::File>& files, const juce::File& folder)
{
    juce::StringArray problems;
    // These flags outlive a single file: the question about outside files is asked at most once
    // per import, and an answer given for all existing songs is kept for the rest of the loop.
    bool askedAboutOutside = false, applyToAll = false, answerForAll = false;

    // Taken by value because an outside file is replaced below by its copy in the folder;
    // everything after that works on the copy.
    for (auto file : files)
    {
        if (! LyricsFiles::isInside (folder, file))
        {
            if (! askedAboutOutside)
            {
                askedAboutOutside = true;
                // Declining ends the whole import, including files further on that already are in
                // the folder. Songs imported earlier in the loop stay.
                if (DialogService::show ({ DialogService::Icon::question, "Importing external ChordPro files",
                                           "External ChordPro files will be copied to '" + folder.getFullPathName() + "'\n\nContinue with import?",
                                           { "OK", "Cancel" } }) != 0)
                    break;
            }

            file = copyIntoFolder (file, folder, problems);
            // An empty File means refused or failed, and copyIntoFolder has already added the
            // reason.
            if (file == juce::File())
                continue;
        }

        if (! file.existsAsFile())
            continue;

        // Only a regular file of sensible size: a pipe would block the import for good.
        ChordProParser parser;
        juce::String problem;
        if (! readRegularTextFile (file, XmlReadLimits::maxTextFileBytes, parser.source, &problem))
        {
            problems.add (file.getFileName() + ": the file could not be read (" + problem + ")");
            continue;
        }

        parser.parse();
        const auto title = parser.tree.title, subtitle = parser.tree.subtitle;

        // The title is the key for finding or naming the song, so a file without one is passed
        // over, with no line in the problems. If it was copied in, the copy stays.
        if (title.isEmpty())
            continue;

        auto* all = collection.getAllSongsList();
        Song* song = nullptr;
        {
            // Locked for the search alone: the question further down can stay open for a long
            // time, and the lock must be free by then.
            const SetlistCollection::ModelLock lock (collection);
            song = all->findSongByName (title);
        }

        if (song == nullptr)
        {
            const SetlistCollection::ModelLock lock (collection);
            // addNewSong also selects the new song in the list, so this does more than append.
            song = all->addNewSong (title);
            song->artist = subtitle;
            collection.markGigChanged();
        }
        else
        {
            bool update = answerForAll;
            // Asked until the option is ticked. With three existing songs, ticking it and choosing
            // OK on the first sets answerForAll to true, and the other two are updated without a
            // question; ticking it with Cancel leaves all three names and artists alone.
            if (! applyToAll)
                update = confirmWithOption ("Song '" + title + "' already exists.\nDo you want to update it?", &applyToAll,
                                            "Do this for all other existing songs.", "OK", "Cancel");
            if (applyToAll)
                answerForAll = update;

            if (update)
            {
                const SetlistCollection::ModelLock lock (collection);
                // Not redundant: the search ignores case, so "my song" can be found for the title
                // "My Song" and takes over the file's spelling here.
                song->setName (title);
                song->artist = subtitle;
                collection.markGigChanged();
            }
        }

        // Reached for new, updated and declined songs alike: Cancel keeps the name and artist, but
        // the link is still set.
        const SetlistCollection::ModelLock lock (collection);
        song->setLyricsFile (LyricsFiles::storedNameFor (folder, file));
    }

    return problems;
}

void ChordProImport::importInteractive (SetlistCollection& collection)
{
    const juce::File folder (getAppProperties().getChordFolder());

    const FileChooserService::Request request { FileChooserService::Mode::openFiles, "Select lyrics-chords file(s)",
                                                folder, "*.kvchord;*.cpro;*.chopro;*.pro;*.crd;*.cho;*.txt", true, true };
    const auto chosen = FileChooserService::chooseMultiple (request);

    // An empty list or an empty first entry means nothing was chosen, so no import is started.
    if (chosen.isEmpty() || chosen[0] == juce::File())
        return;

    const auto problems = importFiles (collection, chosen, folder);
    if (! problems.isEmpty())
        DialogService::showMessage (DialogService::Icon::warning, "Import issues", problems.joinIntoString ("\n"));
}
