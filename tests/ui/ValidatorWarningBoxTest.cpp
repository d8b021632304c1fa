/*
 * Checks that a failed validation raises a modal warning only when asked to, and that a warning
 * sent from a worker thread still comes up through the message loop. AlertCloser plays the user:
 * its timer dismisses each alert and records its title. The tests then compare the recorded
 * titles.
 */
#include <gtest/gtest.h>

#include "ui/MessageBoxes.h"
#include "ui/TextValidators.h"

#include <thread>

namespace
{
    /** Watches for an alert window to come up, notes its title, then closes it as OK would. */
    struct AlertCloser : private juce::Timer
    {
        AlertCloser()           { startTimer (10); }
        ~AlertCloser() override { stopTimer(); }

        juce::StringArray titles;

    private:
        void timerCallback() override
        {
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
            {
                titles.add (alert->getName());
                alert->exitModalState (0);
            }
        }
    };
}

TEST (ValidatorWarningBox, InvalidInputShowsItsWarningOnlyWhenAsked)
{
    // Must exist before the first call, since nothing else here would end the modal alert.
    AlertCloser closer;
    EXPECT_FALSE (validateOscAddress ("no/slash", true));
    EXPECT_FALSE (validateIpAddress ("300.1.1.1", true));
    EXPECT_FALSE (validateOscAddress ("no/slash", false));
    EXPECT_TRUE (validateIpAddress ("10.0.0.1", true));

    EXPECT_EQ (closer.titles, juce::StringArray ({ "Invalid OSC address pattern", "Invalid IP address" }));
}

TEST (ValidatorWarningBox, AsyncWarningFromAnotherThreadShowsOnTheMessageThread)
{
    AlertCloser closer;
    std::thread other ([] { showWarningBox ("Late", "From a worker", true); });
    other.join();

    auto* mm = juce::MessageManager::getInstance();

    // Waits at most about five seconds, 500 rounds of 10 ms.
    for (int i = 0; i < 500 && closer.titles.isEmpty(); ++i)
        mm->runDispatchLoopUntil (10);

    EXPECT_EQ (closer.titles, juce::StringArray ({ "Late" }));
}
