// The setlist view in the running application, on a private JACK server and display:
// a gig with a song of three parts on three rackspaces opens, Ctrl+Shift+L shows the
// setlist view, a click on a part button switches to that part's rackspace, and the
// song finder (Ctrl+F) jumps to another song, as the saved gig then tells.

#include "../engine/GigFileBuilder.h"
#include "engine/RackSpace.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"

#include "SetlistShowProcess.h"

#include <gtest/gtest.h>

namespace
{
struct SetlistViewProcess : public kvtest::SetlistShowProcess
{
    SetlistViewProcess() : SetlistShowProcess ("Setlist Show") {}

    /** Rackspaces Keys, Pads and Lead; the song "Opener" with the parts Intro, Verse
        and Chorus on them in turn, and "Closer" after it, all on Lead. */
    void writeGig()
    {
        kvtest::GigFileBuilder builder;
        for (auto* name : { "Keys", "Pads", "Lead" })
            builder.addRackspace (name);
        builder.placeBlocksAsTheWiringViewDoes();

        auto& all = *builder.getSetlists().getAllSongsList();
        auto* opener = all.addNewSong ("Opener");
        const juce::StringArray names { "Intro", "Verse", "Chorus" };
        while (opener->getNumParts() < names.size())
            opener->addPart ("Part");
        for (int i = 0; i < names.size(); ++i)
        {
            opener->getPart (i)->setName (names[i]);
            opener->getPart (i)->rackspaceIndex = i;
            opener->getPart (i)->variationIndex = 0;
        }
        auto* closer = all.addNewSong ("Closer");
        for (int i = 0; i < closer->getNumParts(); ++i)
        {
            closer->getPart (i)->rackspaceIndex = 2;
            closer->getPart (i)->variationIndex = 0;
        }
        all.selectSong (0, 0);

        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }
};
} // namespace

TEST_F (SetlistViewProcess, APartButtonSwitchesToItsRackspace)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeGig();

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    const auto started = kvtest::waitForStartup (app, logFile(), title);
    ASSERT_TRUE (started.isEmpty()) << started;
    ASSERT_TRUE (typeUntil (app, "ctrl+shift+l", [&] { return kvtest::logOfProcess (logFile(), app).contains ("View: setlist"); }))
        << kvtest::logOfProcess (logFile(), app);

    const auto window = kvtest::windowGeometry (title, app);
    ASSERT_FALSE (window.isEmpty());
    if (kvtest::screenshotsWanted())
    {
        juce::Thread::sleep (500);   // for the picture only: the setlist view drawn
        kvtest::rootScreenshot ("setlist-view-process");
    }

    auto clickPart = [&] (int index) { return clickPartButton (app, window, index); };

    // The Chorus, then the Verse: each click switches to its part's rackspace.
    for (int part : { 2, 1 })
    {
        const auto expected = juce::String (part) + "/0";
        const bool switched = kvtest::waitUntil ([&]
        {
            clickPart (part);
            return kvtest::holdsWithin ([&] { return kvtest::saveGigWithKeys (gig, title, app)
                                                   && kvtest::savedActiveRackspaceAndVariation (gig) == expected; }, 6000);
        });
        EXPECT_TRUE (switched) << "part " << part << ": " << kvtest::savedActiveRackspaceAndVariation (gig);
        if (part == 2)
            kvtest::rootScreenshot ("setlist-view-process-chorus");
    }

    // The empty fourth button does nothing.
    clickPart (3);
    juce::Thread::sleep (500);   // a switch that must not happen has no sign to wait for
    ASSERT_TRUE (kvtest::saveGigWithKeys (gig, title, app));
    EXPECT_EQ (kvtest::savedActiveRackspaceAndVariation (gig), "1/0");

    // Ctrl+F opens the song finder: part of a name and Return jump to that song.
    const juce::String finder = "Quick song finder";
    const auto pid = juce::String (app.getPid());
    ASSERT_TRUE (kvtest::waitUntil ([&]
    {
        kvtest::windowTool ({ "key", title, "ctrl+f", pid });
        return kvtest::windowTool ({ "wait", finder, "3000", pid }).exitCode == 0;
    })) << kvtest::logOfProcess (logFile(), app);
    for (auto key : { "c", "l", "o" })
        ASSERT_EQ (kvtest::windowTool ({ "key", finder, key, pid }).exitCode, 0);
    kvtest::rootScreenshot ("quick-song-finder-process");
    ASSERT_EQ (kvtest::windowTool ({ "key", finder, "Return", pid }).exitCode, 0);
    EXPECT_TRUE (kvtest::waitUntil ([&] { return kvtest::countWindows (app, finder) == 0; }));
    EXPECT_TRUE (kvtest::waitUntil ([&] { return kvtest::saveGigWithKeys (gig, title, app)
                                                  && kvtest::savedActiveRackspaceAndVariation (gig) == "2/0"; }))
        << "the jump to Closer did not reach its rackspace: " << kvtest::savedActiveRackspaceAndVariation (gig);

    EXPECT_EQ (kvtest::windowTool ({ "close", title, pid }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
}
