/*
 * Checks the free functions that reach the main window's parts from elsewhere in the program, and
 * the nested message loop that panel edit mode depends on. A test puts up a recording main window,
 * calls the shortcuts and reads the window's counters and fields. Calls that act at once are
 * checked straight away, while posted ones need the message queue to be pumped before their effect
 * shows. The later tests start message loops inside message callbacks and compare the order in
 * which strings were added to a list.
 */
#include "ui/MainWindowShortcuts.h"
#include "ui/NestedMessageLoop.h"

#include "MessagePump.h"
#include "RecordingMainWindow.h"

#include <gtest/gtest.h>

#include <thread>

TEST (MainWindowShortcuts, DoNothingWithoutAMainWindow)
{
    // Precondition for all that follows: with a window still registered, the calls below would
    // reach it and the test would prove nothing.
    ASSERT_EQ (MainWindowServices::getCurrent(), nullptr);

    refreshWidgetSelectionPanel();
    showPanelsTabAsync();
    showPanelsTabOnMessageThread();
    bringMainWindowToFrontAsync();
    scrollFrontPanelAsync (0.5);
    setPanelEditModeOnMessageThread (true);
    triggerMainWindowAsyncUpdate();
    // The posted calls run in here, so their handling of a missing window is exercised before the
    // test ends.
    kvtest::pump (50);

    EXPECT_EQ (getWiringView(), nullptr);
    EXPECT_EQ (getWidgetInspectorPanel(), nullptr);
    EXPECT_EQ (getSingleSelectedWiringBlock(), nullptr);
}

TEST (MainWindowShortcuts, ReachTheMainWindowsParts)
{
    // While this object lives the shortcuts find it as the current main window.
    kvtest::RecordingMainWindow window;

    refreshWidgetSelectionPanel();
    triggerMainWindowAsyncUpdate();
    // Both counters are read without pumping: on the message thread these two calls take effect
    // before they return.
    EXPECT_EQ (window.propertiesPanelUpdates, 1);
    EXPECT_EQ (window.menuUpdates, 1);
    EXPECT_EQ (getWiringView(), &window.wiringView);
    EXPECT_EQ (getWidgetInspectorPanel(), &window.inspector);

    window.hasInspector = false;
    EXPECT_EQ (getWidgetInspectorPanel(), nullptr);

    // The single selected block: none with zero or several selected.
    juce::Component a, b;
    // Pairs of selection and expected answer. With two blocks selected the answer is null, not the
    // first of them.
    const std::vector<std::pair<juce::Array<juce::Component*>, juce::Component*>> selections {
        { {}, nullptr }, { { &a }, &a }, { { &a, &b }, nullptr } };

    for (auto& [selected, expected] : selections)
    {
        window.selectedBlocks = selected;
        EXPECT_EQ (getSingleSelectedWiringBlock(), expected) << selected.size() << " selected";
    }

    // Posted calls run later, on the message thread, and also when posted from elsewhere.
    showPanelsTabAsync();
    bringMainWindowToFrontAsync();
    // Nothing has pumped the queue yet, so both calls must still be waiting.
    EXPECT_TRUE (window.tabs.isEmpty());
    EXPECT_EQ (window.broughtToFront, 0);

    // The thread has ended before pumping starts. Together with the two calls posted above this
    // makes two tab changes and two fronts, and each tab change records index 0.
    std::thread ([] { showPanelsTabOnMessageThread(); bringMainWindowToFrontAsync(); }).join();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return window.tabs.size() == 2 && window.broughtToFront == 2; }));
    EXPECT_EQ (window.tabs, juce::Array<int> ({ 0, 0 }));

    // A selection changed on another thread (a switch on a MIDI thread) reaches the
    // inspector on the message thread, without waiting for it.
    const int updates = window.propertiesPanelUpdates;
    // This thread is the message thread and is blocked in join, so a refresh that waited for the
    // message thread would hang here.
    std::thread ([] { refreshWidgetSelectionPanel(); }).join();
    EXPECT_EQ (window.propertiesPanelUpdates, updates);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return window.propertiesPanelUpdates == updates + 1; }));
}

TEST (MainWindowShortcuts, PostedCallsFindNoMainWindowWhenItHasGone)
{
    {
        // The window is destroyed at the end of this scope, before the queue is pumped, so the
        // three calls outlive the window they were meant for.
        kvtest::RecordingMainWindow window;
        bringMainWindowToFrontAsync();
        scrollFrontPanelAsync (0.5);
        showPanelsTabAsync();
    }

    kvtest::pump (50);   // nothing to reach, nothing crashes
    SUCCEED();
}

