// Files dropped on the main window, through the main panel's drop-target calls as the
// window system makes them: the kinds and texts as tables, the refusals, and real
// files of every kind (rackspaces, songs, favourites, presets, gigs, damaged ones)
// dropped on a main window over a real engine.

#include "MainWindowTestHost.h"
#include "MessagePump.h"
#include "PipeReleaser.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "VstDescription.h"

#include "base/DialogService.h"
#include "base/XmlFileReader.h"
#include "base/FileChooserService.h"
#include "engine/GlobalRackspace.h"
#include "engine/PluginPresetFiles.h"
#include "engine/RackSpacePreset.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceGraph.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowCommandTargets.h"
#include "pluginwindows/GraphEditorPanel.h"
#include "pluginwindows/PluginComponent.h"
#include "pluginwindows/WiringView.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongFile.h"
#include "setlist/SongPart.h"
#include "ui/FileDropIndicator.h"

#include <gtest/gtest.h>

namespace
{
using kvtest::pump;
using kvtest::pumpUntil;
using Counts = FileDropImport::Counts;

//==============================================================================
TEST (FileDropKinds, CountsAcceptanceAndOverlayTexts)
{
    // A mixed drag shows one text, chosen by rank: rackspaces before songs, songs before
    // favourites and presets. The gig text needs a gig file dragged alone.
    const juce::String rackspaceText = "Drop rackspace files here.", songText = "Drop song files here.",
                       blocksText = "Drop favorites and plugin presets here.", gigText = "Drop gig file here.";

    // One row of the table: the dragged paths and what the four static calls below must answer for
    // them.
    struct Case
    {
        juce::StringArray files;
        // In the order rackspaces, songs, favorites, presets. A gig file has no count of its own,
        // so a lone gig gives all zeros and is still accepted.
        Counts counts;
        // The second flag is the answer while the global rackspace is selected. Gigs, favourites
        // and presets stay welcome then; one rackspace or song file in the list refuses the whole
        // drag.
        bool accepted, acceptedWithGlobal;
        juce::String text;
    };

    // None of these paths is created, so the answers rest on the names alone. The endings .gig,
    // .rackspace and .kvsong match in lower case only, while .kvfav and the .kvp_ endings match in
    // any case. Example: "/p/Bright.kvp_vst" with "/r/Pads.rackspace" counts { 1, 0, 0, 1 }, is
    // taken normally, is refused with the global rackspace selected, and shows the rackspace text.
    const Case cases[] = {
        { { "/g/Show.gig" },                              {},             true,  true,  gigText },
        { { "/g/Show.gig", "/g/Other.gig" },              {},             false, false, {} },
        { { "/g/Show.GIG" },                              {},             false, false, {} },
        { { "/g/Show.gig", "/r/Pads.rackspace" },         { 1, 0, 0, 0 }, true,  false, rackspaceText },
        { { "/r/Pads.rackspace" },                        { 1, 0, 0, 0 }, true,  false, rackspaceText },
        { { "/r/Pads.RACKSPACE" },                        {},             false, false, {} },
        { { "/s/Ballad.kvsong" },                         { 0, 1, 0, 0 }, true,  false, songText },
        { { "/s/Ballad.KVSONG" },                         {},             false, false, {} },
        { { "/f/Chain.kvfav" },                           { 0, 0, 1, 0 }, true,  true,  blocksText },
        { { "/f/Chain.KVFAV" },                           { 0, 0, 1, 0 }, true,  true,  blocksText },
        { { "/p/a.kvp_AUDIOUNIT", "/p/b.kvp_vst3", "/p/c.KVP_VST", "/p/d.kvp_Internal" },
                                                          { 0, 0, 0, 4 }, true,  true,  blocksText },
        { { "/p/a.kvp_au", "/p/b.kvpvst", "/n/notes.txt" }, {},           false, false, {} },
        { { "/p/Bright.kvp_vst", "/r/Pads.rackspace" },   { 1, 0, 0, 1 }, true,  false, rackspaceText },
        { { "/s/Ballad.kvsong", "/f/Chain.kvfav" },       { 0, 1, 1, 0 }, true,  false, songText },
        { { "/s/Ballad.kvsong", "/r/Pads.rackspace", "/s/Opener.kvsong" },
                                                          { 1, 2, 0, 0 }, true,  false, rackspaceText },
        // One count per file, for the first kind its ending matches.
        { { "/x/Pads.kvfav.rackspace", "/x/Ballad.rackspace.kvsong" }, { 1, 1, 0, 0 }, true, false, rackspaceText },
        { {},                                             {},             false, false, {} },
    };

    for (auto& c : cases)
    {
        // Names the row in a failure message. The checks are EXPECTs, so one wrong row does not
        // hide the rows after it.
        const auto label = c.files.joinIntoString (" ");
        const auto counts = FileDropImport::classifyDroppedFiles (c.files);
        // Compared as a boolean with the four counts streamed by hand, so that a failure still
        // shows what was counted.
        EXPECT_TRUE (counts == c.counts) << label << ": " << counts.rackspaces << " " << counts.songs << " "
                                         << counts.favorites << " " << counts.presets;
        EXPECT_EQ (FileDropImport::accepts (c.files, false), c.accepted) << label;
        EXPECT_EQ (FileDropImport::accepts (c.files, true), c.acceptedWithGlobal) << label << " (global rackspace selected)";
        EXPECT_EQ (FileDropImport::getIndicatorText (c.files), c.text) << label;
    }

    // Darkening divides a channel by 1 + the amount: 0x55 is 85, 85 / 1.4 is 60.7, cut to 60,
    // which is 0x3c.
    EXPECT_EQ (FileDropImport::getIndicatorColour(), juce::Colour (0xbf3c3c3c)) << "0xff555555 darkened by 0.4, alpha 0xbf";
}

//==============================================================================
/** A main window over a real engine with three rackspaces ("Keys", "Organ" and
    "Bass", two variations each) and a setlist collection, and the files to drop. */
struct FileDrops : public ::testing::Test
{
    // Declared first because the collection is built from its context. Members go in reverse
    // order, so the host outlives the collection, and the destructor has to undo the link between
    // them by hand.
    kvtest::MainWindowTestHost host;
    SetlistCollection collection { host.env.context(), "Song", "Setlist" };
    kvtest::TempFolder folder;
    std::unique_ptr<MainWindow> window;
    juce::StringArray log;

