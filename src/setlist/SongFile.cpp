/*
 * Writes songs and setlists to files and reads songs back into the gig. A song file holds the
 * rackspaces the song uses, then the song; a gig file is the gig's own document cut down to one
 * setlist. Both setlist exports first collect names and XML from the live model, and the second
 * step works on those pieces alone. Import adds the rackspaces first and notes replaced uids in a
 * map, which the songs need to find their rackspaces. The collection's loading flag is up during
 * an import, in a batch until the last file is done.
 */
#include "setlist/SongFile.h"

#include "base/DialogService.h"
#include "base/DocumentNames.h"
#include "base/NotificationNames.h"
#include "base/SafeFileWriter.h"
#include "base/StatusMessages.h"
#include "base/XmlFileReader.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/RackSpaceDocument.h"
#include "engine/RackSpace.h"
#include "setlist/SetlistCollection.h"
#include "setlist/SetlistProgressWindow.h"

namespace
{
// Null without a collection or without a gig, so callers have to check the result.
GigManager* gigOf (const SetlistCollection* collection)
{
    return collection != nullptr ? collection->getContext().findGig() : nullptr;
}
} // namespace

juce::Result SongFile::writeXml (const juce::XmlElement& element, const juce::File& file)
{
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    return SafeFileWriter::write (file, element.toString (format));
}

//==============================================================================
std::unique_ptr<juce::XmlElement> SongFile::createXml (const Song& song)
{
    auto root = std::make_unique<juce::XmlElement> (DocumentNames::songFile);
    juce::Array<int> used;
    song.collectUsedRackspaces (used);

    // Without a gig the file holds the song alone, and a used index that has no rackspace is left
    // out.
    if (auto* g = gigOf (song.getCollection()))
        for (int index : used)
            if (auto* r = g->getRackspace (index))
                root->addChildElement (r->createXml (false).release());

    // The parent element takes ownership of an added child, hence release().
    root->addChildElement (song.createXml().release());
    return root;
}

juce::Result SongFile::exportSong (const Song& song, const juce::File& file)
{
    return writeXml (*createXml (song), file);
}

juce::String SongFile::toFileNameComponent (const juce::String& name)
{
    // Forbidden characters vanish, while tabs and line breaks become spaces so that words stay
    // apart: "A/B" gives "AB", "A", tab, "B" gives "A B".
    auto cleaned = name.removeCharacters ("\"#@,;:<>*^|?\\/").replaceCharacters ("\t\r\n", "   ");

    // No component made of dots alone, and no hidden or parent names.
    while (cleaned.startsWithChar ('.') || cleaned.startsWithChar (' '))
        cleaned = cleaned.substring (1);

    cleaned = cleaned.trimEnd();

    // The cut can leave a space at the end, so the text is trimmed again. Callers add a number and
    // the extension afterwards, so a finished file name can be longer than 128.
    if (cleaned.length() > 128)
        cleaned = cleaned.substring (0, 128).trimEnd();

    // A name such as "..." has nothing left at this point and becomes "unnamed".
    return cleaned.isEmpty() ? juce::String ("unnamed") : cleaned;
}

std::vector<SongFile::SongToExport> SongFile::collectSongs (const Setlist& setlist)
{
    std::vector<SongToExport> songs;

    for (int i = 0; i < setlist.getNumSongs(); ++i)
        if (auto* song = setlist.getSong (i))
            songs.push_back ({ song->getName(), createXml (*song) });

    return songs;
}

int SongFile::exportSetlistSongs (const Setlist& setlist, const juce::File& parentFolder, juce::File& targetFolder,
                                  juce::StringArray& problems)
{
    auto songs = collectSongs (setlist);
    return writeSongFiles (setlist.getName(), songs, parentFolder, targetFolder, problems, nullptr);
}

