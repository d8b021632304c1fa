// The lyrics page viewer with the real page host program on the test display: the
// page and every jump to an anchor reported by the page host itself, addresses outside
// the page folder refused, a page given while hidden sent when shown, taking the viewer
// down at any moment (also while the page host is still reporting) without waiting and
// without leaving the page host behind, and the notice where no page host can be used.

#include "MessagePump.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "TestPaths.h"

#include "chordpro/KVChordProBrowser.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace
{
using kvtest::pump;
using kvtest::pumpUntil;

/** A window on the desktop that holds a viewer, as the lyrics window does. */
struct ViewerWindow : public juce::Component
{
    KVChordProBrowser browser;

    ViewerWindow()
    {
        addAndMakeVisible (browser);
        setSize (640, 420);
        addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        setTopLeftPosition ({ 40, 40 });
    }

    void resized() override   { browser.setBounds (getLocalBounds()); }
};

bool processIsGone (int pid)
{
    return pid > 0 && ::kill (pid, 0) != 0 && errno == ESRCH;
}

struct PageViewer : public ::testing::Test
{
    kvtest::TempFolder temp;
    juce::File pages = temp / "pages";
    juce::File page = pages.getChildFile ("temp_1.html");
    juce::String pageURL = "file://" + page.getFullPathName();
    kvtest::CapturingLogger log;

    PageViewer()
    {
        pages.createDirectory();
        juce::String html ("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
                           "<style>body { font-family: monospace; } .c { color: red; }</style><body><h1>Opener</h1>");
        for (int i = 1; i <= 60; ++i)
            html << "<a name=\"Abs_" << i << "\"></a><div><span class=c>C</span> line " << i << "</div>\n";
        page.replaceWithText (html + "</body>");
        (temp / "outside.html").replaceWithText ("<body>outside</body>");
        KVChordProBrowser::pageHostProgram = juce::File (kvtest::toolsDir()).getChildFile ("kvpagehost");
    }

    ~PageViewer() override
    {
        KVChordProBrowser::pageHostProgram = juce::File();
        KVChordProBrowser::startTimeoutMs = 8000;
    }

    bool logged (const juce::String& text, int timeoutMs = 30000)
    {
        return pumpUntil ([&] { return log.contains (text); }, timeoutMs);
    }

    juce::String logText() const   { return log.getLines().joinIntoString ("\n"); }

    /** A script of the shell as a stand-in page host. */
    juce::File script (const juce::String& name, const juce::String& body)
    {
        auto file = temp / name;
        file.replaceWithText ("#!/bin/sh\n" + body + "\n", false, false, "\n");
        file.setExecutePermission (true);
        return file;
    }
};
} // namespace

TEST_F (PageViewer, ThePageHostShowsThePageReportsItsJumpsAndRefusesOtherFolders)
{
    ViewerWindow window;
    window.setVisible (true);

    // An anchor before any page (a script's jump with nothing loaded) waits for a page.
    window.browser.goToURL ("#Abs_1");
    pump (200);
    EXPECT_EQ (window.browser.getPageHostPid(), -1);
    EXPECT_FALSE (window.browser.hasFailed());

    window.browser.goToURL (pageURL);
    ASSERT_TRUE (logged ("Lyrics page loaded: " + pageURL)) << logText();
    EXPECT_TRUE (log.contains ("Lyrics page about to load: " + pageURL));
    EXPECT_TRUE (window.browser.hasBrowser());
    EXPECT_FALSE (window.browser.hasFailed());

    window.browser.goToURL (pageURL + "#Abs_40");
    EXPECT_TRUE (logged ("Lyrics page about to load: " + pageURL + "#Abs_40")) << logText();
    pump (500);
    kvtest::saveScreenshotFromScreen (window, "lyrics-page-host-anchor");

    // A file beside the page folder is not loaded; the page stays.
    const auto outside = "file://" + (temp / "outside.html").getFullPathName();
    window.browser.goToURL (outside);
    EXPECT_TRUE (logged ("Lyrics page refused: " + outside)) << logText();
    EXPECT_FALSE (log.contains ("Lyrics page about to load: " + outside));
    EXPECT_TRUE (window.browser.hasBrowser());
}

