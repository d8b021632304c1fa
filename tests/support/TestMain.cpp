// GoogleTest entry point for every Korvane test binary. The main thread is the
// JUCE message thread: tests that need the message loop call
// juce::MessageManager::getInstance()->runDispatchLoopUntil().
//
// Before anything can resolve a folder, HOME and the XDG folders are pointed at a
// fresh temporary folder (removed at exit), so that no test ever reads or writes the
// real user's options, documents or logs.

#include "PrivateDisplay.h"
#include "TestRunner.h"
#include "base/WindowSystemPreparation.h"

#if KV_TEST_SYSTEM_FUNCTIONS
 #include "scriptsystem/SystemFunctionCatalogue.h"
#endif

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "IgnoreXErrors.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>

int main (int argc, char** argv)
{
    // Tests that drive the program through the X server (keys held, pointer moved) get
    // an X server of their own (see PrivateDisplay); ctest asks for it with this variable.
    // They get one also when no display is set at all, so that they run from a plain shell.
    std::unique_ptr<kvtest::PrivateDisplay> display;

    if (std::getenv ("KV_PRIVATE_DISPLAY") != nullptr)
    {
        display = std::make_unique<kvtest::PrivateDisplay>();

        if (! display->isRunning())
            std::fprintf (stderr, "no private display (%s): the shared one is used\n", display->getError().c_str());
    }

    return kvtest::runTests (argc, argv, []
    {
        kvtest::ignoreXErrorsLikeTheApplication();

        // Behave as the application does towards the window system (X error handling
        // and thread support are set up only for a standalone application). The
        // factory is never called.
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
        prepareWindowSystemForBareServers();

       #if KV_TEST_SYSTEM_FUNCTIONS
        // As the application does at start-up: the owners' preludes offer the built-in
        // system functions (test binaries of the system layer and above).
        SystemFunctionCatalogue::installAsSystemFunctionSource();
       #endif
    });
}
