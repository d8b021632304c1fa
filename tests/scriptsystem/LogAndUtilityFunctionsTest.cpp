// Log, message, shell, pause, modifier-key and time functions.
#include "ScriptOwnerHarness.h"
#include "scriptsystem/SystemFunctionFamilies.h"
#include "scripthost/ScriptLogger.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "script/vm/TapTempoDetector.h"
#include "MessagePump.h"
#include "TestEngineContext.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/MainWindow.h"

using namespace kvtest;

TEST (LogAndUtilityFunctions, PrintWithAndWithoutTheOwnersName)
{
    EXPECT_EQ (printedBy ("Print(\"hello\")"), "hello");

    RuntimeEngine::setPrefixLogEntriesWithOwnerName (true);
    ScriptLogCapture capture;
    TestScriptOwner rack (ScriptOwnerKind::rackspace, "Piano Rack");
    auto result = rack.compileSource ("var x : Integer\n", false);
    ASSERT_EQ (result.status, CompileStatus::succeeded) << result.message;

    // Runs the rackspace's initialization in place through a second compile as a
    // scriptlet would; here the prefix is what matters.
    EXPECT_EQ (rack.getRuntimeEngine().getLogPrefix(), "Piano Rack: ");
    RuntimeEngine::setPrefixLogEntriesWithOwnerName (false);
    EXPECT_EQ (rack.getRuntimeEngine().getLogPrefix(), "");
}

TEST (LogAndUtilityFunctions, SleepShellAndClocks)
{
    EXPECT_EQ (SystemFunctionTime::clampSleepMilliseconds (0), 1);
    EXPECT_EQ (SystemFunctionTime::clampSleepMilliseconds (-5), 1);
    EXPECT_EQ (SystemFunctionTime::clampSleepMilliseconds (1), 1);
    EXPECT_EQ (SystemFunctionTime::clampSleepMilliseconds (5000), 2000);

    const auto out = printedBy (
        "var a, b : Double\nvar t : Integer\n"
        "Print(IntToString(Shell(\"exit 3\")))\n"
        "Print(ShellEx(\"echo hi\"))\n"
        "a = TimeSinceStartup() Sleep(5) b = TimeSinceStartup() Print(BoolToString(b - a >= 4.0))\n"
        "a = ClockTime() Sleep(2) b = ClockTime() Print(BoolToString(b > a))\n"
        "t = TimeNow() Print(BoolToString(Abs(IntToFloat(t) - TimeSinceStartup()) < 1000.0))\n"
        "Print(FormatTime(1500.0, \"\"))\n"
        "Print(IntToString(ModifierKeys() - ModifierKeys()))\n");

    EXPECT_EQ (out, "3|KVError: Unsupported on Windows|true|true|true||0");
}

TEST (LogAndUtilityFunctions, TapFromAScriptSetsTheGigTempo)
{
    // The second tap of a series is never an outlier: the tempo of its interval
    // (at least the script's pause, at most the 1200 ms a series may wait) is set.
    double setTempo = 0.0;
    TapTempoDetector::getTempoAccess().set = [&] (double bpm) { setTempo = bpm; };
    setTapTempoAlgorithm (1);

    EXPECT_EQ (printedBy ("Tap()\nSleep(300)\nTap()"), "");
    EXPECT_TRUE (pumpUntil ([&] { return setTempo > 0.0; }));
    EXPECT_GE (setTempo, 50.0);
    EXPECT_LE (setTempo, 200.0);

    deleteTapTempoDetector();
    TapTempoDetector::getTempoAccess() = {};
}

TEST (LogAndUtilityFunctions, FormatTime)
{
    // The milliseconds are dropped; the seconds of a time are the same in every zone.
    EXPECT_EQ (SystemFunctionTime::formatTime (1500.0, "%S"), "01");
    EXPECT_EQ (SystemFunctionTime::formatTime (61999.0, "%M:%S").substring (3), "01");
    EXPECT_EQ (SystemFunctionTime::formatTime (1500.0, ""), "");
    EXPECT_EQ (SystemFunctionTime::formatTime (-5000.0, "%Y"), "1900");
    EXPECT_EQ (SystemFunctionTime::formatTime (4.0e14, "%Y"), "");   // beyond the year 9999
}