TEST (MainWindowShortcuts, ScrollTheFrontPanelsProportionately)
{
    // The expected position is the fraction of the hidden height, content minus viewport: 0.5 x
    // (1000 - 400) = 300. For 405 in 400 it is 0.5 x 5 = 2.5, which gives 2. A negative hidden
    // height counts as 0.
    struct Case { double fraction; int content, viewport, expectedY; };
    const Case cases[] = {
        { 0.5,  1000, 400, 300 },
        { 1.5,  1000, 400, 600 },   // clamped: the bottom
        { -0.2, 1000, 400, 0 },     // clamped: the top
        { 0.5,   405, 400, 2 },     // 2.5 rounds to even
        { 0.5,   407, 400, 4 },     // 3.5 rounds to even
        { 1.0,   300, 400, 0 },     // content smaller than the viewport
    };

    // The fraction is limited to 0..1 here, before the call. The posted calls further down get 1.5
    // and -0.2 unlimited, so there the shortcut has to do it.
    for (auto& c : cases)
        EXPECT_EQ (getFrontPanelScrollPosition (juce::jlimit (0.0, 1.0, c.fraction), c.content, c.viewport), c.expectedY)
            << c.fraction << " of " << c.content << " in " << c.viewport;

    kvtest::RecordingMainWindow window;
    juce::Component content;
    content.setSize (300, 1000);
    // False leaves ownership here: the content is on the stack and must not be deleted by the
    // viewport.
    window.viewport.setViewedComponent (&content, false);
    // Without scroll bars the whole viewport height shows content, which keeps the hidden height
    // at a round 600.
    window.viewport.setScrollBarsShown (false, false);

    scrollFrontPanelAsync (0.5);
    kvtest::pump (30);
    EXPECT_EQ (window.viewport.getViewPosition(), juce::Point<int> (0, 300));

    scrollFrontPanelAsync (1.5);
    kvtest::pump (30);
    EXPECT_EQ (window.viewport.getViewPositionY(), 600);

    scrollFrontPanelAsync (-0.2);
    kvtest::pump (30);
    EXPECT_EQ (window.viewport.getViewPositionY(), 0);

    window.viewport.setViewedComponent (nullptr, false);
    scrollFrontPanelAsync (0.7);   // a viewport without content does not move
    kvtest::pump (30);
    EXPECT_EQ (window.viewport.getViewPositionY(), 0);
}

TEST (MainWindowShortcuts, PanelEditModeSwitchesOnlyWhenItDiffersAndNeverInsideAnotherLoop)
{
    kvtest::RecordingMainWindow window;

    // The mode is already off, so asking for off must not count as a toggle.
    setPanelEditModeOnMessageThread (false);
    EXPECT_EQ (window.editModeToggles, 0);

    setPanelEditModeOnMessageThread (true);
    EXPECT_TRUE (window.editMode);
    EXPECT_EQ (window.editModeToggles, 1);

    // From another thread: posted.
    std::thread ([] { setPanelEditModeOnMessageThread (false); }).join();
    // Still on, because the other thread's request waits in the queue until the next pump.
    EXPECT_TRUE (window.editMode);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! window.editMode; }));

    // Asked for while another command's message loop runs: it waits for that to end.
    juce::StringArray order;
    juce::MessageManager::callAsync ([&]
    {
        order.add ("first begins");
        // Posted before the nested loop starts and delivered by it. The request is made there, yet
        // the mode must stay unchanged until that loop has ended.
        juce::MessageManager::callAsync ([&] { setPanelEditModeOnMessageThread (true); order.add ("second asked"); });
        NestedMessageLoop::run (100);
        order.add ("first ends");
        EXPECT_FALSE (window.editMode) << "the second command ran inside the first";
    });

    // The lambdas above refer to locals of this test, so the test must not return before they have
    // run.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return window.editMode; }));
    EXPECT_EQ (order, juce::StringArray ({ "first begins", "second asked", "first ends" }));
}

TEST (NestedMessageLoop, KeepsWorkBackUntilTheOutermostLoopEndsInOrder)
{
    juce::StringArray order;

    // With no nested loop running the work is done inside the call itself, without pumping.
    NestedMessageLoop::runWhenNotNested ([&] { order.add ("at once"); });
    EXPECT_EQ (order, juce::StringArray ({ "at once" }));
    EXPECT_FALSE (NestedMessageLoop::isRunning());

    // Two loops deep: this callback runs the outer loop, which delivers the inner callback, which
    // queues a, b and c and runs a loop of its own. The end of the inner loop releases nothing.
    // The work starts once the outer callback has gone on, so "outer loop ended" comes before "a".
    juce::MessageManager::callAsync ([&]
    {
        juce::MessageManager::callAsync ([&]
        {
            EXPECT_TRUE (NestedMessageLoop::isRunning());
            NestedMessageLoop::runWhenNotNested ([&] { order.add ("a"); });
            NestedMessageLoop::runWhenNotNested ([&]
            {
                order.add ("b");
                // b opens a new loop while the kept work is being handed out. c must not slip into
                // it, hence "b done" before "c".
                NestedMessageLoop::run (20);   // c still waits meanwhile
                order.add ("b done");
            });
            NestedMessageLoop::runWhenNotNested ([&] { order.add ("c"); });
            NestedMessageLoop::run (20);       // nested twice
            order.add ("inner loop ended");
        });
        NestedMessageLoop::run (60);
        order.add ("outer loop ended");
    });

    // c is the last string added, so its arrival means the whole sequence is complete.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return order.contains ("c"); }));
    EXPECT_EQ (order, juce::StringArray ({ "at once", "inner loop ended", "outer loop ended", "a", "b", "b done", "c" }));
}
