#include "scriptsystem/SystemFunctionFamilies.h"
#include "scripthost/KVScriptManager.h"
#include "scripthost/ScriptLogger.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "script/vm/TapTempoDetector.h"
#include "scriptsystem/ScriptWindowAccess.h"
#include "engine/EngineContext.h"
#include "scriptsystem/ScriptTargets.h"
#include "engine/GigManager.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <cmath>
#include <ctime>
#include <cwchar>

/*
    Log, message, shell, pause, modifier-key and time functions. They run on the thread
    that runs the script; whatever touches a window is posted to the message thread and
    does nothing when the window does not exist when the post runs.
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;

    void postToMessageThread (std::function<void()> job)
    {
        juce::MessageManager::callAsync (std::move (job));
    }

    /** Runs the job with the main window's panel on the message thread: at once when
        called there and mayRunHere is set, otherwise posted. When there is no main
        panel then (no main window yet, or a host without windows), the text goes to
        the application log instead. */
    void withMainPanel (const char* what, const juce::String& text, bool mayRunHere,
                        std::function<void (ScriptWindowAccess&)> job)
    {
        auto run = [what, text, job = std::move (job)]
        {
            if (auto* panel = ScriptWindowAccess::getInstance())
                job (*panel);
            else
                juce::Logger::writeToLog ("Script " + juce::String (what) + " without a main window: " + text);
        };

        auto* mm = juce::MessageManager::getInstanceWithoutCreating();

        if (mm == nullptr)
            juce::Logger::writeToLog ("Script " + juce::String (what) + " without a main window: " + text);
        else if (mayRunHere && mm->isThisTheMessageThread())
            run();
        else
            juce::MessageManager::callAsync (std::move (run));
    }

    /** Runs the function with the calling script's owner on the message thread, when
        the owner still exists then. */
    void postToOwner (RuntimeEngine& e, std::function<void (KVScriptManager&)> function)
    {
        if (auto* owner = e.getOwner())
        {
            postToMessageThread ([lifeline = owner->getLifeline(), function = std::move (function)]
            {
                lifeline->call ([&function] (ScriptOwner& o)
                {
                    if (auto* m = dynamic_cast<KVScriptManager*> (&o))
                        function (*m);
                });
            });
        }
    }
}

int SystemFunctionTime::clampSleepMilliseconds (int requested) noexcept
{
    return juce::jlimit (1, 2000, requested);
}

juce::String SystemFunctionTime::formatTime (double timeInMs, const juce::String& format)
{
    if (format.isEmpty())
        return {};

    const auto seconds = (std::int64_t) (std::isfinite (timeInMs) ? juce::jlimit (-9.2e18, 9.2e18, timeInMs) : 0.0) / 1000;
    const std::time_t t = (std::time_t) seconds;

    std::tm parts {};

    if (seconds < 0 || localtime_r (&t, &parts) == nullptr)
        parts = std::tm {};

    const auto year = (std::int64_t) parts.tm_year + 1900;

    if (year < 0 || year > 9999)
        return {};

    const auto wideFormat = format.toWideCharPointer();

    // A format that expands to nothing is retried with a larger buffer a few times;
    // after that the result is empty.
    for (size_t size = 256; size <= 256 * 4; size += 256)
    {
        std::vector<wchar_t> buffer (size, 0);
        const auto written = std::wcsftime (buffer.data(), size - 1, wideFormat, &parts);

        if (written > 0)
            return juce::String (buffer.data());
    }

    return {};
}

