// The lyrics window in the running application, on a private JACK server and display:
// a gig whose song links a lyrics file opens, Ctrl+Shift+L shows the setlist view and
// Ctrl+H the lyrics window, which writes the song's page (inert, with the expected
// body) to a page file and shows it through the page host (a process of its own whose
// window is embedded, so the screenshots are of the whole screen); a click on another
// part's button sends the page to that part's anchor, which the page host itself
// reports; the lyrics file itself is left as it was, and the program (with its page
// host) ends on close.

#include "../engine/GigFileBuilder.h"
#include "chordpro/ChordProAST.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"

#include "SetlistShowProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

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

    /** True when the page host reported that it is about to load an address that
        starts with the start given and ends with the end given. */
    bool pageHostWasAboutToLoad (const kvtest::KorvaneProcess& app, const juce::String& start, const juce::String& end) const
    {
        for (auto& line : juce::StringArray::fromLines (kvtest::logOfProcess (logFile(), app)))
        {
            const auto url = line.fromFirstOccurrenceOf ("Lyrics page about to load: ", false, false);
            if (url.startsWith (start) && url.endsWith (end))
                return true;
        }
        return false;
    }
};
} // namespace

TEST_F (LyricsWindowProcess, TheWindowShowsTheSongsPageAndFollowsItsParts)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeGig();

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    const auto started = kvtest::waitForStartup (app, logFile(), title);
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

    // The page host loads the page file.
    const auto pageURL = "file://" + page.getFullPathName();
    EXPECT_TRUE (kvtest::waitUntil ([&] { return pageHostWasAboutToLoad (app, pageURL, {}); }))
        << kvtest::logOfProcess (logFile(), app);
    EXPECT_TRUE (kvtest::waitUntil ([&] { return kvtest::logOfProcess (logFile(), app).contains ("Lyrics page loaded: " + pageURL); }))
        << kvtest::logOfProcess (logFile(), app);
    if (kvtest::screenshotsWanted())
    {
        juce::Thread::sleep (1000);   // for the picture only: the loaded page drawn
        kvtest::rootScreenshot ("lyrics-window-process");
    }

    // The Chorus button of the setlist view sends the page to the part's anchor.
    const auto window = kvtest::windowGeometry (title, app);
    ASSERT_FALSE (window.isEmpty());
    const auto anchor = "#" + ChordProAST::makeKey ("Chorus");
    EXPECT_TRUE (kvtest::waitUntil ([&]
    {
        clickPartButton (app, window, 1);
        return kvtest::holdsWithin ([&] { return pageHostWasAboutToLoad (app, "file://", ".html" + anchor); }, 3000);
    })) << kvtest::logOfProcess (logFile(), app);
    if (kvtest::screenshotsWanted())
    {
        juce::Thread::sleep (500);   // for the picture only: the page scrolled to the anchor
        kvtest::rootScreenshot ("lyrics-window-process-chorus");
    }

    // Viewing wrote nothing into the lyrics file.
    EXPECT_EQ (lyrics.loadFileAsString(), lyricsText);

    EXPECT_EQ (kvtest::windowTool ({ "close", title, juce::String (app.getPid()) }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000)) << kvtest::logOfProcess (logFile(), app);

    // The page host went with it.
    const auto pageHost = kvtest::logOfProcess (logFile(), app).fromFirstOccurrenceOf ("Lyrics page: the page viewer runs as process ", false, false)
                                                                 .getIntValue();
    ASSERT_GT (pageHost, 0);
    EXPECT_TRUE (kvtest::waitUntil ([&] { return ::kill (pageHost, 0) != 0 && errno == ESRCH; }));
}
