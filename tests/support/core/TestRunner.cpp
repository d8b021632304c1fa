#include "TestRunner.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>

namespace kvtest
{

int runTests (int argc, char** argv, const std::function<void()>& prepare)
{
    TemporaryHome home;

    ::testing::InitGoogleTest (&argc, argv);
    std::signal (SIGPIPE, SIG_IGN);   // as the application does: a closed peer is a failed write

    if (prepare != nullptr)
        prepare();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceRuntime;
        result = RUN_ALL_TESTS();
        juce::DeletedAtShutdown::deleteAll();
    }
    return result;
}

} // namespace kvtest