    // Builds the gig and attaches the setlists before the window exists, so the window is
    // constructed over a complete host. A test body therefore starts with rackspaces 0 "Keys", 1
    // "Organ" and 2 "Bass", with "Keys" current.
    FileDrops()
    {
        auto& gig = *host.env.gig;
        for (auto* name : { "Keys", "Organ", "Bass" })
            gig.getRackspace (gig.addNewRackspace (name, true))->variations().addVariation ("Loud");
        gig.switchToRackspace (0, 0, false, nullptr);
        host.useSetlists (&collection, false);

        window = std::make_unique<MainWindow> (host);
        window->setSize (1280, 800);
        // Delivers the messages queued while the window was being built, so they do not arrive in
        // the middle of a test.
        pump (30);
    }

    // The order matters: the window goes first, while the host and the collection it works on are
    // still alive. The host then lets go of the collection, which is destroyed before the host and
    // would otherwise leave it with a dangling pointer.
    ~FileDrops() override
    {
        window.reset();
        MainWindowCommandTargets::clear();
        host.useSetlists (nullptr, false);
    }

    GigManager& gig()     { return *host.env.gig; }
    MainPanel& panel()    { return *window->getMainPanel(); }

    // Names in list order. Comparing the whole array catches an added, a lost and a reordered
    // rackspace in one check.
    juce::StringArray rackspaceNames()
    {
        juce::StringArray names;
        for (int i = 0; i < gig().getNumRackspaces(); ++i)
            names.add (gig().getRackspace (i)->getName());
        return names;
    }

    /** A rackspace file written by a rackspace of that name with three variations,
        the first numbered program 9 (the rackspace goes again). */
    juce::File writeRackspaceFile (const juce::String& name)
    {
        // The index stays valid down to the delete below because nothing else is added or removed
        // in between. A new rackspace already has one variation, so "Soft" and "Hard" make three.
        const int index = gig().addNewRackspace (name, true);
        auto* r = gig().getRackspace (index);
        r->variations().addVariation ("Soft");
        r->variations().addVariation ("Hard");
        // Gives the file a program number that an import could wrongly carry over; the rackspace
        // import test looks for it.
        gig().assignProgramChange (index, 0, 9, 0, true);
        const auto file = folder / (name + ".rackspace");
        EXPECT_TRUE (r->saveDocument (file).wasOk());
        // Brings the gig back to its earlier list, so a file can be written in mid-test without
        // shifting the indices the test expects.
        gig().deleteRackspace (index);
        return file;
    }

    /** A song file of a song on "Organ" and "Bass" (the song goes again unless kept). */
    juce::File writeSongFile (const juce::String& name, bool keepSong = false)
    {
        // Adds the song to the real collection, since the export works from a live song.
        auto* song = collection.getAllSongsList()->addNewSong (name);
        for (int i = 0; i < song->getNumParts(); ++i)
        {
            // Alternates between indices 1 and 2: parts 0, 2, 4 play on "Organ" and parts 1, 3 on
            // "Bass". "Keys" at index 0 is never used, so a part that fell back to index 0 would
            // show.
            song->getPart (i)->rackspaceIndex = 1 + i % 2;
            song->getPart (i)->variationIndex = 0;
        }
        const auto file = folder / (name + ".kvsong");
        EXPECT_TRUE (SongFile::exportSong (*song, file).wasOk());
        // Relies on a new song being appended, so the last index is the one added above. A song
        // left in the collection would make a later drop of its file count as already existing,
        // which is what keepSong is for.
        if (! keepSong)
            collection.getAllSongsList()->removeSongAt (collection.getAllSongsList()->getNumSongs() - 1);
        return file;
    }

    juce::File writeText (const juce::String& name, const juce::String& text)
    {
        // The text is written as given, so callers can pass XML that breaks off in the middle of a
        // tag.
        const auto file = folder / name;
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    // Makes the calls in the window system's order: the interest query, the enter, then the drop.
    // The point is in the panel's coordinates. A refused drag ends this helper at the ASSERT,
    // before anything is dropped; it returns from the helper, not from the calling test.
    void drop (const juce::StringArray& files, int x = 400, int y = 300)
    {
        ASSERT_TRUE (panel().isInterestedInFileDrag (files)) << files.joinIntoString (" ");
        panel().fileDragEnter (files, x, y);
        panel().filesDropped (files, x, y);
    }
};

// Drives the enter and exit calls directly instead of through drop(), because the overlay has to
// be looked at between them. The second half repeats the calls while something blocks a drop.
TEST_F (FileDrops, TheOverlayFollowsTheDragAndTheRefusalsShowNothing)
{
    // Neither file is created: the overlay and the interest query need only the names.
    const juce::StringArray rackspaces { (folder / "Pads.rackspace").getFullPathName() };
    const juce::StringArray favourite { (folder / "Chain.kvfav").getFullPathName() };
    auto& drops = panel().getFileDrops();

    panel().fileDragEnter (rackspaces, 10, 10);
    // Valid only until the next fileDragEnter, which puts another overlay in its place; the checks
    // after that call ask for the indicator again.
    auto* first = drops.getIndicator();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getParentComponent(), &panel());
    EXPECT_EQ (first->getBounds(), panel().getLocalBounds());
    EXPECT_EQ (first->messageLabel.getText(), "Drop rackspace files here.");
    EXPECT_EQ (first->backgroundColour, FileDropImport::getIndicatorColour());
    // A juce::Timer interval, so milliseconds: the overlay ticks twice a second.
    EXPECT_EQ (first->getTimerInterval(), 500);

