// Song files into a running application: the binary opens a gig on a private JACK
// server with the dummy backend, the setlist view is turned on with its key, and
// File > Import Song(s)... is chosen with the pointer and the keys, as a performer
// does. The file chooser is answered through KV_FILE_CHOOSER_ANSWER and the question
// about rackspaces the gig already has through KV_DIALOG_ANSWER; Ctrl+S saves the gig,
// whose file then shows what the import added.

#include "../engine/GigFileBuilder.h"
#include "base/ProcessLauncher.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "setlist/SetlistCollection.h"
#include "setlist/SongFile.h"

#include "JackServer.h"
#include "KorvaneProcess.h"
#include "TempFolder.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
const juce::String chooserLine = "FileChooser: Please select one or more .kvsong files to import.";
const juce::String questionLine = "Dialog: Please confirm: One or more rackspaces used in this song already exist in this gig file (Example: 'B')";

using kvtest::occurrences;

/** What a saved gig holds of rackspaces and songs. */
struct SavedGig
{
    juce::StringArray rackspaceNames, rackspaceUids;
    juce::StringArray songNames;
    juce::StringArray partRackspaceUids;   ///< of every part of every song, in order

    static SavedGig read (const juce::File& file)
    {
        SavedGig saved;
        auto xml = juce::parseXML (file);
        if (xml == nullptr)
            return saved;

        for (auto* r : xml->getChildWithTagNameIterator ("RACKSPACE"))
        {
            saved.rackspaceNames.add (r->getStringAttribute ("name"));
            saved.rackspaceUids.add (r->getStringAttribute ("uid"));
        }

        if (auto* setlists = xml->getChildByName ("SETLISTS"))
            for (auto* song : setlists->getChildWithTagNameIterator ("SONG"))
            {
                saved.songNames.add (song->getStringAttribute ("songName"));
                for (auto* part : song->getChildWithTagNameIterator ("SONG_PART"))
                    saved.partRackspaceUids.add (part->getStringAttribute ("rackspaceID"));
            }

        return saved;
    }
};

struct SongImportProcess : public ::testing::Test
{
    kvtest::JackServer jack;
    kvtest::TemporaryHome home { false };
    kvtest::TempFolder folder;
    juce::StringPairArray env = home.getEnvironment();

    juce::File gig = folder.get().getChildFile ("Target.gig");
    juce::File songFile = folder.get().getChildFile ("Ballad.kvsong");
    juce::File openerFile = folder.get().getChildFile ("Opener.kvsong");
    SavedGig original;

    SongImportProcess()
    {
        writeFiles (false);
    }

    /** "Target.gig": rackspaces A, B and C (two variations each), and with
        songInGig the song "Ballad" too. And "Ballad.kvsong", that song made on that very
        gig: its parts alternate between B and C, so every rackspace of the song file is
        in the gig already; "Opener.kvsong" likewise, a song on A alone. */
    void writeFiles (bool songInGig)
    {
        gigHasSongs = songInGig;
        kvtest::GigFileBuilder builder;

        for (auto* name : { "A", "B", "C" })
        {
            auto* r = builder.addRackspace (name);
            r->variations().addVariation ("Loud");
            for (int ch = 0; ch < 2; ++ch)
                r->addConnection (r->getState().getAudioInputNodeId(), ch, r->getState().getAudioOutputNodeId(), ch);
        }

        builder.placeBlocksAsTheWiringViewDoes();

        auto* song = builder.getSetlists().getAllSongsList()->addNewSong ("Ballad");
        while (song->getNumParts() < 2)
            song->addPart ("Chorus");

        for (int i = 0; i < song->getNumParts(); ++i)
        {
            song->getPart (i)->rackspaceIndex = 1 + i % 2;
            song->getPart (i)->variationIndex = i % 2;
        }

        const auto written = SongFile::exportSong (*song, songFile);
        EXPECT_TRUE (written.wasOk()) << written.getErrorMessage();
        numParts = song->getNumParts();

        auto* opener = builder.getSetlists().getAllSongsList()->addNewSong ("Opener");
        for (int i = 0; i < opener->getNumParts(); ++i)
        {
            opener->getPart (i)->rackspaceIndex = 0;
            opener->getPart (i)->variationIndex = 0;
        }

        const auto openerWritten = SongFile::exportSong (*opener, openerFile);
        EXPECT_TRUE (openerWritten.wasOk()) << openerWritten.getErrorMessage();
        numOpenerParts = opener->getNumParts();
        builder.getSetlists().getAllSongsList()->removeSongAt (1);

        if (! songInGig)
            builder.getSetlists().getAllSongsList()->removeSongAt (0);

        juce::String problem;
        EXPECT_TRUE (builder.save (gig, problem)) << problem;
        original = SavedGig::read (gig);
    }