TEST (LogAndUtilityFunctions, LogWindowFunctionsAct)
{
    ScriptLogger logger;
    logger.addMessage ("old line");

    auto run = runInScriptlet ("OpenLogWindow()\nPrint(\"printed\")");
    ASSERT_EQ (run.result.status, CompileStatus::succeeded) << run.result.message;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (logger.isVisible());
    EXPECT_EQ (logger.getLogView().getList().getLines(), (juce::StringArray { "old line", "printed" }));

    runInScriptlet ("ClearLogWindow()\nCloseLogWindow()");
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (logger.isVisible());
    EXPECT_EQ (logger.getLogView().getList().getNumLines(), 0);
}

namespace
{
    /** Collects what is written to the application log while it exists. */
    struct ApplicationLogCapture : juce::Logger
    {
        ApplicationLogCapture()             { previous = juce::Logger::getCurrentLogger(); juce::Logger::setCurrentLogger (this); }
        ~ApplicationLogCapture() override   { juce::Logger::setCurrentLogger (previous); }

        void logMessage (const juce::String& message) override   { const juce::ScopedLock sl (lock); lines.add (message); }
        juce::StringArray getLines() const                        { const juce::ScopedLock sl (lock); return lines; }

        juce::Logger* previous = nullptr;
        juce::CriticalSection lock;
        juce::StringArray lines;
    };

    /** Pumps the message loop until the condition holds (at most a few seconds). */
    bool pumpUntil (const std::function<bool()>& condition)
    {
        for (int i = 0; i < 200 && ! condition(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        return condition();
    }
}

TEST (LogAndUtilityFunctions, StatusLineAndTitleFunctionsWithoutAMainWindowGoToTheLog)
{
    ApplicationLogCapture log;
    auto run = runInScriptlet ("DisplayTemporaryMessage(\"lost\")\nNotify(\"lost too\")\nSetWindowTitle(\"nobody\")");
    ASSERT_EQ (run.result.status, CompileStatus::succeeded) << run.result.message;

    EXPECT_TRUE (pumpUntil ([&] { return log.getLines().size() >= 3; }));
    EXPECT_EQ (log.getLines(), (juce::StringArray { "Script status message without a main window: lost",
                                                    "Script status message without a main window: lost too",
                                                    "Script window title without a main window: nobody" }));
}

TEST (LogAndUtilityFunctions, StatusLineAndTitleFunctionsReachTheMainWindow)
{
    kvtest::TestEngineContext engine;
    MainWindow window (engine.context());
    auto* panel = getMainPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getRackspaceNameText(), "Untitled");

    // From the script callback thread: everything arrives through the message loop,
    // the temporary message first, the notifications after it in call order.
    {
        ScriptCallbackScheduler scheduler;
        TestScriptOwner rack (ScriptOwnerKind::rackspace, "Stage");
        auto result = rack.compileSource ("Initialization\n"
                                          " DisplayTemporaryMessage(\"first\")\n"
                                          " Notify(\"second\")\n"
                                          " Notify(\"third\")\n"
                                          " SetWindowTitle(\"Encore\")\n"
                                          "End\n");
        ASSERT_EQ (result.status, CompileStatus::succeeded) << result.message;

        EXPECT_TRUE (pumpUntil ([&] { return panel->getRackspaceNameText() == "Encore"; }));
        EXPECT_EQ (panel->getDisplayedMessage(), "first");
        EXPECT_EQ (panel->getWaitingMessages().joinIntoString ("|"), "second|third");
    }

    // On the message thread the temporary message is shown before the call returns,
    // cutting short the one on display; a notification waits for its turn.
    auto run = runInScriptlet ("Notify(\"later\")\nDisplayTemporaryMessage(\"###ff600000Now\")");
    ASSERT_EQ (run.result.status, CompileStatus::succeeded) << run.result.message;
    EXPECT_EQ (panel->getDisplayedMessage(), "Now");
    EXPECT_EQ (panel->getDisplayedMessageBackground(), juce::Colour (0xff600000));

    EXPECT_TRUE (pumpUntil ([&] { return panel->getWaitingMessages().contains ("later"); }));
    EXPECT_EQ (panel->getWaitingMessages().joinIntoString ("|"), "second|third|later");
}
