#pragma once

#include "script/vm/RuntimeEngine.h"
#include "script/vm/KVScriptAssembler.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "script/vm/KVSRTString.h"
#include "script/vm/FunctionGeneratorManager.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "script/vm/ScriptOwner.h"
#include "script/vm/SymbolType.h"

#include <gtest/gtest.h>
#include <functional>

namespace kvtest
{

/** A script owner of the script core alone (no script host): a rackspace named
    "Rack 1" unless told otherwise, which records how often the run time stops its
    script. Unless fullStop is set, a stop only disables the script and halts the
    engine, leaving the program image in place so that tests can inspect what the
    failed run left behind; with fullStop the owner stops as real owners do (queues
    cleared, generators stopped, engine reset through the script callback thread). */
class RecordingScriptOwner : public ScriptOwner
{
public:
    explicit RecordingScriptOwner (ScriptOwnerKind kindToUse = ScriptOwnerKind::rackspace,
                                   const juce::String& nameToUse = "Rack 1")
        : kind (kindToUse), name (nameToUse) {}

    ~RecordingScriptOwner() override
    {
        // A callback still running may stop this owner, and a stop job may still be
        // clearing it: let them end first.
        detachLifeline();
        engine.requestStop();
        engine.waitForRunToEnd();
        generators.stopTimer();
    }

    ScriptOwnerKind getScriptOwnerKind() const override     { return kind; }
    juce::String getScriptOwnerName() const override        { return name; }
    juce::String getMessagePrefix() const override          { return name + " (" + ScriptOwnerKinds::getKindWord (kind) + ") - "; }
    KVScriptRackspace* getOwningRackSpace() override        { return nullptr; }
    KVScriptletBlock* getScriptletBlock() override          { return nullptr; }
    RuntimeEngine& getRuntimeEngine() override              { return engine; }
    FunctionGeneratorManager& getFunctionGeneratorManager() override    { return generators; }

    void setTimeline (bool everyBeat, const std::map<int, int>& table) override
    {
        const juce::ScopedLock sl (timelineLock);
        timelineEveryBeat = everyBeat;
        timelineTable = table;
    }

    std::map<int, int> getTimelineTable() const     { const juce::ScopedLock sl (timelineLock); return timelineTable; }
    bool isTimelineEveryBeat() const                { const juce::ScopedLock sl (timelineLock); return timelineEveryBeat; }

    void stopScript (bool keepScriptingEnabled) override
    {
        stopCalls.add (keepScriptingEnabled);   // a locked array: stops come from any thread

        if (! keepScriptingEnabled)
            scriptingEnabled = false;

        engine.requestStop();

        if (! fullStop)
            return;

        generators.stopTimer();
        auto* scheduler = ScriptCallbackScheduler::getInstance();

        if (scheduler != nullptr)
            scheduler->clearQueues (false);

        generators.clear();

        if (scheduler != nullptr && juce::MessageManager::existsAndIsCurrentThread())
            scheduler->stopScriptSync (*this, keepScriptingEnabled);
        else
            resetVirtualMachine();
    }

    void resetVirtualMachine() override         { engine.resetEngine(); }

    bool isScriptingEnabled() const noexcept    { return scriptingEnabled; }
    void stopGeneratorTimer()                   { generators.stopTimer(); }

    juce::Array<bool, juce::CriticalSection> stopCalls;
    bool fullStop = false;

private:
    const ScriptOwnerKind kind;
    const juce::String name;
    std::atomic<bool> scriptingEnabled { true };
    RuntimeEngine engine { this };
    FunctionGeneratorManager generators { &engine };
    juce::CriticalSection timelineLock;
    std::map<int, int> timelineTable;
    bool timelineEveryBeat = false;
};

/** Collects what the run time reports while it exists. */
class RuntimeLogCapture : public ScriptRuntimeLog::Listener
{
public:
    RuntimeLogCapture()             { ScriptRuntimeLog::addListener (this); }
    ~RuntimeLogCapture() override   { ScriptRuntimeLog::removeListener (this); }

    void scriptLogLinePosted (const juce::String& text, bool showWindow) override
    {
        const juce::ScopedLock sl (lock);
        posted.add (text);
        postedShowWindow.add (showWindow);
    }

    void scriptLogLineWritten (const juce::String& text) override    { const juce::ScopedLock sl (lock); written.add (text); }
    void scriptErrorLogAppended (const juce::String& text) override  { const juce::ScopedLock sl (lock); errorLog.add (text); }
    void standardOutputWritten (const juce::String& text) override   { const juce::ScopedLock sl (lock); standardOutput.add (text); }

    void clear()
    {
        const juce::ScopedLock sl (lock);
        posted.clear(); postedShowWindow.clear(); written.clear(); errorLog.clear(); standardOutput.clear();
    }

