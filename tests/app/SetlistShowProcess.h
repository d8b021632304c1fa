#pragma once

// What the running-program tests of the setlist view and the lyrics window share: a
// private JACK server, home and folder, the gig file named after the main window's
// title, keys typed until the program shows it took them, and where the setlist
// view's part buttons are.

#include "JackServer.h"
#include "KorvaneProcess.h"
#include "TempFolder.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <functional>

namespace kvtest
{
struct SetlistShowProcess : public ::testing::Test
{
    explicit SetlistShowProcess (const juce::String& gigTitle) : title (gigTitle)
    {
        env.set ("KV_DIALOG_ANSWER", "0");
    }

    const juce::String title;
    JackServer jack;
    TemporaryHome home { false };
    TempFolder folder;
    juce::StringPairArray env = home.getEnvironment();
    juce::File gig = folder.get().getChildFile (title + ".gig");

    juce::File logFile() const   { return home.getLogFolder().getChildFile ("Korvane.log"); }

    /** Types the keys into the main window, again every 3 s, until done() holds (30 s at most). */
    bool typeUntil (KorvaneProcess& app, const juce::String& keys, const std::function<bool()>& done)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
        while (! done() && juce::Time::getMillisecondCounter() < deadline)
        {
            windowTool ({ "key", title, keys, juce::String (app.getPid()) });
            holdsWithin (done, 3000);
        }
        return done();
    }

    /** Clicks the setlist view's button of the part (0: the first). The grid of five
        buttons spans the view 8 pixels in from both sides, in the first row below the
        song name; the view lies under the menu bar and the top bar. */
    int clickPartButton (KorvaneProcess& app, const juce::Rectangle<int>& window, int index)
    {
        const double buttonWidth = (window.getWidth() - 16 - 4 * 2) / 5.0;
        const int x = 8 + (int) ((buttonWidth + 2) * index) + (int) buttonWidth / 2;
        const int rowCentreY = 24 + 56 + 88 + 32;
        return windowTool ({ "click", title, juce::String (x), juce::String (rowCentreY), juce::String (app.getPid()) }).exitCode;
    }
};
} // namespace kvtest
