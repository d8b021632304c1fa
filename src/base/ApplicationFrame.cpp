/*
 * Forwards window activation and splash progress to callbacks that other code installs, so callers
 * here need not know the receivers; a report made before its callback is set is dropped.
 */
#include "base/ApplicationFrame.h"

namespace
{
    struct Hooks
    {
        ApplicationFrame::WindowActivationHook windowActivation;
        ApplicationFrame::SplashProgress splashProgress;
    };

    Hooks& hooks()
    {
        // Built on the first call, so a hook can be installed even during static initialisation.
        static Hooks h;
        return h;
    }
}

void ApplicationFrame::windowActivationChanged (juce::Component* window)
{
    if (auto& hook = hooks().windowActivation)
        hook (window);
}

void ApplicationFrame::setWindowActivationHook (WindowActivationHook hook)
{
    hooks().windowActivation = std::move (hook);
}

void ApplicationFrame::updateSplashScreenProgress (const juce::String& message, double progress, double closeAfterSeconds)
{
    if (auto& splash = hooks().splashProgress)
        splash (message, progress, closeAfterSeconds);
}

void ApplicationFrame::setSplashProgress (SplashProgress progress)
{
    hooks().splashProgress = std::move (progress);
}

void ApplicationFrame::requestQuit()
{
    // Null without a running application; otherwise the application's own handler decides whether
    // to quit.
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}