    juce::CriticalSection lock;
    juce::StringArray posted, written, errorLog, standardOutput;
    juce::Array<bool> postedShowWindow;
};

/**
    An owner, its engine and an assembler: assemble a program, load it, run it and
    read what it left in its globals and on its stack.
*/
class ScriptHarness
{
public:
    explicit ScriptHarness (std::unique_ptr<RecordingScriptOwner> ownerToUse = std::make_unique<RecordingScriptOwner>())
        : ownerHolder (std::move (ownerToUse)), owner (*ownerHolder), engine (owner.getRuntimeEngine()) {}

    /** Finishes the program and loads it with the given globals size and the source
        line records. */
    void load (int dataSize = 64)
    {
        program.setGlobalSpaceSize (dataSize);
        program.finish();
        auto compiled = CompiledProgram::fromImage (program, program.getExternalFunctionNames());
        compiled.sourceLines = sourceLines;
        engine.loadProgram (compiled);
    }

    /** Registers a system function under a name before loading. */
    void addSystemFunction (const juce::String& name, RuntimeEngine::SystemFunction fn)
    {
        engine.getSystemFunctionMap()[name] = std::move (fn);
    }

    /** Loads (when not loaded) and runs synchronously from the address. */
    void run (int address = 0)
    {
        if (! loaded)
        {
            load();
            loaded = true;
        }

        engine.execute (address);
    }

    std::int32_t topInt() const         { return intAt (engine.getStackPointer() - 4); }
    double topDouble() const            { return doubleAt (engine.getStackPointer() - 8); }

    std::int32_t intAt (int offset) const
    {
        std::int32_t v = 0;
        EXPECT_TRUE (engine.readImage (offset, &v, 4));
        return v;
    }

    double doubleAt (int offset) const
    {
        double v = 0;
        EXPECT_TRUE (engine.readImage (offset, &v, 8));
        return v;
    }

    void* referenceAt (int offset) const
    {
        void* v = nullptr;
        EXPECT_TRUE (engine.readImage (offset, &v, 8));
        return v;
    }

    std::int32_t globalInt (int offset) const       { return intAt (engine.getGlobalBase() + offset); }
    double globalDouble (int offset) const          { return doubleAt (engine.getGlobalBase() + offset); }
    void* globalReference (int offset) const        { return referenceAt (engine.getGlobalBase() + offset); }

    /** The text of the string object that a global string variable refers to. */
    juce::String globalString (int offset) const
    {
        auto* object = dynamic_cast<KVSRTString*> (KVSRTBaseObject::fromReference (globalReference (offset)));
        return object != nullptr ? object->value : juce::String ("<no string>");
    }

    std::unique_ptr<RecordingScriptOwner> ownerHolder;
    RecordingScriptOwner& owner;
    RuntimeEngine& engine;
    KVScriptAssembler program;
    SourceLineTable sourceLines;
    RuntimeLogCapture log;
    bool loaded = false;
};

using Emitter = std::function<void (KVScriptAssembler&)>;

/** Runs code that leaves one int on the stack and returns it. */
inline std::int32_t evaluateInt (const Emitter& body)
{
    ScriptHarness h;
    body (h.program);
    h.program.emit (KVOpcode::Stop);
    h.run();
    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    return h.topInt();
}

/** Runs code that leaves one double on the stack and returns it. */
inline double evaluateDouble (const Emitter& body)
{
    ScriptHarness h;
    body (h.program);
    h.program.emit (KVOpcode::Stop);
    h.run();
    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    return h.topDouble();
}

/** Runs code that leaves a string reference on the stack and returns its text,
    which is stored into a global string variable before the run ends. */
inline juce::String evaluateString (const Emitter& body)
{
    ScriptHarness h;
    h.program.emit (KVOpcode::AllocateString, { 2, 0 });
    h.program.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    body (h.program);
    h.program.emit (KVOpcode::StoreStringValue);
    h.program.emit (KVOpcode::Stop);
    h.run();
    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    return h.globalString (0);
}

inline Emitter pushInts (std::initializer_list<std::int32_t> values)
{
    std::vector<std::int32_t> v (values);
    return [v] (KVScriptAssembler& a) { for (auto x : v) a.emit (KVOpcode::PushInt, { x }); };
}

inline Emitter pushDoubles (std::initializer_list<double> values)
{
    std::vector<double> v (values);
    return [v] (KVScriptAssembler& a) { for (auto x : v) a.emitPushDouble (x); };
}

inline Emitter pushStrings (std::initializer_list<const char*> values)
{
    std::vector<juce::String> v;
    for (auto* s : values) v.push_back (juce::String::fromUTF8 (s));
    return [v] (KVScriptAssembler& a) { for (auto& x : v) a.emitPushString (x); };
}

inline Emitter then (Emitter first, KVOpcode op, std::initializer_list<std::int32_t> operands = {})
{
    std::vector<std::int32_t> o (operands);
    return [first, op, o] (KVScriptAssembler& a) { first (a); a.emit (op, o); };
}

} // namespace kvtest