    /** The rackspace uids the parts of "Ballad" refer to when B and C have these uids. */
    juce::String partsOn (const juce::String& b, const juce::String& c) const
    {
        juce::StringArray uids;
        for (int i = 0; i < numParts; ++i)
            uids.add (i % 2 == 0 ? b : c);
        return uids.joinIntoString (",");
    }

    int numParts = 0, numOpenerParts = 0;

    juce::File logFile() const   { return home.getLogFolder().getChildFile ("Korvane.log"); }
    juce::String logOf (kvtest::KorvaneProcess& app) const   { return kvtest::logOfProcess (logFile(), app); }

    static ProcessLauncher::Result window (const juce::StringArray& args)   { return kvtest::windowTool (args); }

    static bool waitFor (const std::function<bool()>& done)   { return kvtest::waitUntil (done); }

    /** Types the keys into the window until the condition holds (a window on a loaded
        machine may take a moment to get the keyboard focus). */
    template <typename Condition>
    bool typeUntil (kvtest::KorvaneProcess& app, const juce::String& keys, Condition&& done)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
        while (! done() && juce::Time::getMillisecondCounter() < deadline)
        {
            window ({ "key", "Target", keys, juce::String (app.getPid()) });
            kvtest::holdsWithin (done, 3000);   // then the keys again
        }
        return done();
    }

    /** File > Import Song(s)...: a click on "File" in the menu bar, then up from the
        bottom with the arrow keys (they pass over greyed entries) and Return. Below it:
        Quit and Import ChordPro Files... always; with songs in the setlist also Create
        Gig From Setlist... and Export All Setlist Songs to a Folder..., and with a
        current song Export Selected Song... too (an imported song becomes current). */
    bool importThroughTheMenu (kvtest::KorvaneProcess& app, bool setlistHasSongs)
    {
        return chooseFromTheFileMenu (app, chooserLine, setlistHasSongs ? 6 : 3);
    }

    /** Clicks "File" in the menu bar and goes up `entriesFromTheBottom` enabled entries
        with the arrow keys and Return; tried again while the chooser with the line has
        not been asked for. */
    bool chooseFromTheFileMenu (kvtest::KorvaneProcess& app, const juce::String& line, int entriesFromTheBottom)
    {
        return kvtest::chooseFromTheFileMenu (app, "Target", line, entriesFromTheBottom);
    }

    /** Opens the gig and turns the setlist view on. */
    void startInTheSetlistView (kvtest::KorvaneProcess& app)
    {
        const auto problem = kvtest::waitForStartup (app, logFile(), "Target");
        ASSERT_TRUE (problem.isEmpty()) << problem;
        ASSERT_TRUE (typeUntil (app, "ctrl+shift+l", [&] { return logOf (app).contains ("View: setlist"); })) << logOf (app);
    }

    /** Opens the gig, turns the setlist view on and imports the song file `times` times
        through the menu (each import's result awaited: the line logged on success or
        the error box); saves with Ctrl+S and closes the window. */
    void runImports (const juce::String& dialogAnswer, const juce::File& file, int times = 1,
                     std::function<void (int)> beforeImport = {})
    {
        runImports (dialogAnswer, juce::Array<juce::File> { file }, times, std::move (beforeImport));
    }

    /** The same with several files chosen at once. */
    void runImports (const juce::String& dialogAnswer, const juce::Array<juce::File>& files, int times = 1,
                     std::function<void (int)> beforeImport = {})
    {
        juce::StringArray paths;
        for (auto& f : files)
            paths.add (f.getFullPathName());

        env.set ("KV_DIALOG_ANSWER", dialogAnswer);
        env.set ("KV_FILE_CHOOSER_ANSWER", paths.joinIntoString ("\n"));

        kvtest::KorvaneProcess app ({ gig.getFullPathName() }, env);
        startInTheSetlistView (app);
        if (HasFatalFailure())
            return;

        for (int i = 0; i < times; ++i)
        {
            if (beforeImport)
                beforeImport (i);

            auto results = [&] { return occurrences (logOf (app), "Song file imported: ") + occurrences (logOf (app), "Song files imported: ")
                                        + occurrences (app.getStderr(), "Dialog: Error: "); };
            const int before = results();
            const int imported = occurrences (logOf (app), "Song file imported: ") + occurrences (logOf (app), "Song files imported: ");
            ASSERT_TRUE (importThroughTheMenu (app, gigHasSongs || imported > 0)) << app.getStderr();
            EXPECT_TRUE (waitFor ([&] { return results() > before; })) << app.getStderr();
        }

        gig.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
        const auto before = gig.getLastModificationTime();
        EXPECT_TRUE (typeUntil (app, "ctrl+s", [&] { return gig.getLastModificationTime() != before; })) << "Ctrl+S did not save the gig";

        window ({ "close", "Target", juce::String (app.getPid()) });
        ASSERT_TRUE (app.waitForExit (30000)) << "still running after its window was closed";
        EXPECT_EQ (app.getExitCode(), 0) << app.getStderr();
        stderrOfLastRun = app.getStderr();
    }

    juce::String stderrOfLastRun;
    bool gigHasSongs = false;
};
} // namespace

