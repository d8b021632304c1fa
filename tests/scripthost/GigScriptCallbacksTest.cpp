// The gig script's own callbacks and keystroke macros, from a compiled gig script
// loaded into the gig script's engine; queued callbacks run on the script thread.
#include "midicontrol/KVKeyboardMacroManager.h"
#include "script/compiler/BSCodeGenerator.h"
#include "scripthost/DevelopmentScriptHost.h"
#include "app/GlobalsScriptHostServices.h"
#include "script/compiler/ScriptDevelopmentPrelude.h"
#include "scripthost/GigScript.h"
#include "script/vm/RuntimeEngine.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "script/vm/ScriptRuntimeLog.h"

#include <gtest/gtest.h>

#include <mutex>

namespace
{
struct PrintedLines : ScriptRuntimeLog::Listener
{
    PrintedLines()             { ScriptRuntimeLog::addListener (this); }
    ~PrintedLines() override   { ScriptRuntimeLog::removeListener (this); }

    void scriptLogLinePosted (const juce::String& text, bool) override
    {
        const std::lock_guard<std::mutex> l (lock);
        lines.add (text.fromLastOccurrenceOf ("- ", false, false).trim());
    }

    juce::String take()
    {
        auto done = std::make_shared<juce::WaitableEvent>();
        scheduleScriptCallback ([done] { done->signal(); });
        EXPECT_TRUE (done->wait (10000));
        const std::lock_guard<std::mutex> l (lock);
        auto result = lines.joinIntoString ("|");
        lines.clear();
        return result;
    }

    std::mutex lock;
    juce::StringArray lines;
};

/** A gig script compiled from the source and loaded into a GigScript's engine. */
void load (GigScript& gig, const juce::String& source)
{
    DevelopmentScriptHost compiler (ScriptOwnerKind::gigScript);
    const auto result = compiler.compile (source);
    ASSERT_EQ (result.status, CompileStatus::succeeded) << result.message;
    ScriptDevelopmentPrelude::registerSystemFunctions (gig.getRuntimeEngine());
    gig.getRuntimeEngine().loadProgram (*result.program);
}
}

TEST (GigScriptCallbacks, KeystrokesBecomeMacrosAndMarkedOnesEnterTheActionsList)
{
    ScriptCallbackScheduler scheduler;
    GlobalsScriptHostServices services;      // the keyboard macro manager, as in the application
    PrintedLines printed;
    GigScript gig;
    load (gig, "On Keystrokes \"ctrl a\" Description \"Say hello\"\n Print(\"hello\")\nEnd\n"
               "On Keystrokes Matching \"F1\" Description \"Panic\" Menu\n Print(\"panic\")\nEnd\n"
               "On Keystrokes \"x\"\n Print(\"x\")\nEnd\n"
               "On Rackspace(oldIndex : integer, newIndex : integer)\nEnd\n");

    gig.resolveGigCallbacks();
    auto& macros = KVKeyboardMacroManager::getInstance();

    // The defaults, then one macro per keystroke callback, under upper-case key texts.
    EXPECT_EQ (macros.getKeyTexts().joinIntoString (","), "CTRL A,CURSOR DOWN,CURSOR UP,F1,RRR,SPACEBAR,X");
    EXPECT_EQ (macros.getDescription ("ctrl a"), "Say hello");
    EXPECT_EQ (macros.getDescription ("F1"), "Panic");           // the marker is gone
    EXPECT_EQ (macros.getDescription ("x"), "X");                // no description: the key text is shown

    ASSERT_EQ (gig.markedKeystrokes.size(), 1);
    int address = -1, extra = 0;
    ASSERT_TRUE (gig.getRuntimeEngine().findCallbackFunction ("$keystroke_F1", address, extra));
    EXPECT_EQ (gig.markedKeystrokes[address], "Panic");

    // The gig callbacks it has, and -1 for those it has not.
    EXPECT_GE ((int) gig.rackspaceCallback, 0);
    EXPECT_EQ ((int) gig.songCallback, -1);
    EXPECT_EQ ((int) gig.variationCallback, -1);

    // Typed keys queue the callbacks, which run on the script thread. A key with a
    // modifier is never taken: it starts the typed text over.
    const auto ctrlA = juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0);
    EXPECT_FALSE (macros.keyPressed (ctrlA, nullptr));
    EXPECT_TRUE (macros.performKeyAction ("ctrl a"));
    EXPECT_TRUE (macros.keyPressed (juce::KeyPress (juce::KeyPress::F1Key), nullptr));
    EXPECT_TRUE (macros.keyPressed (juce::KeyPress ('x', {}, 'x'), nullptr));
    EXPECT_TRUE (macros.keyPressed (juce::KeyPress ('q', {}, 'q'), nullptr)) << "taken and echoed";
    EXPECT_EQ (macros.getTypedText(), "Q");
    EXPECT_EQ (printed.take(), "hello|panic|x");

    // Clearing the callbacks leaves the defaults and no marked keystrokes.
    gig.clearOwnerCallbacks();
    EXPECT_EQ (macros.getKeyTexts().joinIntoString (","), "CURSOR DOWN,CURSOR UP,RRR,SPACEBAR");
    EXPECT_EQ (gig.markedKeystrokes.size(), 0);
    EXPECT_EQ ((int) gig.rackspaceCallback, -1);
}

TEST (GigScriptCallbacks, TypedTextRunsAMultiCharacterMacroWithinTheTimeOut)
{
    auto& macros = KVKeyboardMacroManager::getInstance();
    macros.resetKeyActions();
    int runs = 0;
    macros.addKeyAction ("go!", [&runs] { ++runs; }, "Go");

    for (auto c : juce::String ("go!"))
        macros.keyPressed (juce::KeyPress (c, {}, c), nullptr);
    EXPECT_EQ (runs, 1);

    // The whole typed text must be the key text.
    for (auto c : juce::String ("xgo!"))
        macros.keyPressed (juce::KeyPress (c, {}, c), nullptr);
    EXPECT_EQ (runs, 1);
    macros.resetKeyActions();
}

TEST (GigScriptCallbacks, DeviceStatusReachesTheScriptWithItsArguments)
{
    ScriptCallbackScheduler scheduler;
    PrintedLines printed;
    GigScript gig;
    load (gig, "On DeviceStatusChanged(name : String, connected : Boolean, reserved : Integer)\n"
               " If connected and reserved == 0 Then Print(name + \" connected\") Else Print(name + \" gone\") End\n"
               "End\n");
    gig.resolveGigCallbacks();
    ASSERT_GE ((int) gig.deviceStatusCallback, 0);

    gig.fireDeviceStatusChanged ("Keys", 1);
    gig.fireDeviceStatusChanged ("Pads", 0);
    EXPECT_EQ (printed.take(), "Keys connected|Pads gone");
    EXPECT_GE ((int) gig.deviceStatusCallback, 0);   // handed back after each firing
    gig.clearOwnerCallbacks();
}
