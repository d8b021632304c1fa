/*
 * Walks a splash window through its life: fixed layout, progress updates, dragging, and closing on
 * its own. In the first test nothing owns the window, because it deletes itself once a close time
 * above zero has been given and the message loop runs. A SafePointer watches for that and turns
 * null.
 */
#include "app/KVSplashScreen.h"

#include <gtest/gtest.h>

TEST (SplashScreen, LayoutProgressAndClosing)
{
    juce::Component::SafePointer<KVSplashScreen> splash (new KVSplashScreen (true));
    ASSERT_NE (splash.getComponent(), nullptr);

    EXPECT_EQ (splash->getWidth(), 512);
    EXPECT_EQ (splash->getHeight(), 259);
    EXPECT_EQ (splash->getVersionLabel().getText(), "Version: 4.7");
    EXPECT_EQ (splash->getVersionLabel().getName(), "lblVersion");
    EXPECT_EQ (splash->getProgressLabel().getText(), "Initializing...");
    // Label and bar start at half the width, 512 / 2 = 256, and the bar sits right under the
    // label: 110 + 64 = 174.
    EXPECT_EQ (splash->getProgressLabel().getBounds(), juce::Rectangle<int> (256, 110, 256, 64));
    EXPECT_EQ (splash->getProgressBar().getBounds(), juce::Rectangle<int> (256, 174, 244, 6));
    EXPECT_TRUE (splash->getProgressBar().isVisible());

    splash->updateProgress ("Scanning for new or updated plugins.\nPlease wait...", 0.5, 0);
    EXPECT_EQ (splash->getProgressValue(), 0.5);
    EXPECT_TRUE (splash->getProgressBar().isVisible());
    splash->updateProgress ("Done", 1.0, 0);
    EXPECT_FALSE (splash->getProgressBar().isVisible()) << "a full bar is hidden";
    splash->updateProgress ("Again", 0.2, 0);
    EXPECT_TRUE (splash->getProgressBar().isVisible()) << "and shown again below 1.0";
    EXPECT_FALSE (splash->isClosingScheduled());

    // Dragging keeps the window's centre under the mouse.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> mouse (700.0f, 500.0f);
    const juce::MouseEvent drag (source, splash->getLocalPoint (nullptr, mouse), {}, juce::MouseInputSource::defaultPressure,
                                 0, 0, 0, 0, splash.getComponent(), splash.getComponent(), juce::Time::getCurrentTime(),
                                 splash->getLocalPoint (nullptr, mouse), juce::Time::getCurrentTime(), 1, false);
    splash->mouseDrag (drag);
    // The top left must now be (444, 371): 444 + 256 = 700 and 371 + 129 = 500, as 259 / 2 rounds
    // down.
    EXPECT_EQ (splash->getScreenBounds().getCentre(), mouse.toInt());

    splash->updateProgress ("Own the stage!", 1.0, 0.2);
    EXPECT_TRUE (splash->isClosingScheduled());

    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    // The close needs a running message loop, so it is pumped in 20 ms slices; the deadline ends
    // the wait if the window stays.
    while (splash != nullptr && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (splash.getComponent(), nullptr) << "it deletes itself after the close time";
}

TEST (SplashScreen, WithoutTheBarOnlyTheTextChanges)
{
    // A close time of 0 schedules no close, so the unique_ptr stays the owner.
    std::unique_ptr<KVSplashScreen> splash (new KVSplashScreen (false));
    EXPECT_FALSE (splash->getProgressBar().isVisible());
    splash->updateProgress ("Working", 0.3, 0);
    EXPECT_EQ (splash->getProgressLabel().getText(), "Working");
    EXPECT_FALSE (splash->getProgressBar().isVisible());
    EXPECT_FALSE (splash->isProgressBarShown());
}
