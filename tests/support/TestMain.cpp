// GoogleTest entry point for every Korvane test binary. The main thread is the
// JUCE message thread: tests that need the message loop call
// juce::MessageManager::getInstance()->runDispatchLoopUntil().

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const int result = RUN_ALL_TESTS();

    juce::DeletedAtShutdown::deleteAll();
    return result;
}