TEST_F (SongImportProcess, ReImportAddsCopiesOfTheRackspacesAndTheSongPlaysOnThem)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    ASSERT_EQ (original.rackspaceNames.joinIntoString (","), "A,B,C");
    ASSERT_TRUE (original.songNames.isEmpty());

    runImports ("0", songFile);

    // Asked once for the file: the answer holds for its second rackspace too.
    EXPECT_EQ (occurrences (stderrOfLastRun, questionLine), 1) << stderrOfLastRun;

    const auto saved = SavedGig::read (gig);
    ASSERT_EQ (saved.rackspaceNames.size(), 5) << saved.rackspaceNames.joinIntoString (",");
    EXPECT_TRUE (saved.rackspaceNames[3].startsWith ("B")) << saved.rackspaceNames[3];
    EXPECT_TRUE (saved.rackspaceNames[4].startsWith ("C")) << saved.rackspaceNames[4];

    // The originals keep their uids; the copies have fresh ones.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (saved.rackspaceUids[i], original.rackspaceUids[i]);
    for (int i = 3; i < 5; ++i)
    {
        EXPECT_TRUE (saved.rackspaceUids[i].isNotEmpty());
        EXPECT_FALSE (original.rackspaceUids.contains (saved.rackspaceUids[i])) << saved.rackspaceUids[i];
    }

    // The song's parts play on the copies.
    ASSERT_EQ (saved.songNames.joinIntoString (","), "Ballad");
    EXPECT_EQ (saved.partRackspaceUids.joinIntoString (","), partsOn (saved.rackspaceUids[3], saved.rackspaceUids[4]));
}

TEST_F (SongImportProcess, UseExistingAddsOnlyTheSongEachTime)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    // "Use existing" is the question's second button. An imported song gets a uid of
    // its own, so the same file imports again as a second song; each import asks.
    runImports ("1", songFile, 2);

    EXPECT_EQ (occurrences (stderrOfLastRun, questionLine), 2) << stderrOfLastRun;

    const auto saved = SavedGig::read (gig);
    EXPECT_EQ (saved.rackspaceNames, original.rackspaceNames);
    EXPECT_EQ (saved.rackspaceUids, original.rackspaceUids);
    ASSERT_EQ (saved.songNames.joinIntoString (","), "Ballad,Ballad");
    const auto onOriginals = partsOn (original.rackspaceUids[1], original.rackspaceUids[2]);
    EXPECT_EQ (saved.partRackspaceUids.joinIntoString (","), onOriginals + "," + onOriginals);
}

TEST_F (SongImportProcess, ATruncatedFileAndASongTheGigHasShowTheirMessagesAndAddNothing)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    // The gig holds the song the file was exported from.
    writeFiles (true);
    ASSERT_EQ (original.songNames.joinIntoString (","), "Ballad");
    const auto songText = songFile.loadFileAsString();
    ASSERT_GT (songText.indexOf ("<SONG "), 0);

    // First the file cut off inside its song, after its rackspaces; then the whole
    // file, whose song the gig has under the same uid and name. (The other malformed
    // files are the reader's own tests.)
    runImports ("0", songFile, 2, [&] (int i)
    {
        songFile.replaceWithText (i == 0 ? songText.substring (0, songText.indexOf ("<SONG ") + 20) : songText);
    });

    EXPECT_TRUE (stderrOfLastRun.contains ("Dialog: Error: Invalid song file.")) << stderrOfLastRun;
    EXPECT_TRUE (stderrOfLastRun.contains ("Dialog: Error: Song already exists.")) << stderrOfLastRun;
    EXPECT_FALSE (stderrOfLastRun.contains ("Dialog: Please confirm")) << stderrOfLastRun;

    const auto saved = SavedGig::read (gig);
    EXPECT_EQ (saved.rackspaceUids, original.rackspaceUids);
    EXPECT_EQ (saved.songNames, original.songNames);
    EXPECT_EQ (saved.partRackspaceUids, original.partRackspaceUids);
}

