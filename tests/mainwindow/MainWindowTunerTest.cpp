// The tuner as the performer reaches it in the main window: the top bar's tuner
// button (or "Tuner View") covers the panels with the tuner, which listens through
// its own rackspace while the performer's rackspaces are off the air; any key on the
// tuner brings them back and puts the button out.
#include "MainWindowTestHost.h"
#include "MessagePump.h"
#include "Screenshot.h"

#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "internalplugins/TunerRackSpace.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowCommandTargets.h"

#include <gtest/gtest.h>

namespace
{
    juce::Button* findTunerButton (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getTooltip().startsWith ("Show/Hide Tuner"))
                return b;
            if (auto* found = findTunerButton (*child))
                return found;
        }
        return nullptr;
    }
}

TEST (MainWindowTuner, TheTunerButtonTakesTheRackspacesOffTheAirUntilAKeyIsPressedOnTheTuner)
{
    kvtest::MainWindowTestHost host (4, 2);
    auto& gig = *host.env.gig;
    gig.recreateGlobalRackspace (2);
    gig.switchToRackspace (gig.addNewRackspace ("Grand Piano", true), -1, false, nullptr);
    auto& piano = *gig.getCurrentRackspace (false);
    auto& global = *gig.getGlobalRackspace();

    {
        auto window = std::make_unique<MainWindow> (host);
        window->setSize (1280, 800);
        window->setVisible (true);
        kvtest::pump (50);

        auto* button = findTunerButton (*window->getMainPanel());
        ASSERT_NE (button, nullptr);
        button->triggerClick();
        kvtest::pumpUntil ([&] { return host.tuner != nullptr && host.tuner->isTunerMode(); }, 2000);

        ASSERT_NE (host.tuner, nullptr);
        auto& tuner = *host.tuner;
        EXPECT_TRUE (tuner.isTunerMode());
        EXPECT_TRUE (tuner.isVisible());
        EXPECT_TRUE (button->getToggleState());
        EXPECT_TRUE (tuner.getTunerRackSpace().isActive());
        EXPECT_FALSE (piano.isActive());
        EXPECT_FALSE (global.isActive());
        EXPECT_EQ (tuner.getInputSelector().getNumItems(), 5);
        EXPECT_EQ (tuner.getTunerRackSpace().getConnectedInputs().size(), 4) << "auto detect listens to every input";
        kvtest::pump (50);
        kvtest::saveScreenshot (*window, "tuner-view-listening");

        // A key, as the keyboard delivers it to the window: the tuner has the focus.
        ASSERT_NE (window->getPeer(), nullptr);
        tuner.grabKeyboardFocus();
        window->getPeer()->handleKeyPress (juce::KeyPress ('x'));
        kvtest::pump (50);

        EXPECT_FALSE (tuner.isTunerMode());
        EXPECT_FALSE (tuner.isVisible());
        EXPECT_FALSE (button->getToggleState()) << "the button goes out with the tuner";
        EXPECT_FALSE (tuner.getTunerRackSpace().isActive());
        EXPECT_TRUE (piano.isActive());
        EXPECT_TRUE (global.isActive());
        kvtest::saveScreenshot (*window, "tuner-view-left");

        window.reset();
        MainWindowCommandTargets::clear();
    }

    host.tuner.reset();
    gig.deleteAllRackspaces (true);
    gig.deleteGlobalRackspace();
}
