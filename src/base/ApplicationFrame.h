#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    What the windows of every layer reach of the running application: telling it that
    a window's active state changed, the splash screen's progress line and the quit
    request. The application object and Globals install the hooks at start-up and
    remove them at shut-down; without them (tests, tools) each call does nothing.

    Threads: message thread.
*/
class ApplicationFrame
{
public:
    using WindowActivationHook = std::function<void (juce::Component* window)>;
    using SplashProgress = std::function<void (const juce::String& message, double progress, double closeAfterSeconds)>;

    /** The system's windows call this when their active state changes. */
    static void windowActivationChanged (juce::Component* window);
    static void setWindowActivationHook (WindowActivationHook hook);

    /** Shows a start-up step on the splash screen (progress 0..1); the last one closes
        it after the given seconds. */
    static void updateSplashScreenProgress (const juce::String& message, double progress, double closeAfterSeconds);
    static void setSplashProgress (SplashProgress progress);

    /** Asks the application to quit, as the main window's close button does. */
    static void requestQuit();
};