TEST_F (SongImportProcess, SeveralFilesAtOnceEachWithItsAnswerAndABadOneReported)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    // Three files in one choice: "Ballad" (B and C exist: each asked, both re-imported),
    // a broken file, and "Opener" (A exists: asked, the existing one used).
    const auto broken = folder.get().getChildFile ("Broken.kvsong");
    const auto songText = songFile.loadFileAsString();
    ASSERT_TRUE (broken.replaceWithText (songText.substring (0, songText.indexOf ("<SONG ") + 20)));

    runImports ("0,0,1", juce::Array<juce::File> { songFile, broken, openerFile });

    for (auto* name : { "A", "B", "C" })
    {
        const auto question = questionLine.replace ("'B'", "'" + juce::String (name) + "'");
        EXPECT_EQ (occurrences (stderrOfLastRun, question), 1) << name << "\n" << stderrOfLastRun;
    }

    // The batch's own report names the bad file; no single-file error box.
    EXPECT_TRUE (stderrOfLastRun.contains ("Dialog: Import issues: Broken : Invalid song file.")) << stderrOfLastRun;
    EXPECT_FALSE (stderrOfLastRun.contains ("Dialog: Error: ")) << stderrOfLastRun;

    const auto saved = SavedGig::read (gig);
    ASSERT_EQ (saved.rackspaceNames.size(), 5) << saved.rackspaceNames.joinIntoString (",");
    ASSERT_EQ (saved.songNames.joinIntoString (","), "Ballad,Opener");

    juce::StringArray openerOnA;
    for (int i = 0; i < numOpenerParts; ++i)
        openerOnA.add (original.rackspaceUids[0]);

    EXPECT_EQ (saved.partRackspaceUids.joinIntoString (","),
               partsOn (saved.rackspaceUids[3], saved.rackspaceUids[4]) + "," + openerOnA.joinIntoString (","));
}

TEST_F (SongImportProcess, CreateGigFromSetlistWritesAGigOfItsOwnRackspaces)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    // The gig holds "Ballad" (on B and C) and is shown on A, which the new gig lacks.
    writeFiles (true);
    const auto made = folder.get().getChildFile ("Show.gig");
    env.set ("KV_DIALOG_ANSWER", "0");
    env.set ("KV_FILE_CHOOSER_ANSWER", made.getFullPathName());

    kvtest::KorvaneProcess app ({ gig.getFullPathName() }, env);
    startInTheSetlistView (app);
    if (HasFatalFailure())
        return;

    // File > Create Gig From Setlist... is the third entry from the bottom once the
    // setlist has songs.
    ASSERT_TRUE (chooseFromTheFileMenu (app, "FileChooser: New GIG file for setlist", 3)) << app.getStderr();
    const juce::String done = "Dialog: Setlist export: Setlist exported to a stand-alone gig file: 'Show.gig'";
    EXPECT_TRUE (waitFor ([&] { return app.getStderr().contains (done); })) << app.getStderr();

    window ({ "close", "Target", juce::String (app.getPid()) });
    ASSERT_TRUE (app.waitForExit (30000)) << "still running after its window was closed";

    auto xml = juce::parseXML (made);
    ASSERT_NE (xml, nullptr);
    const auto written = SavedGig::read (made);
    EXPECT_EQ (written.rackspaceNames.joinIntoString (","), "B,C");
    EXPECT_EQ (written.rackspaceUids.joinIntoString (","), original.rackspaceUids[1] + "," + original.rackspaceUids[2]);
    EXPECT_EQ (written.songNames.joinIntoString (","), "Ballad");

    const int active = xml->getIntAttribute ("activeRackSpace", -1);
    EXPECT_TRUE (active == 0 || active == 1) << active;

    // The parts are renumbered onto the new gig's two rackspaces.
    juce::StringArray indices;
    for (auto* song : xml->getChildByName ("SETLISTS")->getChildWithTagNameIterator ("SONG"))
        for (auto* part : song->getChildWithTagNameIterator ("SONG_PART"))
            indices.add (part->getStringAttribute ("rackspace"));

    juce::StringArray expected;
    for (int i = 0; i < numParts; ++i)
        expected.add (juce::String (i % 2));
    EXPECT_EQ (indices, expected);
}
