// A script owner of any kind for tests, the log lines a run posts, and running a
// scriptlet's initialization block (which runs on the calling thread) or a gig
// script's (on the script thread) to collect what it printed.
#pragma once

#include "scripthost/KVScriptManager.h"
#include "scriptsystem/ScriptContextProvider.h"
#include "script/vm/RuntimeEngine.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "MessagePump.h"
#include "ScriptThreadWait.h"
#include <gtest/gtest.h>
#include <atomic>

namespace kvtest
{
/** Collects posted and written script log lines while it exists. */
class ScriptLogCapture : public ScriptRuntimeLog::Listener
{
public:
    ScriptLogCapture()              { ScriptRuntimeLog::addListener (this); }
    ~ScriptLogCapture() override    { ScriptRuntimeLog::removeListener (this); }

    void scriptLogLinePosted (const juce::String& text, bool) override  { const juce::ScopedLock sl (lock); lines.add (text); }
    void scriptLogLineWritten (const juce::String& text) override        { const juce::ScopedLock sl (lock); lines.add (text); }
    void standardOutputWritten (const juce::String& text) override       { const juce::ScopedLock sl (lock); output.add (text); }

    juce::StringArray getLines() const      { const juce::ScopedLock sl (lock); return lines; }
    juce::StringArray getOutput() const     { const juce::ScopedLock sl (lock); return output; }
    void clear()                            { const juce::ScopedLock sl (lock); lines.clear(); output.clear(); }

private:
    juce::CriticalSection lock;
    juce::StringArray lines, output;
};

/** An owner of one compiler kind (ScriptOwnerKind::rackspace ...) that records
    the owner operations the base calls. */
class TestScriptOwner : public KVScriptManager,
                        public ScriptContextProvider
{
public:
    explicit TestScriptOwner (ScriptOwnerKind kind, const juce::String& name = "Test")
        : KVScriptManager (name, {}), ownerKind (kind) {}

    ~TestScriptOwner() override
    {
        // Jobs and runs still under way may call the overrides below: end them first.
        detachLifeline();
        getRuntimeEngine().requestStop();
        getRuntimeEngine().waitForRunToEnd();
    }

    ScriptOwnerKind getScriptOwnerKind() const override     { return ownerKind; }

    /** The engine the owner's script reaches when it has no rackspace (as the gig
        script does): the test's context; none until a test hands one over. */
    void useEngineContext (EngineContext& context)  { engineContext = &context; }
    EngineContext* findEngineContext() override     { return engineContext; }

    void bindEventSources() override                { record ("bind"); }
    void scriptStarted() override                   { KVScriptManager::scriptStarted(); record ("started"); }
    void resolveOwnerCallbacks() override           { record ("resolveOwner"); }
    void applyStoredParameterValues() override      { record ("applyStored"); }

    juce::StringArray getEvents() const             { const juce::ScopedLock sl (lock); return events; }
    void clearEvents()                              { const juce::ScopedLock sl (lock); events.clear(); }

    /** Sets the source and compiles it. */
    CompileResult compileSource (const juce::String& source, bool start = true)
    {
        setSource (source);
        CompileResult result;
        compile (result, start);
        return result;
    }

private:
    void record (const juce::String& e)             { const juce::ScopedLock sl (lock); events.add (e); }

    const ScriptOwnerKind ownerKind;
    std::atomic<EngineContext*> engineContext { nullptr };
    juce::CriticalSection lock;
    juce::StringArray events;
};

/** What a scriptlet printed when its declarations and its initialization block ran. */
struct PrintedRun
{
    KVScriptManager::CompileResult result;
    juce::StringArray lines;

    juce::String text() const       { return lines.joinIntoString ("|"); }
};

/** The runs below reach the engine through the context given (null: no engine). */
inline PrintedRun runInScriptlet (const juce::String& body, const juce::String& declarations = {}, EngineContext* engine = nullptr)
{
    ScriptLogCapture capture;
    TestScriptOwner owner (ScriptOwnerKind::scriptlet);
    if (engine != nullptr)
        owner.useEngineContext (*engine);
    PrintedRun run;
    run.result = owner.compileSource (declarations + "\nInitialization\n" + body + "\nEnd\n");
    // Compiler warnings go to the log too; the run's own lines are the others.
    for (auto& line : capture.getLines())
        if (! line.contains (" - Warning in "))
            run.lines.add (line);

    return run;
}

/** Runs the body (after the declarations) as a gig script's initialization on the
    script thread, then the jobs it posted; the lines it printed and logged. */
inline juce::String runInGigScript (const juce::String& body, const juce::String& declarations = {}, EngineContext* engine = nullptr)
{
    ScriptLogCapture log;
    ScriptCallbackScheduler scheduler;
    TestScriptOwner gig (ScriptOwnerKind::gigScript, "Gig");
    if (engine != nullptr)
        gig.useEngineContext (*engine);
    const auto result = gig.compileSource (declarations + "Initialization\n" + body + "\nEnd\n");
    EXPECT_EQ (result.status, CompileStatus::succeeded) << result.message;
    waitForScriptThread();
    pump (20);
    return log.getLines().joinIntoString ("|");
}

/** The lines printed by a body that must compile. */
inline juce::String printedBy (const juce::String& body, const juce::String& declarations = {}, EngineContext* engine = nullptr)
{
    auto run = runInScriptlet (body, declarations, engine);
    EXPECT_EQ (run.result.status, CompileStatus::succeeded) << run.result.message;
    return run.text();
}
} // namespace kvtest