int SongFile::writeSongFiles (const juce::String& setlistName, const std::vector<SongToExport>& songs,
                              const juce::File& parentFolder, juce::File& targetFolder, juce::StringArray& problems,
                              SetlistProgressWindow* progress)
{
    // Set before anything can fail, so the caller knows the folder even when nothing was written.
    // A folder that exists is used as it is.
    targetFolder = parentFolder.getChildFile (toFileNameComponent (setlistName));

    if (! targetFolder.isDirectory())
    {
        const auto made = targetFolder.createDirectory();

        if (made.failed())
        {
            problems.add ("Folder '" + targetFolder.getFullPathName() + "' could not be created: " + made.getErrorMessage());
            return 0;
        }
    }

    juce::StringArray usedNames;
    int written = 0;

    for (auto& song : songs)
    {
        // The steps add up to 1 over the run: with four songs each adds 0.25.
        if (progress != nullptr)
            progress->advance ("Exporting " + song.name, 1.0 / (double) songs.size(), 50);

        const auto base = toFileNameComponent (song.name);
        auto fileName = base;

        // Three songs called "Intro" become "Intro", "Intro (2)" and "Intro (3)". Case is ignored
        // because common file systems treat "intro" and "Intro" as one file. The check covers
        // names given in this run, not files already in the folder.
        for (int n = 2; usedNames.contains (fileName, true); ++n)
            fileName = base + " (" + juce::String (n) + ")";

        usedNames.add (fileName);
        // A song without XML turns into a reported problem, and one failed song does not stop the
        // others.
        const auto result = song.xml != nullptr ? writeXml (*song.xml, targetFolder.getChildFile (fileName + ".kvsong"))
                                                : juce::Result::fail ("nothing to write");

        if (result.wasOk())
            ++written;
        else
            problems.add ("Song: '" + song.name + "' could not be exported! " + result.getErrorMessage());
    }

    return written;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> SongFile::createGigXmlForSetlist (const Setlist& setlist)
{
    return assembleGig (collectGigForSetlist (setlist), nullptr);
}

// Takes from the live gig and songs what assembleGig() needs. Without a gig the root stays null;
// assembleGig() passes that on as null and exportSetlistToGigFile() turns it into an error.
SongFile::GigForSetlist SongFile::collectGigForSetlist (const Setlist& setlist)
{
    GigForSetlist pieces;
    auto* g = gigOf (setlist.getCollection());
    if (g == nullptr)
        return pieces;

    auto root = g->createXml (false);
    if (root == nullptr)
        return pieces;

    root->removeAttribute ("gTranspose");

    // Only the rackspaces the songs use, in first-use order.
    juce::Array<int> used;
    // One array runs through the songs, so a rackspace shared by several is listed once: songs
    // using 4, 1 and then 1, 7 give 4, 1, 7.
    for (int i = 0; i < setlist.getNumSongs(); ++i)
        setlist.getSong (i)->collectUsedRackspaces (used);

    // The old elements are listed first and removed later, because removing a child while
    // iterating over the children would break the iteration.
    juce::Array<juce::XmlElement*> oldRackspaces;
    for (auto* child : root->getChildWithTagNameIterator (DocumentNames::rackspace))
        oldRackspaces.add (child);

    juce::OwnedArray<juce::XmlElement> kept;
    juce::Array<int> keptIndices;

    // Both arrays grow together, so a position in keptIndices is the rackspace's index in the new
    // gig. An index without a rackspace enters neither.
    for (int index : used)
    {
        if (auto* r = g->getRackspace (index))
        {
            kept.add (r->createXml (false).release());
            keptIndices.add (index);
        }
    }

    for (auto* old : oldRackspaces)
        root->removeChildElement (old, true);

    // assembleGig() adds a new element of this name, so the old one has to go.
    if (auto* oldSetlists = root->getChildByName (DocumentNames::setlists))
        root->removeChildElement (oldSetlists, true);

    // The array deletes its elements on return, so the root gets copies.
    for (auto* r : kept)
        root->addChildElement (new juce::XmlElement (*r));

    // The new gig opens on a rackspace of its own.
    const int current = keptIndices.indexOf (g->getCurrentRackspaceIndex());
    // With 4, 1, 7 kept, a current rackspace 7 becomes 2. One that was not kept falls back to 0,
    // and an export without rackspaces gets -1.
    root->setAttribute ("activeRackSpace", current >= 0 ? current : (kept.isEmpty() ? -1 : 0));

    for (int i = 0; i < setlist.getNumSongs(); ++i)
    {
        auto* song = setlist.getSong (i);
        auto songXml = song->createXml();

        for (auto* part : songXml->getChildWithTagNameIterator (DocumentNames::songPart))
        {
            // Parts are renumbered to the new gig in the exported XML only; the live song keeps
            // its indices. With 4, 1, 7 kept, rackspace 1 stays 1 and 7 becomes 2. A negative
            // index is left alone, and one that was not kept becomes -1.
            const int r = part->getIntAttribute ("rackspace", -1);
            if (r >= 0)
                part->setAttribute ("rackspace", keptIndices.indexOf (r));
        }

        pieces.songs.push_back ({ song->getName(), std::move (songXml) });
    }

    // The list of all songs gets no setlist element; its songs alone go into the file.
    if (! setlist.isAllSongsList())
        pieces.setlist = setlist.createXml();

    pieces.root = std::move (root);
    return pieces;
}

// Takes the pieces by value because it moves their elements into the new tree, which leaves them
// used up.
std::unique_ptr<juce::XmlElement> SongFile::assembleGig (GigForSetlist pieces, SetlistProgressWindow* progress)
{
    if (pieces.root == nullptr)
        return {};

    auto* setlists = pieces.root->createNewChildElement (DocumentNames::setlists);
    setlists->setAttribute ("activeSetlist", 0);

    for (auto& song : pieces.songs)
    {
        if (progress != nullptr)
            progress->advance ("Exporting " + song.name, 1.0 / (double) pieces.songs.size(), 50);

        setlists->addChildElement (song.xml.release());
    }

    if (pieces.setlist != nullptr)
        setlists->addChildElement (pieces.setlist.release());

    // The root is a member of a parameter, which C++ does not move on return by itself.
    return std::move (pieces.root);
}

juce::Result SongFile::exportSetlistToGigFile (const Setlist& setlist, const juce::File& file)
{
    auto xml = createGigXmlForSetlist (setlist);
    if (xml == nullptr)
        return juce::Result::fail ("There is no gig to export from.");

    const auto result = writeXml (*xml, file);
    return result.wasOk() ? result : juce::Result::fail ("could not write to file: '" + file.getFullPathName() + "'");
}

//==============================================================================
juce::String SongFile::importSong (SetlistCollection& collection, const juce::File& file, int& decision, bool batch)
{
    collection.setLoading (true);

    // Runs on each way out, also after a rejected file. It is declared before the lock at the end
    // of the function, so that lock is already released when the broadcasts go out. In a batch the
    // flag stays up for the caller to lower.
    struct Finish
    {
        ~Finish()
        {
            if (! batch)
                collection.setLoading (false);

            collection.broadcast (NotificationNames::setlistChanged);

            if (auto* g = gigOf (&collection))
                if (auto* r = g->getCurrentRackspace())
                    r->activate (true);

            {
                const SetlistCollection::ModelLock lock (collection);
                if (auto* s = collection.getCurrentSetlist())
                    s->selectSong (s->getNumSongs() - 1, 0);
            }

            collection.broadcast (NotificationNames::rackSpaceSwitched);
            collection.broadcast (NotificationNames::rackSpaceModified);
            collection.broadcast (NotificationNames::songChanged);
        }

        SetlistCollection& collection;
        bool batch;
    } finish { collection, batch };

    if (file == juce::File() || file.isDirectory())
        return "Invalid song file.";

    // Only a regular file is opened: a pipe would block here for good.
    juce::String problem;
    auto root = parseXmlFile (file, XmlReadLimits::maxDocumentBytes, &problem);
    if (root == nullptr)
        return "Invalid song file. " + problem + ".";

    if (! root->hasTagName (DocumentNames::songFile) || root->getChildByName (DocumentNames::song) == nullptr)
        return "Invalid song file.";

    auto* firstSong = root->getChildByName (DocumentNames::song);

    {
        // A song counts as present only when uid and name both match, and just the file's first
        // song is checked. The lock ends with this block: the question box and the message loop
        // below must not run under it, or other threads waiting for the model would hang.
        const SetlistCollection::ModelLock lock (collection);
        if (auto* existing = collection.getAllSongsList()->findSongByUid (firstSong->getStringAttribute ("uid")))
            if (existing->getName() == firstSong->getStringAttribute ("songName"))
                return "Song already exists.";
    }

    std::map<juce::String, juce::String> uidMap;
    auto* g = gigOf (&collection);

    // Without a gig the rackspaces are passed over, but the songs are still read.
    for (auto* rackspaceXml : root->getChildWithTagNameIterator (DocumentNames::rackspace))
    {
        if (g == nullptr)
            break;

        const auto uid = rackspaceXml->getStringAttribute ("uid");
        auto* existing = uid.isNotEmpty() ? g->getRackspaceByUid (uid) : nullptr;
        // A rackspace the gig does not know, or one without a uid, is imported without a question.
        // For a known one the decision counts: reimport adds a second copy, useExisting skips it,
        // ask opens the box.
        bool reimportIt = existing == nullptr || decision == SongFile::reimport;

        if (existing != nullptr && decision == ask)
        {
            DialogService::Request request (DialogService::Icon::question, "Please confirm",
                                            "One or more rackspaces used in this song already exist in this gig file (Example: '"
                                                + existing->getName() + "')\n\nDo you want to re-import these rackspaces from the song file or reuse the existing ones?",
                                            { "Re-Import", "Use existing" });

            if (batch)
                request.fields.push_back (DialogService::Field::makeCheckbox ("Do not ask again during this import.", false));

            // Button 0 is "Re-Import"; any other answer keeps the existing rackspace.
            reimportIt = DialogService::showAndEdit (request) == 0;
            auto* tick = request.findField (DialogService::Field::Kind::checkbox);

            // For a single file the first answer settles its remaining rackspaces. In a batch it
            // is kept only with the tick set, and then also holds for later files, since decision
            // belongs to the caller.
            if (! batch || (tick != nullptr && tick->state))
                decision = reimportIt ? SongFile::reimport : useExisting;
        }

        if (! reimportIt)
            continue;

        // An empty rackspace is added first and then filled from the file's element.
        const int index = g->addNewRackspace ({}, false);
        auto* r = g->getRackspace (index);
        if (r == nullptr)
            continue;

        int maxIn = 0, maxOut = 0;
        RackSpaceDocument::setImportRunning (true);
        r->restoreFromXml (*rackspaceXml, maxIn, maxOut, existing != nullptr, false, {});
        RackSpaceDocument::setImportRunning (false);

        // The song's parts still name the uid from the file. If that is A and the new copy has B,
        // the entry A to B leads them to the copy; a reused rackspace needs no entry, as its uid
        // is the one in the file.
        if (existing != nullptr)
            uidMap[uid] = r->getUid();

        // Lets waiting messages run for half a second before the next rackspace. Where no message
        // manager exists, none is created for this.
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
            mm->runDispatchLoopUntil (500);
    }

    // Taken only after the last question and message loop, and held while the songs join the
    // setlist.
    const SetlistCollection::ModelLock lock (collection);
    auto* setlist = collection.getCurrentSetlist();

    for (auto* songXml : root->getChildWithTagNameIterator (DocumentNames::song))
        if (auto song = Song::restoreFromXml (&collection, *songXml, true, &uidMap))
            if (setlist != nullptr)
                setlist->adoptSong (std::move (song), false);

    // An empty text means success; importSongsWithReport() reports any other.
    return {};
}

juce::String SongFile::importSongsWithReport (SetlistCollection& collection, const juce::Array<juce::File>& files)
{
    juce::String report;
    // Lives across the files, so an answer with the tick set spares the later ones the question.
    int decision = ask;

    // The progress window is declared after this object and so is destroyed first; only then does
    // the loading flag drop and the final broadcasts go out.
    struct Clear
    {
        ~Clear()
        {
            collection.setLoading (false);
            collection.broadcast (NotificationNames::rackSpaceSwitched);
            collection.broadcast (NotificationNames::rackSpaceModified);
            collection.broadcast (NotificationNames::songChanged);
        }
        SetlistCollection& collection;
    } clear { collection };

    SetlistProgressWindow progress ("Importing...");

    for (auto& f : files)
    {
        collection.setLoading (true);

        // Such a file is skipped without a line in the report.
        if (! f.getFileName().endsWithIgnoreCase (".kvsong") || ! f.existsAsFile())
            continue;

        progress.advance ("Importing " + f.getFileNameWithoutExtension(), 1.0 / files.size(), 100);
        const auto problem = importSong (collection, f, decision, true);

        if (problem.isNotEmpty())
            report << f.getFileNameWithoutExtension() << " : " << problem << "\n";
    }

    return report;
}

void SongFile::importSongFilesAndReport (SetlistCollection& collection, const juce::Array<juce::File>& given)
{
    // Only files that exist are passed on, so the logged number of chosen files leaves out missing
    // ones.
    juce::Array<juce::File> files;
    for (auto& f : given)
        if (f.existsAsFile())
            files.add (f);

    const auto report = importSongsWithReport (collection, files);

    if (report.isNotEmpty())
        DialogService::showMessage (DialogService::Icon::info, "Import issues", report);

    // Each problem ends with a line break; the last is trimmed so that it cannot count as another
    // line. "A : x" and "B : y" give 2.
    const int withIssues = report.isEmpty() ? 0 : juce::StringArray::fromLines (report.trimEnd()).size();
    juce::Logger::writeToLog ("Song files imported: " + juce::String (files.size()) + " chosen, "
                              + juce::String (withIssues) + " with issues");
    showStatusInfo ("Song files imported", true);
}

//==============================================================================
Setlist* SongFile::createSetlistFromRackspaces (SetlistCollection& collection)
{
    // Held for the whole build, so other threads that take the lock do not meet a half-filled
    // setlist.
    const SetlistCollection::ModelLock lock (collection);
    auto* setlist = collection.addSetlist ("New setlist");
    auto* g = gigOf (&collection);
    // Without a gig the count is 0 and the new setlist is returned empty.
    const int count = g != nullptr ? g->getNumRackspaces() : 0;

    for (int i = 0; i < count; ++i)
    {
        auto* r = g->getRackspace (i);
        auto* song = setlist->addNewSong (r->getName());

        // A new song comes with the default parts. One stays as a placeholder, so the song has a
        // part while the variations are added behind it.
        while (song->getNumParts() > 1)
            song->removeCurrentPart();

        for (int j = 0; j < r->variations().getNumVariations(); ++j)
        {
            auto* part = song->addPart (r->variations().getVariationName (j));
            // Variation j is at part j + 1 for now and moves to j once the placeholder is gone.
            part->setRackspaceAndVariation (i, j, false);
        }

        // Removal works on the current part, so the placeholder at index 0 has to be selected
        // first. With three variations the song goes from four parts to three.
        song->selectPart (0);
        song->removeCurrentPart();
    }

    return setlist;
}
