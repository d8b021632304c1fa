// Files dropped on the running application's main window from another process, the
// way a file manager drops them: tools/kvxwin plays the source side of the X
// drag-and-drop protocol (the files offered as a text/uri-list selection). The binary
// runs a gig on a private JACK server with the dummy backend; boxes are answered
// through KV_DIALOG_ANSWER; Ctrl+S saves the gig, whose file shows what the drops did.

#include "../app/KorvaneProcess.h"
#include "../engine/GigFileBuilder.h"
#include "base/ProcessLauncher.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongFile.h"
#include "setlist/SongPart.h"

#include "../osc/OSCTestPeer.h"
#include "JackServer.h"
#include "OscDump.h"
#include "TempFolder.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
struct FileDropProcess : public ::testing::Test
{
    kvtest::JackServer jack;
    kvtest::TemporaryHome home { false };
    kvtest::TempFolder folder;
    juce::StringPairArray env = home.getEnvironment();

    juce::File gig = folder / "Target.gig";
    juce::File songFile = folder / "Ballad.kvsong";
    juce::File rackspaceFile = folder / "Strings and Pads.rackspace";
    juce::StringArray originalUids;

    /** "Target.gig" with rackspaces A, B and C; "Ballad.kvsong", a song of that gig on
        B and C (not in the gig); "Strings and Pads.rackspace", a rackspace of its own
        with two variations. */
    FileDropProcess()
    {
        kvtest::GigFileBuilder builder;

        for (auto* name : { "A", "B", "C" })
        {
            auto* r = builder.addRackspace (name);
            for (int ch = 0; ch < 2; ++ch)
                r->addConnection (r->getState().getAudioInputNodeId(), ch, r->getState().getAudioOutputNodeId(), ch);
            originalUids.add (r->getUid());
        }

        auto* song = builder.getSetlists().getAllSongsList()->addNewSong ("Ballad");
        for (int i = 0; i < song->getNumParts(); ++i)
        {
            song->getPart (i)->rackspaceIndex = 1 + i % 2;
            song->getPart (i)->variationIndex = 0;
        }
        EXPECT_TRUE (SongFile::exportSong (*song, songFile).wasOk());
        builder.getSetlists().getAllSongsList()->removeSongAt (0);

        auto* strings = builder.addRackspace ("Strings and Pads");
        strings->variations().addVariation ("Swell");
        EXPECT_TRUE (strings->saveDocument (rackspaceFile).wasOk());
        builder.gig().deleteRackspace (3);

        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        EXPECT_TRUE (builder.save (gig, problem)) << problem;
    }

    juce::File logFile() const   { return home.getLogFolder().getChildFile ("Korvane.log"); }
    juce::String logOf (kvtest::KorvaneProcess& app) const   { return kvtest::logOfProcess (logFile(), app); }

    /** Drops the files at (x, y) of the main window from another process. */
    static ProcessLauncher::Result drop (kvtest::KorvaneProcess& app, const juce::StringArray& paths, int x = 640, int y = 400)
    {
        juce::StringArray args { "xdnd-drop", "Target", juce::String (x), juce::String (y), juce::String (app.getPid()) };
        args.addArray (paths);
        return kvtest::windowTool (args);
    }
};
} // namespace

TEST_F (FileDropProcess, SongAndRackspaceFilesDroppedOnTheWindowAreImportedAndSaved)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    // "Use existing" for the rackspaces the song shares with the gig.
    env.set ("KV_DIALOG_ANSWER", "1");
    kvtest::KorvaneProcess app ({ gig.getFullPathName() }, env);
    const auto problem = kvtest::waitForStartup (app, logFile(), "Target");
    ASSERT_TRUE (problem.isEmpty()) << problem;

    // A song file: setlist mode comes on and the song is imported.
    auto dropped = drop (app, { songFile.getFullPathName() });
    EXPECT_EQ (dropped.exitCode, 0) << dropped.output;
    EXPECT_TRUE (kvtest::waitUntil ([&] { return logOf (app).contains ("Song files imported: 1 chosen, 0 with issues"); })) << logOf (app);
    EXPECT_TRUE (logOf (app).contains ("View: setlist"));

    // A rackspace file (a name with spaces, as a file manager encodes it): setlist mode
    // ends and the rackspace is imported under the progress window.
    dropped = drop (app, { rackspaceFile.getFullPathName() });
    EXPECT_EQ (dropped.exitCode, 0) << dropped.output;
    EXPECT_TRUE (kvtest::waitUntil ([&] { return logOf (app).contains ("Rackspace file imported: " + rackspaceFile.getFullPathName()); }))
        << logOf (app);
    EXPECT_TRUE (kvtest::waitUntil ([&] { return logOf (app).contains ("View: setlist closed"); }));

    // A text file is refused: the window takes it, nothing happens.
    const auto notes = folder / "notes.txt";
    notes.replaceWithText ("la la la");
    drop (app, { notes.getFullPathName() });

    // Saved with the key, the gig holds the song on the gig's own B and C and the new rackspace.
    gig.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
    const auto before = gig.getLastModificationTime();
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
    while (gig.getLastModificationTime() == before && juce::Time::getMillisecondCounter() < deadline)
    {
        kvtest::windowTool ({ "key", "Target", "ctrl+s", juce::String (app.getPid()) });
        kvtest::holdsWithin ([&] { return gig.getLastModificationTime() != before; }, 3000);
    }
    ASSERT_NE (gig.getLastModificationTime(), before) << "Ctrl+S did not save the gig";

    kvtest::windowTool ({ "close", "Target", juce::String (app.getPid()) });
    ASSERT_TRUE (app.waitForExit (30000)) << "still running after its window was closed";
    EXPECT_EQ (app.getExitCode(), 0) << app.getStderr();

    auto xml = juce::parseXML (gig);
    ASSERT_NE (xml, nullptr);
    juce::StringArray names, uids;
    for (auto* r : xml->getChildWithTagNameIterator ("RACKSPACE"))
    {
        names.add (r->getStringAttribute ("name"));
        uids.add (r->getStringAttribute ("uid"));
    }
    EXPECT_EQ (names.joinIntoString (","), "A,B,C,Strings and Pads");

    juce::StringArray songs, partUids;
    if (auto* setlists = xml->getChildByName ("SETLISTS"))
        for (auto* song : setlists->getChildWithTagNameIterator ("SONG"))
        {
            songs.add (song->getStringAttribute ("songName"));
            for (auto* part : song->getChildWithTagNameIterator ("SONG_PART"))
                partUids.add (part->getStringAttribute ("rackspaceID"));
        }
    EXPECT_EQ (songs.joinIntoString (","), "Ballad");
    ASSERT_FALSE (partUids.isEmpty());
    for (int i = 0; i < partUids.size(); ++i)
        EXPECT_EQ (partUids[i], originalUids[1 + i % 2]) << "part " << i << " plays on the gig's own rackspace";
}

