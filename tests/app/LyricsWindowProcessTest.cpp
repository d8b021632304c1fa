// The lyrics window in the running application, on a private JACK server and display:
// a gig whose song links a lyrics file opens, Ctrl+Shift+L shows the setlist view and
// Ctrl+H the lyrics window, which writes the song's page (inert, with the expected
// body) to a page file; a click on another part's button sends the page to that
// part's anchor; the lyrics file itself is left as it was.

#include "../engine/GigFileBuilder.h"
#include "chordpro/ChordProAST.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"

#include "SetlistShowProcess.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
struct LyricsWindowProcess : public kvtest::SetlistShowProcess
{
    kvtest::TempFolder pagesTemp;
    juce::File lyrics = home.getDocumentsFolder().getChildFile ("Song Lyrics-Chords/opener.pro");
    const juce::String lyricsText { "{t: Opener}\n{songpartname: Intro}\n[C]la la\n{songpartname: Chorus}\n[G]sing\n" };

    LyricsWindowProcess() : SetlistShowProcess ("Lyrics Show")
    {
        env.set ("TMPDIR", pagesTemp.get().getFullPathName());
        lyrics.getParentDirectory().createDirectory();
        lyrics.replaceWithText (lyricsText, false, false, "\n");
    }

    void writeGig()
    {
        kvtest::GigFileBuilder builder;
        for (auto* name : { "Keys", "Pads" })
            builder.addRackspace (name);
        builder.placeBlocksAsTheWiringViewDoes();

        builder.addSong ("Opener", { "Intro", "Chorus" })->lyricsFile = "\\opener.pro";
        builder.getSetlists().getAllSongsList()->selectSong (0, 0);

        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    juce::File newestPage() const
    {
        auto pages = pagesTemp.get().findChildFiles (juce::File::findFiles, true, "temp_*.html");
        std::sort (pages.begin(), pages.end(), [] (const juce::File& a, const juce::File& b)
                   { return a.getLastModificationTime() < b.getLastModificationTime(); });
        return pages.isEmpty() ? juce::File() : pages.getLast();
    }
};
} // namespace

TEST_F (LyricsWindowProcess, TheWindowShowsTheSongsPageAndFollowsItsParts)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeGig();

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    const auto started = kvtest::waitForStartup (app, logFile(), title, 60000);
    ASSERT_TRUE (started.isEmpty()) << started;
    ASSERT_TRUE (typeUntil (app, "ctrl+shift+l", [&] { return kvtest::logOfProcess (logFile(), app).contains ("View: setlist"); }))
        << kvtest::logOfProcess (logFile(), app);
    ASSERT_TRUE (typeUntil (app, "ctrl+h", [&] { return kvtest::logOfProcess (logFile(), app).contains ("Lyrics page: file://"); }))
        << kvtest::logOfProcess (logFile(), app);

    const auto page = newestPage();
    ASSERT_TRUE (page.existsAsFile());
    const auto html = page.loadFileAsString();
    EXPECT_TRUE (html.startsWith ("<meta http-equiv=\"Content-Security-Policy\"")) << html.substring (0, 200);
    EXPECT_TRUE (html.contains ("<body oncontextmenu=\"return false\"><div class=title>&#79;&#112;&#101;&#110;&#101;&#114;</div>"
                                "<a name=\"" + ChordProAST::makeKey ("Intro") + "\" ></a>"));
    juce::Thread::sleep (500);
    kvtest::rootScreenshot ("lyrics-window-process");

    // The Chorus button of the setlist view sends the page to the part's anchor.
    const auto window = kvtest::windowGeometry (title, app);
    ASSERT_FALSE (window.isEmpty());
    const auto anchor = "#" + ChordProAST::makeKey ("Chorus");
    EXPECT_TRUE (kvtest::waitUntil ([&]
    {
        clickPartButton (app, window, 1);
        return kvtest::waitUntil ([&] { return kvtest::logOfProcess (logFile(), app).contains (anchor); }, 3000);
    }, 30000)) << kvtest::logOfProcess (logFile(), app);

    // Viewing wrote nothing into the lyrics file.
    EXPECT_EQ (lyrics.loadFileAsString(), lyricsText);

    EXPECT_EQ (kvtest::windowTool ({ "close", title, juce::String (app.getPid()) }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
}