    // Entering again replaces it: one overlay at a time.
    panel().fileDragEnter (favourite, 10, 10);
    ASSERT_NE (drops.getIndicator(), nullptr);
    EXPECT_EQ (drops.getIndicator()->messageLabel.getText(), "Drop favorites and plugin presets here.");
    // Counted among the panel's children because getIndicator() can return just one; an overlay
    // left behind by the first enter would still be a child here.
    int overlays = 0;
    for (auto* child : panel().getChildren())
        overlays += dynamic_cast<FileDropIndicator*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (overlays, 1);

    panel().fileDragExit (favourite);
    EXPECT_EQ (drops.getIndicator(), nullptr);

    // No overlay for files of no known kind.
    panel().fileDragEnter ({ (folder / "notes.txt").getFullPathName() }, 10, 10);
    EXPECT_EQ (drops.getIndicator(), nullptr);

    // The global rackspace selected: rackspace files are refused, favourites taken.
    panel().setGlobalRackspaceToggle (true);
    EXPECT_FALSE (panel().isInterestedInFileDrag (rackspaces));
    // One refused file is enough: the favourite would be taken alone, but the rackspace file
    // beside it turns the drag away.
    EXPECT_FALSE (panel().isInterestedInFileDrag ({ favourite[0], rackspaces[0] }));
    EXPECT_TRUE (panel().isInterestedInFileDrag (favourite));
    panel().setGlobalRackspaceToggle (false);

    // While a chooser or a modal box is open, a gig loads or a command runs, nothing.
    struct Refusal { const char* what; std::function<void()> start, end; };
    // Lives outside the table because the modal case captures it by reference and uses it in both
    // start and end.
    juce::Component box;
    box.setSize (100, 100);
    int commandChecks = 0;
    // Each row turns a blocking state on and off again. The end function must undo its start
    // completely, or the following rows would be refused for the wrong reason.
    const Refusal refusals[] = {
        { "file chooser", [] { fileChooserShowing = true; }, [] { fileChooserShowing = false; } },
        { "modal box", [&] { box.addToDesktop (0); box.enterModalState (false); }, [&] { box.exitModalState (0); box.removeFromDesktop(); } },
        { "gig loading", [&] { gig().loadingGig = true; }, [&] { gig().loadingGig = false; } },
    };

    // A real, readable rackspace file, so an unchanged count below can come only from the refusal.
    // It is written before any state is started because writing it adds and deletes a rackspace.
    const auto refused = writeRackspaceFile ("Refused");
    for (auto& r : refusals)
    {
        r.start();
        EXPECT_FALSE (panel().isInterestedInFileDrag (rackspaces)) << r.what;
        // Enter and drop are called although the query has just said no: each of the three entry
        // points must refuse by itself.
        panel().fileDragEnter (rackspaces, 10, 10);
        EXPECT_EQ (drops.getIndicator(), nullptr) << r.what;
        const int before = gig().getNumRackspaces();
        panel().filesDropped ({ refused.getFullPathName() }, 10, 10);
        EXPECT_EQ (gig().getNumRackspaces(), before) << r.what;
        r.end();
        // Lets the end of this state, such as the closing of the modal box, be handled before the
        // next row starts.
        pump (20);
    }