TEST_F (FileDropProcess, AGigDroppedWithShiftHeldAsksBeforeEachRackspaceAndACancelKeepsTheOnesBefore)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    const auto four = folder / "Four.gig";
    {
        kvtest::GigFileBuilder builder;
        for (auto* name : { "W", "X", "Y", "Z" })
            builder.addRackspace (name);
        juce::String problem;
        ASSERT_TRUE (builder.save (four, problem)) << problem;
    }
    const auto target = gig.loadFileAsString();

    // A control surface on OSC reads the rackspace list.
    kvtest::OscDump surface;
    const int port = kvtest::OSCTestPeer().getPort();
    home.getOptionsFolder().createDirectory();
    home.getOptionsFolder().getChildFile ("Korvane.settings")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>"
                          "<VALUE name=\"OSCEnabled\" val=\"1\"/>"
                          "<VALUE name=\"OSCRackspaceListeningPort\" val=\"" + juce::String (port) + "\"/>"
                          "<VALUE name=\"OSCRemoteClientIPAddress\" val=\"127.0.0.1\"/>"
                          "<VALUE name=\"OSCRemoteClientListeningPort\" val=\"" + juce::String (surface.getPort()) + "\"/>"
                          "</PROPERTIES>\n");

    // The first question is answered "No, continue", the next "Yes, cancel".
    env.set ("KV_DIALOG_ANSWER", "1,0");
    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    const auto problem = kvtest::waitForStartup (app, logFile(), "Target");
    ASSERT_TRUE (problem.isEmpty()) << problem;

    // Shift held down while the gig is dropped, and let go whatever happens.
    struct ShiftHeld
    {
        ShiftHeld()  { ProcessLauncher::run ({ "xdotool", "keydown", "shift" }, 10000); }
        ~ShiftHeld() { ProcessLauncher::run ({ "xdotool", "keyup", "shift" }, 10000); }
    };
    {
        const ShiftHeld shift;
        const auto dropped = drop (app, { four.getFullPathName() });
        EXPECT_EQ (dropped.exitCode, 0) << dropped.output;
        EXPECT_TRUE (kvtest::waitUntil ([&] { return logOf (app).contains ("Gig file not opened: Gigfile loading was canceled by the user"); }))
            << logOf (app);
    }

    EXPECT_EQ (kvtest::occurrences (logOf (app), "Dialog: Cancel Gig File Loading?: Are you sure you want to stop loading the current gig file?"), 2)
        << "asked before W and again before X";

    // The box that tells of the stop comes after the load; the gig stays as the stop
    // left it (an empty gig once followed the box and replaced W).
    EXPECT_TRUE (kvtest::waitUntil ([&] { return logOf (app).contains ("Dialog: File loading canceled: The gig file will not be loaded."); }))
        << logOf (app);

    // The gig holds W, loaded before the load was stopped, as a gig of no file: neither
    // file is overwritten by a save.
    // One question, one list: the program listens since its start, and the loopback
    // loses no datagram.
    surface.skipWhatCame();
    ProcessLauncher::run ({ "oscsend", "127.0.0.1", juce::String (port), "/Korvane/ListAllRackspaces" }, 10000);
    const auto lines = surface.waitForRun ("/RackspaceListStart", "/RackspaceListEnd");
    EXPECT_EQ (lines.joinIntoString ("|"), "/RackspaceListStart|/RackspaceCount i 1|/Rackspace is 0 \"W\"|/RackspaceListEnd")
        << surface.recent();
    EXPECT_TRUE (kvtest::waitUntil ([&] { return kvtest::countWindows (app, "Untitled") == 1; }))
        << kvtest::windowTool ({ "stack", "*", juce::String (app.getPid()) }).output;
    EXPECT_EQ (gig.loadFileAsString(), target);

    kvtest::windowTool ({ "close", "Untitled", juce::String (app.getPid()) });
    ASSERT_TRUE (app.waitForExit (30000)) << "still running after its window was closed";
}
