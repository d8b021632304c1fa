// The system actions block's window operations against the real main window: full
// screen and kiosk mode set and reported back, the tuner toggled only above half way,
// the panel view scrolled to a fraction, and the panel view brought back.
#include "MainWindowTestHost.h"
#include "MessagePump.h"

#include "engine/RackSpace.h"
#include "widgets/RackView.h"
#include "internalplugins/KVSystemControlProcessor.h"
#include "mainwindow/MainWindow.h"
#include "ui/MainWindowServices.h"

#include <gtest/gtest.h>

TEST (SystemActionsWindow, FullScreenKioskTunerAndScrollingReachTheMainWindow)
{
    using S = KVSystemControlProcessor;

    kvtest::MainWindowTestHost host (2, 2);
    auto& gig = *host.env.gig;
    gig.switchToRackspace (gig.addNewRackspace ("Actions", true), -1, false, nullptr);
    auto& rack = *gig.getCurrentRackspace (false);
    auto* block = dynamic_cast<S*> (rack.getProcessorForNode ((juce::uint32) rack.addPlugin (kvtest::internalDescription ("System Actions"))));
    ASSERT_NE (block, nullptr);
    for (int i = 0; i < 6; ++i)   // panels taller than the window, to scroll through
        kvtest::panelsOf (rack).addPanel (12, 0);

    auto window = std::make_unique<MainWindow> (host);
    window->setSize (1000, 500);
    window->setVisible (true);
    kvtest::pump (50);

    // Nothing happens before the message loop runs the window work; then the window
    // reports its new state through the same parameter.
    EXPECT_EQ (block->getParameter (S::fullScreen), 0.0f);
    block->setParameterValue (S::fullScreen, 1.0f);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return window->isFullScreen(); }));
    EXPECT_EQ (block->getParameter (S::fullScreen), 1.0f);
    EXPECT_EQ (block->getParameterText (S::fullScreen), "True");
    block->setParameterValue (S::fullScreen, 0.0f);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return ! window->isFullScreen(); }));
    EXPECT_EQ (block->getParameterText (S::fullScreen), "False");

    auto& desktop = juce::Desktop::getInstance();
    block->setParameterValue (S::kioskMode, 1.0f);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return desktop.getKioskModeComponent() == window.get(); }));
    EXPECT_EQ (block->getParameter (S::kioskMode), 1.0f);
    block->setParameterValue (S::kioskMode, 1.0f);   // already: stays so
    kvtest::pump (50);
    EXPECT_EQ (desktop.getKioskModeComponent(), window.get());
    block->setParameterValue (S::kioskMode, 0.0f);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return desktop.getKioskModeComponent() == nullptr; }));
    EXPECT_EQ (block->getParameter (S::kioskMode), 0.0f);

    // The tuner: exactly half way fires nothing; above it each setting toggles.
    block->setParameterValue (S::tuner, 0.5f);
    kvtest::pump (100);
    EXPECT_TRUE (host.tuner == nullptr || ! host.tuner->isTunerMode());
    block->setParameterValue (S::tuner, 1.0f);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return host.tuner != nullptr && host.tuner->isTunerMode(); }));
    block->setParameterValue (S::tuner, 1.0f);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return ! host.tuner->isTunerMode(); }));

    // The panel view scrolls to a fraction of its height; the value is kept as set.
    auto* viewport = MainWindowServices::getCurrent() != nullptr ? MainWindowServices::getCurrent()->getFrontPanelViewport() : nullptr;
    ASSERT_NE (viewport, nullptr);
    ASSERT_NE (viewport->getViewedComponent(), nullptr);
    const int range = viewport->getViewedComponent()->getHeight() - viewport->getViewHeight();
    ASSERT_GT (range, 0) << "the panel view must be taller than its viewport";

    struct Case { float value; double fraction; };
    for (const auto& c : { Case { 1.0f, 1.0 }, Case { 0.5f, 0.5 }, Case { 2.0f, 1.0 }, Case { -1.0f, 0.0 } })
    {
        block->setParameterValue (S::scrollFrontPanel, c.value);
        EXPECT_EQ (block->getParameter (S::scrollFrontPanel), c.value) << "stored as set";
        EXPECT_TRUE (kvtest::pumpUntil ([&] { return std::abs (viewport->getViewPositionY() - c.fraction * range) <= 1.0; }))
            << c.value << ": at " << viewport->getViewPositionY() << " of " << range;
    }

    // Below half way the right pane shows the panels again; the view reports 0.
    MainWindowServices::getCurrent()->switchToRightPaneTab (1);
    kvtest::pump (50);
    block->setParameterValue (S::togglePanelSetlistView, 0.0f);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return block->getParameter (S::togglePanelSetlistView) == 0.0f; }));
    EXPECT_EQ (block->getParameterText (S::togglePanelSetlistView), "Rackspace view");

    window.reset();
    EXPECT_EQ (block->getParameter (S::fullScreen), 0.0f) << "no main window: nothing to report";
}