    // Registers the check as the command's own action, which puts it inside perform(), at the
    // moment the window counts as running a command.
    MainWindowCommandTargets::set (MainWindowCommands::pluginsInUse, [&]
    {
        ++commandChecks;
        EXPECT_FALSE (panel().isInterestedInFileDrag (rackspaces)) << "a command running";
    });
    juce::ApplicationCommandTarget::InvocationInfo info (MainWindowCommands::pluginsInUse);
    window->perform (info);
    // Proves that the action ran. Without this count, a command that never reached it would pass
    // with its inner check unmade.
    EXPECT_EQ (commandChecks, 1);
    // Once perform() has returned, the same files are welcome again.
    EXPECT_TRUE (panel().isInterestedInFileDrag (rackspaces));
}

// One drop mixes good, damaged, missing and foreign entries, then the gig, the panel, the message
// boxes and the log are checked against each other.
TEST_F (FileDrops, RackspaceFilesBecomeNewRackspacesUnderAProgressWindow)
{
    const auto strings = writeRackspaceFile ("Strings");
    const auto pads = writeRackspaceFile ("Pads");
    // Breaks off inside the PRESET tag, after a root with a plausible name and version, so the
    // start of the file looks right and only reading on shows the damage.
    const auto damaged = writeText ("Broken.rackspace", "<?xml version=\"1.0\"?>\n<RACKSPACE name=\"Broken\" version=\"4.2\"><PRESET");
    // A directory with the right ending passes the check by name and has to be turned down when
    // the drop looks at the disk.
    const auto folderNamedLikeOne = folder / "Folder.rackspace";
    ASSERT_TRUE (folderNamedLikeOne.createDirectory());
    const auto song = writeSongFile ("Ballad");
    // Confirms that the helpers left no rackspaces behind; the indices 3 and 4 expected below
    // count on it.
    ASSERT_EQ (rackspaceNames(), juce::StringArray ({ "Keys", "Organ", "Bass" }));

    // Switched on so that the check after the drop can see the import leave setlist mode.
    panel().setSetlistMode (true);
    // Must be in place before the drop: it answers the damaged file's message box with 0 and
    // records it, where a real box would wait for a click.
    DialogService::ScopedHandler boxes (0);

    // The progress window, pictured once it shows.
    kvtest::CapturingLogger logger;
    bool pictured = false;
    // The import runs inside drop(), so the test gets a look at the progress window only through a
    // timer callback delivered while the import is under way.
    struct Watcher : public juce::Timer
    {
        std::function<void()> tick;
        void timerCallback() override   { tick(); }
    } watcher;
    // Set before the timer starts, since calling an empty std::function throws.
    watcher.tick = [&]
    {
        // Looks through all top-level windows for a visible alert of that name. The flag is set
        // only if the picture reached the disk, so a failed attempt is repeated at the next tick.
        for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                if (! pictured && alert->getName() == "Importing..." && alert->isVisible())
                    pictured = kvtest::saveScreenshot (*alert, "filedrop-rackspace-import-progress").existsAsFile();
    };
    watcher.startTimer (10);

    // Six dropped files: the missing one, the folder and the song file are passed over,
    // the damaged one is reported and leaves nothing behind.
    drop ({ strings.getFullPathName(), (folder / "Missing.rackspace").getFullPathName(), damaged.getFullPathName(),
            folderNamedLikeOne.getFullPathName(), song.getFullPathName(), pads.getFullPathName() });
    watcher.stopTimer();

    // "Strings" lands at 3 and "Pads" at 4, in the order dropped; the damaged file between them
    // neither stops the import nor leaves a gap.
    EXPECT_EQ (rackspaceNames(), juce::StringArray ({ "Keys", "Organ", "Bass", "Strings", "Pads" }));
    EXPECT_EQ (gig().getCurrentRackspaceIndex(), 4) << "the last one imported is current";
    EXPECT_EQ (gig().getRackspace (3)->variations().getNumVariations(), 3);
    // The helper wrote number 9 into this file for the first variation; -1 shows that the imported
    // one has none.
    EXPECT_EQ (gig().getProgramChangeForVariation (3, 0), -1) << "the file's own numbers are not taken over";
    EXPECT_FALSE (panel().isSetlistModeOn());
    EXPECT_EQ (panel().getRightPaneTabIndex(), 0);
    EXPECT_EQ (collection.getAllSongsList()->getNumSongs(), 0) << "song files are left when rackspace files come with them";
    EXPECT_EQ (panel().getFileDrops().getIndicator(), nullptr);

    ASSERT_EQ (boxes.getRequests().size(), 1u);
    EXPECT_EQ (boxes.getRequests()[0].title, "Failed to open file...");
    EXPECT_TRUE (boxes.getRequests()[0].message.contains (damaged.getFullPathName()));

    // Reduces each log line to its outcome and the bare file name, because the temporary folder's
    // path differs from run to run. The list also shows that the missing file, the folder and the
    // song left no line at all.
    juce::StringArray imports;
    for (auto& line : logger.getLines())
        if (line.startsWith ("Rackspace file"))
            imports.add (line.upToFirstOccurrenceOf (":", false, false) + " " + juce::File (line.fromFirstOccurrenceOf (": ", false, false)).getFileName());
    EXPECT_EQ (imports, juce::StringArray ({ "Rackspace file imported Strings.rackspace", "Rackspace file not imported Broken.rackspace",
                                             "Rackspace file imported Pads.rackspace" }));
    EXPECT_TRUE (pictured);
    EXPECT_FALSE (window->isCommandRunning());
}

// Drops good songs around a damaged one, answers the question about existing rackspaces once, and
// then reads the result from the song list and the report box.
TEST_F (FileDrops, SongFilesImportIntoTheSetlistsAndReportTheDamagedOnes)
{
    const auto ballad = writeSongFile ("Ballad");
    const auto opener = writeSongFile ("Opener");
    const auto damaged = writeText ("Torn.kvsong", "<SONGFILE><RACKSPACE");
    const auto capitals = writeSongFile ("Shout");
    // A valid song file under a capitalised ending, so its refusal can come only from the name.
    const auto shout = folder / "Shout.KVSONG";
    ASSERT_TRUE (capitals.moveFileTo (shout));

    // The gig has the song's rackspaces: "Use existing" (answered for the rest of the
    // drop) adds no rackspace; the report box is answered too.
    int questions = 0;
    // Answers by what the box offers rather than by its position in the sequence. The request is
    // taken by reference, so ticking its checkbox reaches the code that asked.
    DialogService::ScopedHandler boxes ([&] (DialogService::Request& r)
    {
        if (r.buttons.contains ("Use existing"))
        {
            ++questions;
            // The field may be absent, in which case the answer is given without a tick.
            if (auto* tick = r.findField (DialogService::Field::Kind::checkbox))
                tick->state = true;
            return 1;
        }
        return 0;
    });

    // The torn file sits between the two good ones, so "Opener" arriving shows that a failure does
    // not end the drop. The favourite is never created; songs take precedence over it.
    const juce::StringArray files { ballad.getFullPathName(), damaged.getFullPathName(), opener.getFullPathName(),
                                    (folder / "Chain.kvfav").getFullPathName() };
    drop (files);

    EXPECT_TRUE (panel().isSetlistModeOn()) << "a song drop enters setlist mode";
    EXPECT_TRUE (host.env.context().isSetlistMode());
    auto* songs = collection.getAllSongsList();
    ASSERT_EQ (songs->getNumSongs(), 2);
    EXPECT_EQ (songs->getSong (0)->getName(), "Ballad");
    EXPECT_EQ (songs->getSong (1)->getName(), "Opener");
    // The helper stored index 1 for part 0, and "Use existing" has to bring it back to that
    // rackspace instead of adding a copy.
    EXPECT_EQ (songs->getSong (0)->getPart (0)->rackspaceIndex, 1) << "the parts play on the gig's own Organ";
    EXPECT_EQ (rackspaceNames(), juce::StringArray ({ "Keys", "Organ", "Bass" }));
    // Two songs were imported but one question came, because the tick extended the answer to the
    // rest of the drop.
    EXPECT_EQ (questions, 1);

    // The report is found by its title because the question is recorded in the same list.
    bool reported = false;
    for (auto& r : boxes.getRequests())
        if (r.title == "Import issues")
            reported = r.message.contains ("Torn : Invalid song file.") && ! r.message.contains ("Ballad");
    EXPECT_TRUE (reported);

    // The capitalised ending is no song file; a song file of a song the gig has adds nothing.
    EXPECT_FALSE (panel().isInterestedInFileDrag ({ shout.getFullPathName() }));
    // Kept in the collection this time, which makes three songs with the two imported above.
    // Dropping its file must leave it at three and give the reason.
    const auto encore = writeSongFile ("Encore", true);
    ASSERT_EQ (songs->getNumSongs(), 3);
    drop ({ encore.getFullPathName() });
    EXPECT_EQ (songs->getNumSongs(), 3);
    EXPECT_TRUE (boxes.getRequests().back().message.contains ("Encore : Song already exists."));
}

TEST_F (FileDrops, DamagedHugeDeepAndPipeFilesAreReportedWithTheReasonAndAddNothing)
{
    // Each kind of file a drop reads, spoiled the ways a download or a mistake can spoil
    // it. A pipe would block the drop in open() for good; a reader stuck on one is let go
    // (so a fault fails here instead of hanging) and counted.
    kvtest::PipeReleaser pipes;
    // The text of a really exported song, from which the badly encoded and the cut song files
    // below are made.
    const auto song = writeSongFile ("Ballad").loadFileAsString();
    const juce::String favourite = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROZIDAVEDAR><PROCESSOR id=\"9\"/></ROZIDAVEDAR>\n";
    const juce::String preset = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KVP_PRESET><PROCESSORSTATE>8.AAAAAAAAAAA</PROCESSORSTATE></KVP_PRESET>\n";

    // Opens 100000 elements, about 300 kB, and closes none. The expected reason is the nesting, so
    // the depth limit has to strike before the missing end tags are noticed.
    const auto deep = [] (const char* root)
    {
        juce::String text ("<" + juce::String (root) + ">");
        for (int i = 0; i < 100000; ++i)
            text << "<a>";
        return text;
    };

    // Puts two bytes that never occur in UTF-8 at offset 40. In the favourite and the preset the
    // XML declaration takes bytes 0 to 37 and the line break byte 38, so they land just behind the
    // root's opening bracket. The result is a MemoryBlock because a String could not carry such
    // bytes unchanged.
    const auto withBadBytes = [] (const juce::String& text)
    {
        juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
        bytes.insert ("\xff\xfe", 2, 40);
        return bytes;
    };

    // How a row's file is made: from a string, from raw bytes, from a bare length, or as a named
    // pipe.
    enum Kind { text, bytes, sparse, pipe };
    // Which fields count depends on the kind: content for text, data for bytes, size for sparse,
    // none of them for pipe. The reason is a fragment looked for in the report, ignoring case.
    struct Case
    {
        const char* name;
        Kind kind;
        juce::String content;
        juce::MemoryBlock data;
        juce::int64 size;
        const char* reason;
    };

    // One byte over each limit, the smallest size that has to be refused. Songs are held to the
    // XML reader's limit, favourites and presets to the preset files' own.
    const juce::int64 tooLargeSong = XmlReadLimits::maxDocumentBytes + 1, tooLargePreset = maxPresetFileBytes + 1;
    const std::vector<Case> songs {
        { "Deep.kvsong",      text,   deep ("SONGFILE"),                      {}, 0, "nests deeper than 256 levels" },
        { "Huge.kvsong",      sparse, {},                                     {}, tooLargeSong, "too large" },
        { "Latin.kvsong",     bytes,  {}, withBadBytes (song),                    0, "not UTF-8" },
        { "Cut.kvsong",       text,   song.substring (0, song.length() / 2),  {}, 0, "not well-formed" },
        { "Pipe.kvsong",      pipe,   {},                                     {}, 0, "not a regular file" },
    };
    // The cut favourite keeps 50 characters: 38 of declaration, the line break, and "<ROZIDAVEDA",
    // so it ends inside the root's name.
    const std::vector<Case> blocks {
        { "Deep.kvfav",       text,   deep ("ROZIDAVEDAR"),                   {}, 0, "nests deeper than 256 levels" },
        { "Huge.kvfav",       sparse, {},                                     {}, tooLargePreset, "too large" },
        { "Latin.kvfav",      bytes,  {}, withBadBytes (favourite),               0, "not UTF-8" },
        { "Cut.kvfav",        text,   favourite.substring (0, 50),            {}, 0, "not well-formed" },
        { "Pipe.kvfav",       pipe,   {},                                     {}, 0, "not a regular file" },
        { "Deep.kvp_VST",     text,   deep ("KVP_PRESET"),                    {}, 0, "nests deeper than 256 levels" },
        { "Latin.kvp_VST3",   bytes,  {}, withBadBytes (preset),                  0, "not UTF-8" },
        { "Pipe.kvp_VST",     pipe,   {},                                     {}, 0, "not a regular file" },
    };

    // Creates the row's file in the test folder and returns its path. A failure here is reported
    // as such, so it is not mistaken for a wrong import reason.
    const auto make = [&] (const Case& c)
    {
        const auto file = folder / c.name;
        switch (c.kind)
        {
            case text:   EXPECT_TRUE (file.replaceWithText (c.content)); break;
            case bytes:  EXPECT_TRUE (file.replaceWithData (c.data.getData(), c.data.getSize())); break;
            // Truncate needs an existing file, hence the create first. Extending an empty file
            // this way gives it the length without writing the data, so the test stays quick
            // however high the limit is.
            case sparse: EXPECT_TRUE (file.create().wasOk() && ::truncate (file.getFullPathName().toRawUTF8(), (off_t) c.size) == 0); break;
            case pipe:   EXPECT_TRUE (pipes.make (file)); break;
        }
        return file.getFullPathName();
    };

    // Gives the text of the first import report, or an empty string if there was none; the line
    // count below then fails instead of the test crashing.
    const auto report = [] (DialogService::ScopedHandler& boxes)
    {
        for (auto& r : boxes.getRequests())
            if (r.title == "Import issues")
                return r.message;
        return juce::String();
    };

    auto& keys = *gig().getRackspace (0);
    // Taken from "Keys", the current rackspace, where dropped favourites and presets would add
    // their blocks.
    const int nodesBefore = keys.getGraph()->getNumNodes();

    // Songs and blocks need separate drops, because blocks are left out when songs come with them.
    // The loop goes over pointers so that the table's address can tell below which of the two is
    // being checked.
    for (auto* table : { &songs, &blocks })
    {
        // A new handler for each table, so the songs' report cannot be taken for the blocks'.
        DialogService::ScopedHandler boxes (0);
        juce::StringArray files;
        for (auto& c : *table)
            files.add (make (c));

        drop (files);

        // One line per file: "name : reason" (a song's name without its ending).
        const auto lines = juce::StringArray::fromLines (report (boxes).trimEnd());
        EXPECT_EQ (lines.size(), (int) table->size()) << lines.joinIntoString ("|");

        for (auto& c : *table)
        {
            // For example "Deep : Invalid song file. " for Deep.kvsong, but "Deep.kvfav : " for
            // the favourite, where the ending stays.
            const auto prefix = table == &songs ? (folder / c.name).getFileNameWithoutExtension() + " : Invalid song file. "
                                                : juce::String (c.name) + " : ";
            // The lines may come in any order. Together with the line count above, a match for
            // every row leaves no room for a line about anything else.
            bool found = false;
            for (auto& line : lines)
                found = found || (line.startsWith (prefix) && line.containsIgnoreCase (c.reason));
            EXPECT_TRUE (found) << c.name << " is not reported with \"" << c.reason << "\" in: " << lines.joinIntoString ("|");
        }
    }

    EXPECT_EQ (collection.getAllSongsList()->getNumSongs(), 0);
    EXPECT_EQ (rackspaceNames(), juce::StringArray ({ "Keys", "Organ", "Bass" }));
    EXPECT_EQ (keys.getGraph()->getNumNodes(), nodesBefore);
    EXPECT_EQ (pipes.getReleases(), 0) << "a dropped pipe was opened";
    EXPECT_FALSE (window->isCommandRunning());
}

// Runs the command four ways twice over: with a good file, a cancelled choice and a damaged file,
// first on the list of rackspaces and then on the global one.
TEST_F (FileDrops, TheImportCommandChoosesTheFileThenTakesTheSameRoad)
{
    const auto pads = writeRackspaceFile ("Pads");
    const auto damaged = writeText ("Broken.rackspace", "<?xml version=\"1.0\"?>\n<RACKSPACE name=\"Broken\" version=\"4.2\"><PRESET");
    DialogService::ScopedHandler boxes (0);

    // What the file chooser will return; an empty optional is a cancelled choice. The handler
    // captures it by reference, so assigning it before a command decides that command's answer.
    std::optional<juce::File> answer;
    FileChooserService::ScopedHandler chooser ([&] (const FileChooserService::Request&) { return answer; });

    // Runs the command through the window, as a menu would, and checks after every outcome,
    // failures included, that no load is left marked as in progress.
    auto importCommand = [this]
    {
        juce::ApplicationCommandTarget::InvocationInfo info (MainWindowCommands::importRackspace);
        EXPECT_TRUE (window->perform (info));
        EXPECT_FALSE (gig().isLoadInProgress());
    };

    // A chosen file becomes a new current rackspace; a damaged one leaves nothing and
    // says so; a cancelled choice keeps the new, empty rackspace.
    answer = pads;
    importCommand();
    EXPECT_EQ (rackspaceNames(), juce::StringArray ({ "Keys", "Organ", "Bass", "Pads" }));
    EXPECT_EQ (gig().getCurrentRackspaceIndex(), 3);
    EXPECT_EQ (gig().getRackspace (3)->variations().getNumVariations(), 3);
    ASSERT_EQ (chooser.getRequests().size(), 1u);
    EXPECT_EQ (chooser.getRequests()[0].title, "Select rackspace file to import");
    EXPECT_EQ (chooser.getRequests()[0].patterns, "*.rackspace");
    // Ties the chooser to the drop refusals: while that flag is set, the panel takes no files.
    EXPECT_TRUE (chooser.getRequests()[0].setsChooserShowingFlag);

    answer = damaged;
    importCommand();
    // Still the three original rackspaces and "Pads"; the one begun for the damaged file is gone.
    EXPECT_EQ (gig().getNumRackspaces(), 4);
    ASSERT_EQ (boxes.getRequests().size(), 1u);
    EXPECT_EQ (boxes.getRequests()[0].title, "Failed to open file...");

    answer = std::nullopt;
    importCommand();
    EXPECT_EQ (gig().getNumRackspaces(), 5);
    EXPECT_EQ (gig().getCurrentRackspaceIndex(), 4);

    // With the global rackspace selected the file replaces the global rackspace under
    // its own name, and nothing is added to the list.
    gig().recreateGlobalRackspace (-1);
    // A recreated global rackspace has one variation, so the file saved below holds two.
    gig().getGlobalRackspace()->variations().addVariation ("Verse");
    const auto globalFile = folder / "Stage.rackspace";
    ASSERT_TRUE (gig().getGlobalRackspace()->saveDocument (globalFile).wasOk());
    // Gives the file another name than the global rackspace bears, so the import can be seen to
    // keep "GLOBAL RACKSPACE".
    ASSERT_TRUE (globalFile.replaceWithText (globalFile.loadFileAsString().replace ("name=\"GLOBAL RACKSPACE\"", "name=\"Stage FX\"")));
    // Back to a single variation: finding two after the import then proves that they came from the
    // file.
    gig().recreateGlobalRackspace (-1);
    ASSERT_EQ (gig().getGlobalRackspace()->variations().getNumVariations(), 1);

    // Selected as the performer selects it (the imports' own announcements first).
    pump (50);
    host.env.broadcaster.sendActionMessage ("MSG_SHOW_GLOBAL_RACK_SPACE");
    pump (50);
    ASSERT_TRUE (panel().isGlobalRackspaceToggleOn());

    answer = globalFile;
    importCommand();
    // Fetched after the import, because the import replaces the global rackspace.
    auto* imported = gig().getGlobalRackspace();
    ASSERT_NE (imported, nullptr);
    EXPECT_EQ (imported->variations().getNumVariations(), 2);
    EXPECT_EQ (imported->getName(), "GLOBAL RACKSPACE");
    EXPECT_EQ (gig().getNumRackspaces(), 5);
    EXPECT_EQ (chooser.getRequests().back().title, "Please select a rackspace file to import.");

    // A cancelled choice leaves it alone; a damaged file brings it back as it was.
    answer = std::nullopt;
    importCommand();
    // Compares pointers: a cancelled choice must leave the very same object, not an equal copy.
    EXPECT_EQ (gig().getGlobalRackspace(), imported);

    answer = damaged;
    importCommand();
    // Asked for again instead of using the earlier pointer, since bringing the old state back may
    // involve a new object. The name "Verse" shows that the content returned too.
    ASSERT_NE (gig().getGlobalRackspace(), nullptr);
    EXPECT_EQ (gig().getGlobalRackspace()->variations().getNumVariations(), 2);
    EXPECT_EQ (gig().getGlobalRackspace()->variations().getVariation (1)->name, "Verse");
    // Counts over the whole test: one box for the damaged file on the list, one for it here.
    EXPECT_EQ (boxes.getRequests().size(), 2u);
    EXPECT_EQ (gig().getNumRackspaces(), 5);
}

// The export commands of the window write what the import command reads back.
TEST_F (FileDrops, TheExportCommandsWriteEveryRackspaceOrTheSelectedOneAndTheImportReadsThemBack)
{
    DialogService::ScopedHandler boxes (0);
    std::optional<juce::File> answer;
    FileChooserService::ScopedHandler chooser ([&] (const FileChooserService::Request&) { return answer; });

    // Performs any window command by its id, then pumps so that what the command posted has been
    // handled before the checks.
    auto command = [this] (int id)
    {
        juce::ApplicationCommandTarget::InvocationInfo info (id);
        EXPECT_TRUE (window->perform (info));
        pump (20);
    };

    // For this command the chooser's answer is a folder, and each rackspace is written into it
    // under its own name.
    const auto all = folder / "all";
    ASSERT_TRUE (all.createDirectory());
    answer = all;
    command (MainWindowCommands::exportAllRackspaces);
    EXPECT_TRUE (all.getChildFile ("Keys.rackspace").existsAsFile());
    EXPECT_TRUE (all.getChildFile ("Organ.rackspace").existsAsFile());
    EXPECT_TRUE (all.getChildFile ("Bass.rackspace").existsAsFile());
    EXPECT_TRUE (boxes.getRequests().empty());

    // The selected rackspace alone; the global one while it is selected.
    const auto one = folder / "Selected.rackspace";
    answer = one;
    command (MainWindowCommands::exportRackspace);
    // "Keys" because the fixture made index 0 current and nothing has switched since.
    EXPECT_TRUE (one.loadFileAsString().contains ("name=\"Keys\""));

    gig().recreateGlobalRackspace (-1);
    pump (50);
    host.env.broadcaster.sendActionMessage ("MSG_SHOW_GLOBAL_RACK_SPACE");
    pump (50);
    ASSERT_TRUE (panel().isGlobalRackspaceToggleOn());
    const auto global = folder / "Global.rackspace";
    answer = global;
    command (MainWindowCommands::exportRackspace);
    // The root element tells the two exports apart: the same command now wrote the global
    // rackspace.
    EXPECT_TRUE (global.loadFileAsString().contains ("<GLOBALRACKSPACE"));
    EXPECT_EQ (chooser.getRequests().back().title, "Please specify a file name for this rackspace");

    // Back to the rackspaces: the organ's file comes in as a new rackspace.
    panel().setGlobalRackspaceToggle (false);
    pump (50);
    answer = all.getChildFile ("Organ.rackspace");
    command (MainWindowCommands::importRackspace);
    ASSERT_EQ (gig().getNumRackspaces(), 4);
    // Only the beginning is compared, as the gig already has an "Organ".
    EXPECT_TRUE (gig().getRackspace (3)->getName().startsWith ("Organ"));
    // The fixture's first variation and "Loud", carried through export and import.
    EXPECT_EQ (gig().getRackspace (3)->variations().getNumVariations(), 2);
}

// Builds a preset and a favourite from one real plugin block, drops them on a zoomed and scrolled
// wiring view, and converts the new block's position back to the panel to compare it with the drop
// point.
TEST_F (FileDrops, FavouritesAndPresetsLandWhereTheyWereDroppedInTheWiringView)
{
    auto& keys = *gig().getRackspace (0);
    // Loads an actual plugin from this path, so the test depends on it being installed there.
    const auto eqId = (juce::uint32) keys.addPlugin (kvtest::vstDescription ("/usr/lib/vst/3BandEQ-vst.so"));
    ASSERT_GT (eqId, 0u);
    auto* eq = dynamic_cast<juce::AudioPluginInstance*> (keys.getProcessorForNode (eqId));
    ASSERT_NE (eq, nullptr);
    // The file's name matters: the block made from it is looked up as "Bright" below.
    const auto preset = folder / "Bright.kvp_VST";
    ASSERT_TRUE (writePluginPresetFile (*eq, preset).wasOk());

    auto& view = panel().getWiringView();
    auto& canvas = *view.getGraphPanel();
    if (canvas.getRackSpace() == nullptr)
        canvas.setRackSpace (&keys);

    juce::String blocks;
    // Creates the canvas component for the plugin just added; the selection two lines down needs
    // it to exist.
    canvas.updateComponents();
    // Clears the selection first, so the copy holds the equaliser alone and the favourite adds
    // exactly one block.
    canvas.deselectAllExcept (nullptr);
    canvas.getComponentForPlugin (eqId)->setSelected (true);
    ASSERT_EQ (canvas.copyBlocksAsXmlText (blocks), 1);
    // The capitalised ending is deliberate input: favourites are recognised in any case.
    const auto favourite = folder / "Chain.KVFAV";
    ASSERT_TRUE (writeBlocksFavoriteFile (favourite, blocks).wasOk());
    const auto damaged = writeText ("Junk.kvfav", "<ROZIDAVEDAR><PROCESSOR");

    // The wiring view zoomed and scrolled: the drop point is converted to the canvas.
    panel().showRightPaneTab (1);
    // Any zoom but 1 and any scroll but 0 would do; with both changed, using the panel's point
    // unconverted would put the block visibly elsewhere.
    view.setZoom (2.0);
    view.setViewPosition ({ 300, 200 });
    // Away from the wiring tab again, so that finding it in front afterwards is the drop's doing.
    panel().showRightPaneTab (0);
    pump (30);

    const int before = keys.getGraph()->getNumNodes();
    const juce::Point<int> dropPoint (500, 400);
    DialogService::ScopedHandler boxes (0);
    drop ({ preset.getFullPathName(), damaged.getFullPathName(), favourite.getFullPathName() }, dropPoint.x, dropPoint.y);

    // The damaged file is named with its reason; the others are taken.
    ASSERT_EQ (boxes.getRequests().size(), 1u);
    EXPECT_EQ (boxes.getRequests()[0].title, "Import issues");
    EXPECT_TRUE (boxes.getRequests()[0].message.startsWith ("Junk.kvfav : The document is not well-formed XML"))
        << boxes.getRequests()[0].message;

    EXPECT_EQ (panel().getRightPaneTabIndex(), 1) << "the drop shows the wiring view";
    ASSERT_EQ (keys.getGraph()->getNumNodes(), before + 2) << "the preset's block and the favourite's block";

    const auto bright = keys.blockNames().getNodeIdByName ("Bright");
    ASSERT_NE (bright, 0u);
    double x = 0, y = 0;
    // The position comes as a fraction of the canvas. Times canvasSize it is a canvas point, and
    // getLocalPoint then applies the zoom and the scroll to give the panel point.
    canvas.getNodePosition (bright, x, y);
    const auto landed = panel().getLocalPoint (&canvas, juce::Point<float> ((float) (x * GraphEditorPanel::canvasSize),
                                                                             (float) (y * GraphEditorPanel::canvasSize)));
    // At zoom 2 one canvas pixel covers two panel pixels, so the tolerance is one canvas pixel of
    // rounding.
    EXPECT_NEAR (landed.x, dropPoint.x, 2.0) << "the preset's block is under the pointer";
    EXPECT_NEAR (landed.y, dropPoint.y, 2.0);
    kvtest::saveScreenshot (*window, "filedrop-blocks-in-wiring-view");
}

// The same file is dropped twice with different answers, then a damaged one, and the first
// rackspace's name tells which gig is open.
TEST_F (FileDrops, AGigFileOpensAfterTheSaveQuestion)
{
    // The gig that is dropped: two rackspaces of its own.
    const auto gigFile = folder / "Friday.gig";
    {
        // Renames a rackspace just for the save, so the file and the open gig differ in a visible
        // way, then takes the name back.
        auto& g = gig();
        g.getRackspace (0)->setName ("Friday Keys");
        ASSERT_TRUE (g.saveDocument (gigFile).wasOk());
        g.getRackspace (0)->setName ("Keys");
        // The save question comes only for a changed gig, and saving has just cleared that state.
        g.markDocumentChanged();
        pump (20);
        ASSERT_TRUE (g.hasChangedSinceSaved());
    }

    // "Cancel" keeps the gig as it is.
    {
        DialogService::ScopedHandler cancel (2);
        drop ({ gigFile.getFullPathName() });
        ASSERT_EQ (cancel.getRequests().size(), 1u);
        EXPECT_EQ (cancel.getRequests()[0].title, "Closing...");
        EXPECT_EQ (rackspaceNames(), juce::StringArray ({ "Keys", "Organ", "Bass" }));
    }

    // "No" opens it.
    {
        DialogService::ScopedHandler dontSave (1);
        // The gig still counts as changed, because the cancelled drop did nothing, so the question
        // is asked again.
        drop ({ gigFile.getFullPathName() });
        EXPECT_EQ (gig().getRackspace (0)->getName(), "Friday Keys");
        EXPECT_EQ (gig().getFile(), gigFile);
    }

    // A damaged gig file is reported by the load report and changes nothing.
    const auto damaged = writeText ("Torn.gig", "<VANTOR version=\"4.2\"><RACKSPACE");
    DialogService::ScopedHandler boxes (1);
    drop ({ damaged.getFullPathName() });
    // Waits with the message loop running, as the load report may come after the drop call has
    // returned.
    EXPECT_TRUE (pumpUntil ([&] { return ! boxes.getRequests().empty(); }));
    EXPECT_EQ (boxes.getRequests().back().title, "Loading failed");
    EXPECT_TRUE (boxes.getRequests().back().message.contains (damaged.getFullPathName()));
    // The gig opened before stays, now under the name that came from the dropped file.
    EXPECT_EQ (gig().getRackspace (0)->getName(), "Friday Keys");
}

// Shows the overlay for each kind and saves a picture of the window; the files are names only and
// need not exist.
TEST_F (FileDrops, PicturesOfTheOverlayForEachKind)
{
    struct Picture { const char* name; juce::StringArray files; bool global; };
    const Picture pictures[] = {
        { "gig", { "/g/Friday.gig" }, false },
        { "rackspaces", { "/r/Pads.rackspace", "/s/Ballad.kvsong" }, false },
        { "songs", { "/s/Ballad.kvsong" }, false },
        { "blocks", { "/f/Chain.kvfav", "/p/Bright.kvp_VST" }, false },
        { "refused-global-rackspace", { "/r/Pads.rackspace" }, true },
    };

    for (auto& p : pictures)
    {
        panel().setGlobalRackspaceToggle (p.global);
        // Asks first, as the window system does: a refused drag is never entered, so the last
        // picture shows the window without an overlay.
        if (panel().isInterestedInFileDrag (p.files))
            panel().fileDragEnter (p.files, 100, 100);
        pump (30);
        // Uses the global flag as the sign of a refusal, which holds because the one row that sets
        // it drags a rackspace file. A row with a favourite and the flag set would be accepted and
        // need its own expectation.
        EXPECT_EQ (panel().getFileDrops().getIndicator() != nullptr, ! p.global) << p.name;
        EXPECT_TRUE (kvtest::saveScreenshot (*window, juce::String ("filedrop-overlay-") + p.name).existsAsFile());
        // Takes the overlay down before the next row, so a later picture cannot show an earlier
        // kind.
        panel().fileDragExit (p.files);
    }
    panel().setGlobalRackspaceToggle (false);
}
} // namespace