void SystemFunctionFamilies::addLogAndUtilityFunctions (Table& t)
{
    t[{ G::system, "Sleep" }] = [] (RuntimeEngine& e)
    {
        juce::Thread::sleep (SystemFunctionTime::clampSleepMilliseconds (e.popInt()));
    };

    // The tap is stamped here; the estimate is made on the message thread.
    t[{ G::system, "Tap" }] = [] (RuntimeEngine&)
    {
        tapTempo();
    };

    t[{ G::system, "IsGigLoading" }] = [] (RuntimeEngine& e)
    {
        auto* context = ScriptTargets::contextOf (e);
        auto* gig = context != nullptr ? context->findGig() : nullptr;
        e.pushInt (gig != nullptr && gig->loadingGig.load() ? 1 : 0);
    };

    t[{ G::system, "ModifierKeys" }] = [] (RuntimeEngine& e)
    {
        e.pushInt (juce::ModifierKeys::currentModifiers.getRawFlags());
    };

    t[{ G::system, "ShiftKeyDown" }] = [] (RuntimeEngine& e)
    {
        e.pushInt (juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown() ? 1 : 0);
    };

    t[{ G::system, "AltKeyDown" }] = [] (RuntimeEngine& e)
    {
        e.pushInt (juce::ModifierKeys::getCurrentModifiersRealtime().isAltDown() ? 1 : 0);
    };

    t[{ G::system, "Print" }] = [] (RuntimeEngine& e)
    {
        const auto text = e.popString();
        ScriptRuntimeLog::postScriptLogLine (e.getLogPrefix() + text, false);
    };

    // The main window's status line: shown at once (on the message thread here,
    // otherwise as soon as the posted call runs) ...
    t[{ G::system, "DisplayTemporaryMessage" }] = [] (RuntimeEngine& e)
    {
        const auto text = e.popString();
        withMainPanel ("status message", text, true, [text] (ScriptWindowAccess& w) { w.showScriptStatusMessage (text, true); });
    };

    // ... or after the messages already waiting.
    t[{ G::system, "Notify" }] = [] (RuntimeEngine& e)
    {
        const auto text = e.popString();
        withMainPanel ("status message", text, false, [text] (ScriptWindowAccess& w) { w.showScriptStatusMessage (text, false); });
    };

    t[{ G::system, "SetWindowTitle" }] = [] (RuntimeEngine& e)
    {
        const auto title = e.popString();
        withMainPanel ("window title", title, false, [title] (ScriptWindowAccess& w) { w.showScriptWindowTitle (title); });
    };

    t[{ G::system, "Shell" }] = [] (RuntimeEngine& e)
    {
        // Running the command is the function's job: it goes to the command
        // interpreter as one argument, and the script waits for its exit code.
        const auto command = e.popString();
        juce::ChildProcess process;
        int exitCode = -1;

        if (process.start (juce::StringArray { "/bin/sh", "-c", command }, 0))
        {
            process.waitForProcessToFinish (-1);
            exitCode = (int) process.getExitCode();
        }

        e.pushInt (exitCode);
    };

    t[{ G::system, "ShellEx" }] = [] (RuntimeEngine& e)
    {
        (void) e.popString();
        e.pushString ("KVError: Unsupported on Windows");
    };

    t[{ G::system, "ClearLogWindow" }] = [] (RuntimeEngine&)
    {
        postToMessageThread ([] { if (auto* logger = ScriptLogger::getCurrent()) logger->clearLog(); });
    };

    t[{ G::system, "OpenLogWindow" }] = [] (RuntimeEngine&)
    {
        postToMessageThread ([] { if (auto* logger = ScriptLogger::getCurrent()) showAndBringToFront (logger); });
    };

    t[{ G::system, "CloseLogWindow" }] = [] (RuntimeEngine&)
    {
        postToMessageThread ([]
        {
            if (auto* logger = ScriptLogger::getCurrent())
                if (logger->isVisible())
                    logger->setVisible (false);
        });
    };

    t[{ G::system, "OpenScriptWindow" }] = [] (RuntimeEngine& e)
    {
        postToOwner (e, [] (KVScriptManager& m) { m.showScriptEditor(); });
    };

    t[{ G::system, "CloseScriptWindow" }] = [] (RuntimeEngine& e)
    {
        postToOwner (e, [] (KVScriptManager& m) { m.hideScriptEditor(); });
    };

    t[{ G::system, "TimeNow" }] = [] (RuntimeEngine& e)
    {
        const double now = std::round (juce::Time::getMillisecondCounterHiRes());
        e.pushInt ((std::int32_t) (std::int64_t) now);
    };

    t[{ G::system, "TimeSinceStartup" }] = [] (RuntimeEngine& e)
    {
        e.pushDouble (juce::Time::getMillisecondCounterHiRes());
    };

    t[{ G::system, "ClockTime" }] = [] (RuntimeEngine& e)
    {
        e.pushDouble ((double) juce::Time::currentTimeMillis());
    };

    t[{ G::system, "FormatTime" }] = [] (RuntimeEngine& e)
    {
        const auto format = e.popString();
        const auto time = e.popDouble();
        e.pushString (SystemFunctionTime::formatTime (time, format));
    };
}
