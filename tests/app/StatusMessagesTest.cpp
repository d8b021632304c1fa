/*
 * Checks three ways of telling the user something: the main window's status line, labels that fade
 * over a component, and the script log. Status and log calls may come from another thread and then
 * take effect when the message loop runs, so the tests join the thread first and pump the loop
 * before they look at the result. A transient label asked for off the message thread is refused
 * instead.
 */
#include "GlobalsOnJack.h"
#include "TestEngineContext.h"

#include "app/Globals.h"
#include "base/StatusMessages.h"
#include "engine/GigManager.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/MainWindow.h"
#include "scripthost/ScriptLogger.h"

#include <thread>

namespace
{
// Lends its own logger to the gig manager as a plain pointer. The destructor body runs before the
// logger member and the base are destroyed, so the pointer is cleared while both still exist.
struct ScriptLog : public kvtest::GlobalsOnJack
{
    ScriptLogger logger;

    Globals* startWithLogger()
    {
        auto* g = start();
        if (g != nullptr)
            getGigManager()->scriptLoggerWindow = &logger;
        return g;
    }

    ~ScriptLog() override
    {
        if (auto* gig = getGigManager())
            gig->scriptLoggerWindow = nullptr;
    }

    juce::StringArray lines()   { return logger.getLogView().getList().getLines(); }
};
} // namespace

TEST (StatusMessages, MessagesQueueOnTheMainWindowsLineWithTheirColours)
{
    // Before the main window exists they vanish without trace.
    showStatusMessage ("lost", true);
    // Pumped before the window is built, so that a message still in the queue could not turn up in
    // the new panel.
    kvtest::GlobalsOnJack::settle();

    kvtest::TestEngineContext engine;
    MainWindow window (engine.context());
    auto& panel = *getMainPanel();
    EXPECT_EQ (panel.getDisplayedMessage(), "");

    showStatusMessage ("plain first", false);
    EXPECT_EQ (panel.getDisplayedMessage(), "plain first");
    EXPECT_EQ (panel.getDisplayedMessageBackground(), juce::Colour (0xff2a2a2a));

    showStatusError ("Undo failed");
    EXPECT_EQ (panel.getDisplayedMessage(), "Undo failed") << "an error cuts the message on display short";
    EXPECT_EQ (panel.getDisplayedMessageBackground(), juce::Colour (0xff600000));

    // With false a message waits its turn if another is on display. It is queued with its colour
    // as a prefix, "###" and eight hex digits: "###ff006000" becomes the background 0xff006000 and
    // is cut off the text when shown.
    showStatusInfo ("Undid widget deletion", false);
    EXPECT_EQ (panel.getDisplayedMessage(), "Undo failed");
    EXPECT_EQ (panel.getWaitingMessages(), juce::StringArray ({ "###ff006000Undid widget deletion" }));

    // With true it replaces the message on display but leaves the waiting ones alone: "Undid
    // widget deletion" is still first in the queue below.
    showStatusInfo ("Saved", true);
    EXPECT_EQ (panel.getDisplayedMessage(), "Saved");
    EXPECT_EQ (panel.getDisplayedMessageBackground(), juce::Colour (0xff006000));

    // From another thread the message arrives through the message loop.
    std::thread other ([] { showStatusMessage ("###ff0000ffFrom a worker", false); });
    other.join();
    kvtest::GlobalsOnJack::settle();
    EXPECT_EQ (panel.getWaitingMessages(), juce::StringArray ({ "###ff006000Undid widget deletion", "###ff0000ffFrom a worker" }));

    // The message stays for its time, then the next follows.
    EXPECT_TRUE (kvtest::GlobalsOnJack::pumpUntil ([&] { return panel.getDisplayedMessage() == "Undid widget deletion"; }));
    EXPECT_EQ (panel.getDisplayedMessageBackground(), juce::Colour (0xff006000));
    EXPECT_EQ (panel.getWaitingMessages(), juce::StringArray ({ "###ff0000ffFrom a worker" }));
}