TEST_F (PageViewer, APageGivenWhileHiddenIsSentWhenShown)
{
    ViewerWindow window;
    window.setVisible (true);
    window.browser.setVisible (false);   // another tab is in front

    window.browser.goToURL (pageURL);
    pump (300);
    EXPECT_EQ (window.browser.getPageHostPid(), -1);
    EXPECT_FALSE (log.contains ("Lyrics page about to load"));

    window.browser.setVisible (true);
    EXPECT_TRUE (logged ("Lyrics page loaded: " + pageURL)) << logText();

    // Hidden again, the next jump waits for the tab as well.
    window.browser.setVisible (false);
    window.browser.goToURL (pageURL + "#Abs_7");
    pump (500);
    EXPECT_FALSE (log.contains ("about to load: " + pageURL + "#Abs_7"));
    window.browser.setVisible (true);
    EXPECT_TRUE (logged ("Lyrics page about to load: " + pageURL + "#Abs_7")) << logText();
}

TEST_F (PageViewer, TakingTheViewerDownNeverWaitsAndEndsThePageHost)
{
    // Taken down while the page host starts, as soon as its window is embedded, and
    // while it still reports a burst of jumps.
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        auto window = std::make_unique<ViewerWindow>();
        window->setVisible (true);
        window->browser.goToURL (pageURL);
        ASSERT_GT (window->browser.getPageHostPid(), 0);

        if (round % 3 != 0)
        {
            ASSERT_TRUE (pumpUntil ([&] { return window->browser.hasBrowser(); })) << logText();
        }
        if (round % 3 == 2)
        {
            for (int i = 1; i <= 30; ++i)
                window->browser.goToURL (pageURL + "#Abs_" + juce::String (i));
            pump (juce::Random::getSystemRandom().nextInt (60));
        }

        const auto pid = window->browser.getPageHostPid();
        const auto before = juce::Time::getMillisecondCounter();
        window.reset();
        const auto took = juce::Time::getMillisecondCounter() - before;

        // Bounded by the page host's grace time; a wait on the child would hang here.
        EXPECT_LT (took, 2000u);
        EXPECT_TRUE (processIsGone (pid)) << "pid " << pid;
    }
}

TEST_F (PageViewer, WithoutAUsablePageHostTheTabShowsTheNotice)
{
    KVChordProBrowser::startTimeoutMs = 700;

    struct Case
    {
        const char* name;
        juce::File program;
        const char* reason;
    };
    const Case cases[] = {
        { "missing", temp / "no-such-host", "is missing" },
        { "ends at once", script ("ends.sh", "exit 3"), "ended" },
        { "says it cannot run", script ("error.sh", "echo 'error no display'; exec sleep 30"), "no display" },
        { "no window, deaf to SIGTERM", script ("silent.sh", "trap '' TERM\nwhile :; do sleep 1; done"), "no window after" },
        { "a window id of nothing", script ("zero.sh", "echo 'plug 0'; exec sleep 30"), "no window" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KVChordProBrowser::pageHostProgram = c.program;
        ViewerWindow window;
        window.setVisible (true);
        window.browser.goToURL (pageURL);
        const auto pid = window.browser.getPageHostPid();

        EXPECT_TRUE (pumpUntil ([&] { return window.browser.hasFailed(); })) << logText();
        EXPECT_TRUE (log.contains ("Lyrics page: the page viewer could not be used")) << logText();
        EXPECT_TRUE (log.contains (c.reason)) << logText();
        EXPECT_FALSE (window.browser.hasBrowser());
        EXPECT_EQ (window.browser.getPageHostPid(), -1);
        if (pid > 0)
        {
            EXPECT_TRUE (processIsGone (pid));
        }

        // Later pages keep the notice and start nothing.
        window.browser.goToURL (pageURL + "#Abs_2");
        EXPECT_EQ (window.browser.getPageHostPid(), -1);

        if (c.program == temp / "no-such-host")
            kvtest::saveScreenshot (window.browser, "lyrics-page-host-missing");
    }
}
