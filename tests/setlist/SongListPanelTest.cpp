// The song list beside the lyrics page over a real setlist collection: the chooser's
// order, selecting songs both ways, and the viewer with the list open.

#include "../engine/EngineTestEnvironment.h"
#include "MessagePump.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "TestPaths.h"
#include "WidgetLookDoubles.h"

#include "base/KorvaneNotificationSystem.h"
#include "TestLyricsSongLink.h"
#include "chordpro/ChordProViewer.h"
#include "setlist/SetlistCollection.h"
#include "setlist/SongListPanel.h"

#include <gtest/gtest.h>

namespace
{
using kvtest::pump;

struct SongList : public ::testing::Test
{
    kvtest::EngineTestEnvironment env;
    KorvaneNotificationSystem* bus = nullptr;
    SetlistCollection collection { env.context(), "Song", "Setlist" };

    SongList()
    {
        KorvaneNotificationSystem::setGlobalsBroadcaster (&env.broadcaster);
        bus = new KorvaneNotificationSystem ("Globals");
        env.broadcaster.addActionListener (bus);
        KorvaneNotificationSystem::setGlobalsBus (bus);
        env.options.setValue ("defaultParts", "Intro,Verse");
        env.attachGigParts (&collection, nullptr);
        for (auto* name : { "Opener", "Ballad", "Closer" })
            collection.getAllSongsList()->addNewSong (name);
        kvtest::catalogueLookAndFeel();
    }

    ~SongList() override
    {
        env.attachGigParts (nullptr, nullptr);
        KorvaneNotificationSystem::setGlobalsBus (nullptr);
        delete bus;
        KorvaneNotificationSystem::setGlobalsBroadcaster (nullptr);
    }
};
} // namespace

TEST_F (SongList, TheChooserSortsByCodePointAndRowsSelectSongs)
{
    for (auto* name : { "Zoo", "alpha", "Beta" })
        collection.addSetlist (name);
    collection.selectSetlist (0);

    SongListPanel panel (env.context());
    panel.setSize (200, 300);
    panel.setVisible (true);
    juce::StringArray items;
    for (int i = 0; i < panel.setlistChooser.getNumItems(); ++i)
        items.add (panel.setlistChooser.getItemText (i));
    EXPECT_EQ (items.joinIntoString (","), "All Songs,Beta,Zoo,alpha");
    EXPECT_EQ (panel.getNumRows(), 3);

    // A row chosen selects its song with the first part; the current one is left alone.
    auto& all = *collection.getAllSongsList();
    all.selectSong (0, 1);
    panel.songList.selectRow (0);
    EXPECT_EQ (all.getCurrentSongPartIndex(), 1);
    panel.songList.selectRow (2);
    EXPECT_EQ (all.getCurrentSongIndex(), 2);
    EXPECT_EQ (all.getCurrentSongPartIndex(), 0);

    // A song made current elsewhere is selected here.
    all.selectSong (1, 0);
    pump (50);
    EXPECT_EQ (panel.songList.getSelectedRow(), 1);

    // Choosing a setlist makes it current.
    panel.setlistChooser.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (collection.getCurrentSetlistIndex(), 2);
}

TEST_F (SongList, TheViewerShowsTheListAndStepsItsWidth)
{
    kvtest::TestLyricsSongLink link;
    link.makeSongList = [this] { return std::unique_ptr<juce::Component> (new SongListPanel (env.context())); };
    {
        ChordProViewer viewer (link);
        viewer.setSize (900, 500);
        viewer.document.replaceAllContent ("{t: Opener}\n[C]Hello [G]world\n");
        viewer.renderPage();
        viewer.btnShowSongList.triggerClick();
        pump (30);
        ASSERT_TRUE (viewer.songsVisible);
        EXPECT_EQ (viewer.songList->getWidth(), 300);
        kvtest::saveScreenshot (viewer, "lyrics-viewer-view-song-list");

        // The page is the page host's own window, drawn by its process: only a picture
        // of the screen holds it, so the viewer goes on screen (as its window shows it).
        KVChordProBrowser::pageHostProgram = juce::File (kvtest::toolsDir()).getChildFile ("kvpagehost");
        kvtest::CapturingLogger log;
        viewer.addToDesktop (0);
        viewer.setTopLeftPosition ({ 20, 20 });
        viewer.setVisible (true);
        viewer.browser->showPendingPage();
        EXPECT_TRUE (kvtest::pumpUntil ([&] { return log.contains ("Lyrics page loaded: " + viewer.browser->getLastURL()); }))
            << log.getLines().joinIntoString ("\n");
        pump (500);
        kvtest::saveScreenshotFromScreen (viewer, "lyrics-viewer-view-song-list-on-screen");
        KVChordProBrowser::pageHostProgram = juce::File();

        viewer.tabs.setCurrentTabIndex (1);
        kvtest::saveScreenshot (viewer, "lyrics-viewer-edit-song-list");

        for (int i = 0; i < 20; ++i)
            viewer.btnEnlargeSongList.triggerClick();
        pump (30);
        EXPECT_EQ (viewer.splitterPosition, 512);
        for (int i = 0; i < 40; ++i)
            viewer.btnShrinkSongList.triggerClick();
        pump (30);
        EXPECT_EQ (viewer.splitterPosition, 128);
    }

    // The next viewer opens the list as it was left.
    ChordProViewer again (link);
    EXPECT_TRUE (again.songsVisible);
    EXPECT_EQ (again.splitterPosition, 128);
    again.showSongList (false);
}