TEST (StatusMessages, TransientLabelsRunOnTheMessageThreadOnly)
{
    struct Case
    {
        float requested, used;
    };

    // Heights are clamped to 0.1 to 10000: -5 gives 0.1, 24 stays, 50000 gives 10000.
    for (auto c : { Case { 0.0f, 0.1f }, Case { -5.0f, 0.1f }, Case { 24.0f, 24.0f }, Case { 50000.0f, 10000.0f } })
        EXPECT_EQ (getTransientLabelFontHeight (c.requested), c.used) << c.requested;

    juce::Component parent;
    parent.setBounds (0, 0, 300, 100);
    parent.addToDesktop (0);
    parent.setVisible (true);

    showTransientLabel ("Copied", &parent, juce::Colours::black, juce::Colours::white, 300, 20.0f);
    ASSERT_EQ (parent.getNumChildComponents(), 1);
    EXPECT_EQ (dynamic_cast<juce::Label*> (parent.getChildComponent (0)), nullptr) << "the label goes at once; a picture of it fades";
    EXPECT_EQ (parent.getChildComponent (0)->getBounds(), parent.getLocalBounds());

    auto& animator = juce::Desktop::getInstance().getAnimator();
    EXPECT_TRUE (animator.isAnimating());
    // The fading picture is a child of the parent, so the fade is over only when the animation has
    // stopped and that child is gone too.
    EXPECT_TRUE (kvtest::GlobalsOnJack::pumpUntil ([&] { return ! animator.isAnimating() && parent.getNumChildComponents() == 0; }));

    showTransientLabel ("No fade", &parent, juce::Colours::black, juce::Colours::white, 0, 20.0f);
    EXPECT_FALSE (animator.isAnimating());

    std::thread other ([&parent] { showTransientLabel ("refused", &parent, juce::Colours::black, juce::Colours::white, 300, 20.0f); });
    other.join();
    EXPECT_FALSE (animator.isAnimating());
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

TEST_F (ScriptLog, LinesArriveInOrderFromAnyThread)
{
    ASSERT_NE (startWithLogger(), nullptr);

    postScriptLogLine ("old line", false);
    // The line has to be in the log before the clear is posted, or the clear would have nothing to
    // remove.
    settle();

    clearScriptLog();
    std::thread scriptThread ([] { postScriptLogLine ("Recompiling scripts", false); });
    scriptThread.join();
    EXPECT_EQ (lines(), juce::StringArray ({ "old line" })) << "nothing happens before the message loop runs";

    settle();
    EXPECT_EQ (lines(), juce::StringArray ({ "Recompiling scripts" })) << "the clear ran before the line";
    EXPECT_FALSE (logger.isVisible());

    postScriptLogLine ("shown", true);
    settle();
    EXPECT_TRUE (logger.isVisible());
    EXPECT_EQ (lines()[lines().size() - 1], "shown");
}

TEST_F (ScriptLog, NothingHappensWithoutALoggerOrDuringShutDown)
{
    ASSERT_NE (start(), nullptr);

    postScriptLogLine ("before the window", false);
    clearScriptLog();
    settle();

    // Attached only after the queue was emptied, so the two earlier calls ran while there was no
    // logger.
    getGigManager()->scriptLoggerWindow = &logger;
    EXPECT_TRUE (lines().isEmpty()) << "lines posted before the logger window exists are lost";

    postScriptLogLine ("kept", false);
    settle();

    // Shut-down as Globals::shutdown begins it: the engine context's flag.
    postScriptLogLine ("during shut-down", false);
    clearScriptLog();
    auto& engineState = Globals::getInstance()->getEngineContext().state();
    // The flag is raised after both calls were posted and before they run, so it must be read when
    // a queued call is carried out, not just when it is posted. Had the line run, it would follow
    // "kept"; had the clear run, "kept" would be gone.
    engineState.shuttingDown = true;
    settle();
    engineState.shuttingDown = false;
    EXPECT_EQ (lines(), juce::StringArray ({ "kept" }));
}
