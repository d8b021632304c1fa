#include "script/vm/RuntimeEngine.h"
#include "script/vm/ScriptRunWatchdog.h"
#include "base/StatusMessages.h"
#include "script/vm/ScriptOwner.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "script/vm/SysexMessageManager.h"
#include "script/vm/CompiledScriptDocument.h"
#include "script/vm/ScriptObjectFactory.h"
#include "script/vm/FunctionGenerator.h"
#include "script/vm/FunctionGeneratorManager.h"
#include "script/vm/KVScriptRackspace.h"
#include "script/vm/KVSRTObjectRegistry.h"
#include "script/vm/KVSDynamicArrayInstance.h"
#include "base/RuntimeFlags.h"
#include "base/AsymmetricFence.h"

#include <juce_osc/juce_osc.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <climits>
#include <condition_variable>

// The engine's frame: construction, loading, the run gate, the ways a run starts and
// how a failing run is reported. The interpreter loop and its opcode helpers are in
// RuntimeEngineInterpreter.cpp, the callback jobs in RuntimeEngineCallbackJobs.cpp.

/*
    How the interpreter reports what a run throws (prefix: the owner's message
    prefix; location: the loaded program's source location text for the IP):

    KVScriptSystemFunctionRuntimeException
        prefix + "KVScript System Function Exception: " + what + "\n" + location + "\n";
        to standard output, the error log and the script log; script stopped; the run
        ends normally.
    KVScriptRuntimeException
        prefix + "KVScript Runtime Exception: " + what + "\n" + location; error log and
        script log; script stopped; the run ends normally.
    juce::OSCFormatError
        prefix + " Invalid OSC address found.\n" + location; error log and script log;
        rethrown (the script keeps running).
    any other std::exception
        prefix + what + "\n" + location; error log and script log; script stopped;
        rethrown.
    anything else
        prefix + "Unrecognized KV Script runtime error.\n" + location; script log;
        script stopped; rethrown.

    In every case the run's temporary objects are deleted.
*/

static_assert (sizeof (juce::MidiMessage) == 24, "MIDI message values are 24 bytes");

namespace
{
    std::atomic<bool> prefixLogEntriesWithOwnerName { false };

    // The address of a variable of the calling thread's own: no call.
    thread_local const char threadToken = 0;

    const void* currentThreadToken() noexcept
    {
        return &threadToken;
    }

    // Program generations are unique in the process (never 0), so that a job made for
    // one engine never matches another that took over its run gate.
    std::atomic<juce::uint32> lastProgramGeneration { 0 };

    juce::uint32 nextProgramGeneration() noexcept
    {
        auto next = lastProgramGeneration.fetch_add (1, std::memory_order_relaxed) + 1;
        return next != 0 ? next : lastProgramGeneration.fetch_add (1, std::memory_order_relaxed) + 1;
    }
}

const char* const RuntimeEngine::nanErrorText = "Attempt to reference a variable of type 'Double' containing NAN. Please check your script for uninitialized variables.";

void RuntimeEngine::setRuntimeCheckingEnabled (bool shouldCheck) noexcept     { RuntimeFlags::kvscriptRuntimeChecking = shouldCheck; }
bool RuntimeEngine::isRuntimeCheckingEnabled() noexcept                       { return RuntimeFlags::kvscriptRuntimeChecking; }
std::atomic<int> RuntimeEngine::temporaryMemoryLimitMB { 256 };
void RuntimeEngine::setTemporaryMemoryLimitMB (int megabytes) noexcept        { temporaryMemoryLimitMB = juce::jmax (1, megabytes); }
int RuntimeEngine::getTemporaryMemoryLimitMB() noexcept                       { return temporaryMemoryLimitMB; }
void RuntimeEngine::setPrefixLogEntriesWithOwnerName (bool shouldPrefix) noexcept  { prefixLogEntriesWithOwnerName = shouldPrefix; }

//==============================================================================
/*  Runs of one engine are serialised: a run (or a load) holds the gate's busy flag for
    its whole length, and whoever else wants it waits on the gate until it is free. The
    flag is an atomic: a run that finds the engine free takes and gives it back without
    the gate's mutex (one exchange to take it, a release store to give it back), so a
    callback that nobody contends with costs no lock and one barrier. Only a run that
    finds the engine busy, a load, a reset and a stop request take the mutex; a waiter
    counts itself in `waiters` under it and passes the heavy half of an AsymmetricFence
    before it looks at the flag again, and whoever frees the flag looks at `waiters`
    after the light half and notifies under the mutex when anyone waits, so no wake-up
    is lost (a reset's flag the same way). A load holds both the mutex and the flag, so that the
    readers of the program's tables (under the mutex) never see a load half-way.
    A reset asked for during a run is done by whoever frees the flag next. The gate is
    shared, so that callback jobs can outlive the engine safely: the engine and the
    general jobs hold it shared, and when the last of them lets it go it goes back to a
    pool for the next engine instead of being freed. So a gate's memory lasts as long as
    the process, and a MIDI event's job holds its gate by a plain pointer (no count to
    change per event); a job that outlives its engine finds the gate empty or another
    engine there, whose program generation differs from the job's. */
struct RuntimeEngine::RunGate
{
    std::mutex lock;
    std::condition_variable changed;
    RuntimeEngine* engine = nullptr;    // written only while holding both the mutex and the flag
    std::atomic<bool> busy { false };
    std::atomic<bool> resetPending { false };
    std::atomic<int> waiters { 0 };     // threads inside a wait on `changed`

    // A gate for a new engine: one from the pool when there is one.
    static std::shared_ptr<RunGate> take()
    {
        auto& pool = getPool();
        RunGate* gate = nullptr;

        {
            const std::lock_guard<std::mutex> l (pool.lock);

            if (! pool.gates.empty())
            {
                gate = pool.gates.back();
                pool.gates.pop_back();
            }
        }

        if (gate == nullptr)
            gate = new RunGate();

        // Before any run can release it without a barrier.
        AsymmetricFence::prepare();

        return std::shared_ptr<RunGate> (gate, [] (RunGate* unused) { getPool().giveBack (unused); });
    }

private:
    // The gates that no engine or job holds. Never destroyed: a job may still look at a
    // gate after the process began to end.
    struct Pool
    {
        std::mutex lock;
        std::vector<RunGate*> gates;

        void giveBack (RunGate* gate)
        {
            const std::lock_guard<std::mutex> l (lock);
            gates.push_back (gate);
        }
    };

    static Pool& getPool()
    {
        static Pool* const pool = new Pool();
        return *pool;
    }

public:

    bool tryClaim() noexcept
    {
        bool expected = false;
        return busy.compare_exchange_strong (expected, true, std::memory_order_acquire, std::memory_order_relaxed);
    }

    // The caller holds the mutex. A waiter counts itself before it looks again, with the
    // heavy half of the fence between (a release stores the flag, then loads the count,
    // with the light half): either the release sees the count and wakes it under the
    // mutex, or the look after the fence sees the flag free.
    template <typename Predicate>
    void waitUntil (std::unique_lock<std::mutex>& l, Predicate&& predicate)
    {
        if (predicate())
            return;

        ++waiters;
        AsymmetricFence::heavy();
        changed.wait (l, predicate);
        --waiters;
    }

    // Frees the flag; the caller holds the mutex.
    void releaseLocked()
    {
        if (resetPending.load() && engine != nullptr)
            engine->clearUnlocked();

        busy.store (false);

        if (waiters.load() > 0)
            changed.notify_all();
    }

    // Frees the flag without the mutex unless somebody waits or a reset is due. Only
    // the gate is touched once the flag is free: the engine may be gone at once.
    // Inline: the usual case is a release store and three plain loads, no barrier (the
    // waiters and the reset pay for it, see waitUntil and resetEngine).
    forcedinline void release()
    {
        if (resetPending.load (std::memory_order_relaxed))
        {
            releaseWithReset();
            return;
        }

        busy.store (false, std::memory_order_release);
        AsymmetricFence::light();

        if (waiters.load (std::memory_order_relaxed) > 0 || resetPending.load (std::memory_order_relaxed))
            wakeAfterRelease();
    }

    void releaseWithReset()
    {
        std::lock_guard<std::mutex> l (lock);
        releaseLocked();
    }

    void wakeAfterRelease()
    {
        std::lock_guard<std::mutex> l (lock);

        // A reset asked for just now, while this run still held the flag.
        if (resetPending.load() && tryClaim())
            releaseLocked();
        else
            changed.notify_all();
    }
};

/*  Holds an engine's run from construction to destruction, or fails to start one
    (operator bool false) when the engine is stopped, empty, or already running on
    this thread. While it waits for another thread's run to end it gives up as soon
    as the engine is stopped, so that a waiting callback can never hold up a stop. */
class RuntimeEngine::ScopedRun
{
public:
    explicit ScopedRun (RuntimeEngine& e) : ScopedRun (*e.gate, e.generation.load()) {}

    /** A run for a job: only while the engine exists and still holds the program the
        job was made for (a gate's memory is never freed, see RunGate). */
    ScopedRun (RunGate& g, juce::uint32 expectedGeneration) : gate (&g)
    {
        const auto* thisThread = currentThreadToken();

        // Free (the usual case): taken without the mutex. A run on this thread would
        // hold the flag, so this is never a re-entry.
        if (gate->tryClaim())
            start (expectedGeneration, thisThread);
        else
            waitForTurn (expectedGeneration, thisThread);
    }

    forcedinline ~ScopedRun()
    {
        if (engine == nullptr)
            return;

        // Ordered by the release of the flag after it (the readers of runningThread look
        // without the flag and take no decision that a late store could make wrong).
        engine->runningThread.store (nullptr, std::memory_order_release);
        gate->release();
    }

    explicit operator bool() const noexcept     { return engine != nullptr; }
    RuntimeEngine& getEngine() const noexcept   { return *engine; }

private:
    // Busy: wait under the mutex for the engine to be free, or stopped.
    void waitForTurn (juce::uint32 expectedGeneration, const void* thisThread)
    {
        std::unique_lock<std::mutex> l (gate->lock);

        // Gone, holding another program (this gate may serve another engine by now:
        // such a job never waits for its runs), or the interpreter would re-enter itself.
        // The generation changes only under the mutex.
        if (gate->engine == nullptr || gate->engine->generation.load() != expectedGeneration
             || gate->engine->runningThread.load() == thisThread)
            return;

        bool claimed = false;

        gate->waitUntil (l, [this, &claimed, expectedGeneration]
        {
            if (gate->engine == nullptr || gate->engine->halted.load() || gate->engine->generation.load() != expectedGeneration)
                return true;

            claimed = gate->tryClaim();
            return claimed;
        });

        if (! claimed)
            return;

        auto* e = gate->engine;

        if (! mayRun (e, expectedGeneration))
        {
            gate->releaseLocked();
            return;
        }

        e->runningThread.store (thisThread, std::memory_order_release);
        engine = e;
    }

    // With the flag held: the engine is there, not stopped, holds a program, and is the
    // one the job was made for.
    static bool mayRun (const RuntimeEngine* e, juce::uint32 expectedGeneration) noexcept
    {
        return e != nullptr && ! e->halted.load() && e->image != nullptr && e->generation.load() == expectedGeneration;
    }

    // The flag is held: the engine cannot go or load meanwhile.
    void start (juce::uint32 expectedGeneration, const void* thisThread)
    {
        auto* e = gate->engine;

        if (! mayRun (e, expectedGeneration))
        {
            gate->release();
            return;
        }

        e->runningThread.store (thisThread, std::memory_order_release);
        engine = e;
    }

    RunGate* const gate;
    RuntimeEngine* engine = nullptr;
};

/*  Holds the engine for a load or for its destruction: waits until no run is in
    progress, whether the engine is stopped or not, and holds the mutex and the flag. */
class RuntimeEngine::ScopedExclusiveAccess
{
public:
    explicit ScopedExclusiveAccess (RuntimeEngine& e) : gate (*e.gate), l (gate.lock)
    {
        gate.waitUntil (l, [this] { return gate.tryClaim(); });
    }

    ~ScopedExclusiveAccess()
    {
        gate.releaseLocked();
    }

private:
    RunGate& gate;
    std::unique_lock<std::mutex> l;
};

//==============================================================================
RuntimeEngine::RuntimeEngine (ScriptOwner* ownerToUse)
    : owner (ownerToUse), gate (RunGate::take())
{
    // A gate from the pool may be held for a moment by a job of the engine it served
    // (which then finds this engine's generation and does nothing).
    {
        std::unique_lock<std::mutex> l (gate->lock);
        gate->waitUntil (l, [this] { return gate->tryClaim(); });
        gate->resetPending = false;
        gate->engine = this;
        gate->releaseLocked();
    }

    spareTexts.reserve (maxSpareTexts);
}

RuntimeEngine::~RuntimeEngine()
{
    requestStop();

    {
        ScopedExclusiveAccess access (*this);
        gate->engine = nullptr;
        clearUnlocked();
    }

    externalFunctions.clear();
    deleteObjects (ownedObjects);
    deleteObjects (temporaryObjects);

    for (auto* string : spareStrings)
        delete string;

    spareStrings.clear();

    for (auto* array : spareStringArrays)
        delete array;

    spareStringArrays.clear();
    systemFunctionMap.clear();
    stringRegister1 = {};
}

//==============================================================================
// Loading.

void RuntimeEngine::loadProgram (const CompiledProgram& program)
{
    juce::String missingFunction;

    {
        ScopedExclusiveAccess access (*this);

        clearUnlocked();
        installProgram (program.code.getData(), program.getCodeSize(), program.dataSize);
        ScriptObjectFactory::fill (objectCreators, owner);

        for (auto& callback : program.callbacks)
            callbackTable.set (callback.name, { callback.address, callback.extraData });

        for (auto& text : program.stringConstants)
        {
            addStringConstant (text);
            stringConstantBytes.push_back ((std::uint32_t) (text.getCharPointer().sizeInBytes() - 1));
        }

        if (bindExternalFunctions (program, missingFunction))
        {
            for (auto& key : program.keystrokeDescriptions)
                if (callbackTable.contains ("$keystroke_" + key.name) && key.description.isNotEmpty())
                    keystrokeDescriptions.set (key.name, key.description);

            sourceLines = program.sourceLines;
            halted = false;
        }
        else
        {
            clearUnlocked();
        }
    }

    if (missingFunction.isNotEmpty())
        failMissingExternalFunction (missingFunction);
}

bool RuntimeEngine::loadCompiledScript (const juce::String& xmlText)
{
    CompiledProgram program;

    // A damaged document leaves the engine as it was.
    if (! CompiledScriptDocument::read (xmlText, program))
        return false;

    loadProgram (program);
    return true;
}

bool RuntimeEngine::bindExternalFunctions (const CompiledProgram& program, juce::String& missingName)
{
    externalFunctions.clear();
    externalReaders.clear();
    externalFunctions.resize ((size_t) juce::jmax (0, program.numExternalFunctions));

    for (auto& function : program.externalFunctions)
    {
        auto found = systemFunctionMap.find (function.name);

        if (found == systemFunctionMap.end())
        {
            missingName = function.name;
            return false;
        }

        // An index outside the table is never called by the code generator's code;
        // such an entry binds nothing.
        if (function.index >= 0 && function.index < (int) externalFunctions.size())
            externalFunctions[(size_t) function.index] = found->second;
    }

    externalReaders.resize (externalFunctions.size());

    for (size_t i = 0; i < externalFunctions.size(); ++i)
        externalReaders[i] = messageReaderOf (externalFunctions[i]);

    fuseMessageReaders();
    inlineArraySizes();
    return true;
}

juce::String RuntimeEngine::getKeystrokeDescription (const juce::String& name) const
{
    std::lock_guard<std::mutex> l (gate->lock);
    return keystrokeDescriptions[name];
}

juce::StringArray RuntimeEngine::getKeystrokeNames() const
{
    std::lock_guard<std::mutex> l (gate->lock);
    juce::StringArray names;

    for (juce::HashMap<juce::String, juce::String>::Iterator i (keystrokeDescriptions); i.next();)
        names.add (i.getKey());

    return names;
}

//==============================================================================
// The object factory (its table is filled by every load).

KVSRTBaseObject* RuntimeEngine::createObject (const juce::String& typeName)
{
    if (! objectCreators.contains (typeName))
        throw std::bad_function_call();

    return objectCreators[typeName]();
}

juce::StringArray RuntimeEngine::getObjectTypeNames() const
{
    juce::StringArray names;

    for (juce::HashMap<juce::String, std::function<KVSRTBaseObject*()>>::Iterator i (objectCreators); i.next();)
        names.add (i.getKey());

    names.sort (false);
    return names;
}

void RuntimeEngine::failMissingExternalFunction (const juce::String& name)
{
    // Called without the engine's locks: stopping the owner's script may wait for
    // the callback thread, which may need them.
    stopOwnerScript();
    throw KVScriptRuntimeException ("External function '" + name + "' does not exist");
}

void RuntimeEngine::installProgram (const void* code, int numCodeBytes, int dataSize)
{
    numCodeBytes = juce::jmax (0, numCodeBytes);
    dataSize = juce::jmax (0, dataSize);

    const auto total = (std::int64_t) numCodeBytes + dataSize + stackSize;

    if (total > INT_MAX / 2)
        throw std::length_error ("Script image too large");

    image.allocate ((size_t) total, false);
    std::memset (image.get(), 0xFF, (size_t) total);
    imageSize = (int) total;

    if (code != nullptr && numCodeBytes > 0)
        std::memcpy (image.get(), code, (size_t) numCodeBytes);

    generation = nextProgramGeneration();
    codeSize = numCodeBytes;
    globalSpaceSize = dataSize;
    globalBase = numCodeBytes;
    stackBase = numCodeBytes + dataSize;
    sp = stackBase;
    fp = 0;
    codePosition = 0;
    clearFrameChecks();
    predecode();
}

void RuntimeEngine::clearFrameChecks() noexcept
{
    for (auto& check : sumOfProductsChecks)  check = {};
    for (auto& check : copyPairChecks)       check = {};
}

void RuntimeEngine::resetEngine()
{
    requestStop();

    std::lock_guard<std::mutex> l (gate->lock);

    // A run in progress does it when it frees the gate (it sees the flag set before it
    // frees, or this sees the gate free after: the heavy half of the fence pairs with
    // the light one in the release).
    gate->resetPending = true;
    AsymmetricFence::heavy();

    if (gate->tryClaim())
        gate->releaseLocked();
}

void RuntimeEngine::clearUnlocked()
{
    generation = nextProgramGeneration();
    gate->resetPending = false;
    halted = true;
    VirtualMachine::reset();
    stringConstantBytes.clear();
    externalFunctions.clear();
    externalReaders.clear();
    decoded.clear();
    clearFrameChecks();
    keystrokeDescriptions.clear();
    deleteObjects (temporaryObjects);
    sourceLines.clear();
    codeSize = globalBase = stackBase = 0;
    globalSpaceSize = 0;
    sp = fp = 0;
}

bool RuntimeEngine::isRunnable() const
{
    std::lock_guard<std::mutex> l (gate->lock);
    return ! halted.load() && image != nullptr;
}

bool RuntimeEngine::findCallbackFunction (const juce::String& name, int& address, int& extraData) const
{
    std::lock_guard<std::mutex> l (gate->lock);
    return VirtualMachine::findCallbackFunction (name, address, extraData);
}

juce::StringArray RuntimeEngine::getCallbackNamesStartingWith (const juce::String& prefix) const
{
    std::lock_guard<std::mutex> l (gate->lock);
    return VirtualMachine::getCallbackNamesStartingWith (prefix);
}

std::map<juce::String, VirtualMachine::CallbackEntry> RuntimeEngine::getCallbackTable() const
{
    std::lock_guard<std::mutex> l (gate->lock);
    std::map<juce::String, CallbackEntry> copy;

    for (juce::HashMap<juce::String, CallbackEntry>::Iterator i (callbackTable); i.next();)
        copy[i.getKey()] = i.getValue();

    return copy;
}

int RuntimeEngine::getNumStringConstants() const
{
    std::lock_guard<std::mutex> l (gate->lock);
    return VirtualMachine::getNumStringConstants();
}

juce::String RuntimeEngine::getStringConstant (int index) const
{
    std::lock_guard<std::mutex> l (gate->lock);
    return VirtualMachine::getStringConstant (index);
}

juce::String RuntimeEngine::getSourceLocationText (int codeAddress) const
{
    std::lock_guard<std::mutex> l (gate->lock);
    return sourceLines.getLocationText (codeAddress);
}

bool RuntimeEngine::hasProgram() const
{
    std::lock_guard<std::mutex> l (gate->lock);
    return image != nullptr;
}

void RuntimeEngine::requestStop() noexcept
{
    halted = true;

    // Wake whoever waits for the engine, so that they can give up.
    std::lock_guard<std::mutex> l (gate->lock);
    gate->changed.notify_all();
}

bool RuntimeEngine::isRunningOnAnotherThread() const noexcept
{
    const auto* running = runningThread.load();
    return running != nullptr && running != currentThreadToken();
}

bool RuntimeEngine::haltRunInProgress()
{
    if (! isRunningOnAnotherThread())
        return false;

    requestStop();
    waitForRunToEnd();

    // It may have been stuck in an endless loop: say whose code it was.
    ScriptRuntimeLog::postScriptLogLine ((owner != nullptr ? owner->getMessagePrefix() : juce::String())
                                           + "Script stopped while a callback was running", false);
    return true;
}

void RuntimeEngine::waitForRunToEnd()
{
    if (runningThread.load() == currentThreadToken())
        return;

    ScopedExclusiveAccess access (*this);
}

//==============================================================================
void RuntimeEngine::interpret (int address)
{
    ScopedRun run (*this);

    if (run)
        runFrom (address);
}

// Inline where a run starts (the callback jobs above all): the reports of a failing run
// are out of its way, in reportFailedRun.
forcedinline void RuntimeEngine::runFrom (int address)
{
    codePosition = address;

    // On a thread with a watchdog (the script callback thread, a compile's start-up
    // runs) a run past the limit is stopped through the halt flag.
    const auto watch = ScriptRunWatchdog::beginWatch (*this);

    try
    {
        runLoop();
    }
    catch (...)
    {
        // The watch ends once the failure is reported, whatever the report does.
        struct EndOfWatch
        {
            const ScriptRunWatchdog::RunWatch& watch;
            RuntimeEngine& engine;
            ~EndOfWatch()   { ScriptRunWatchdog::endWatch (watch, engine); }
        };

        const EndOfWatch ending { watch, *this };

        if (reportFailedRun())
            return;

        throw;
    }

    if (ScriptRunWatchdog::endWatch (watch, *this))
        reportStoppedByWatchdog (address);

    if (! temporaryObjects.isEmpty() || temporaryBytes != 0)
        deleteObjects (temporaryObjects);
}

bool RuntimeEngine::reportFailedRun()
{
    try
    {
        throw;
    }
    catch (const KVScriptSystemFunctionRuntimeException& e)
    {
        const auto message = (owner != nullptr ? owner->getMessagePrefix() : juce::String())
                               + "KVScript System Function Exception: " + juce::String::fromUTF8 (e.what())
                               + "\n" + getSourceLocation() + "\n";
        reportAndStop (message, true, true, true);
        return true;
    }
    catch (const KVScriptRuntimeException& e)
    {
        const auto message = (owner != nullptr ? owner->getMessagePrefix() : juce::String())
                               + "KVScript Runtime Exception: " + juce::String::fromUTF8 (e.what())
                               + "\n" + getSourceLocation();
        reportAndStop (message, false, true, true);
        return true;
    }
    catch (const juce::OSCFormatError&)
    {
        const auto message = (owner != nullptr ? owner->getMessagePrefix() : juce::String())
                               + " Invalid OSC address found.\n" + getSourceLocation();
        reportAndStop (message, false, true, false);
    }
    catch (const std::exception& e)
    {
        const auto message = (owner != nullptr ? owner->getMessagePrefix() : juce::String())
                               + juce::String::fromUTF8 (e.what()) + "\n" + getSourceLocation();
        reportAndStop (message, false, true, true);
    }
    catch (...)
    {
        const auto message = (owner != nullptr ? owner->getMessagePrefix() : juce::String())
                               + "Unrecognized KV Script runtime error.\n" + getSourceLocation();
        reportAndStop (message, false, false, true);
    }

    return false;
}

void RuntimeEngine::reportStoppedByWatchdog (int address)
{
    // The callback's name as the program's table has it ("$activate" ...); the table
    // cannot change while this run holds the engine.
    juce::String name ("a callback");

    for (juce::HashMap<juce::String, CallbackEntry>::Iterator i (callbackTable); i.next();)
        if (i.getValue().address == address)
            name = i.getKey();

    const auto message = (owner != nullptr ? owner->getMessagePrefix() : juce::String())
                           + ScriptRunWatchdog::describeStop (name);

    // The engine refuses further runs until the script is compiled again; the other
    // scripts' callbacks go on.
    ScriptRuntimeLog::postScriptLogLine (message, true);
    ScriptRuntimeLog::appendScriptErrorLog (message);
    juce::Logger::writeToLog (message);
    showStatusError (message);
}

void RuntimeEngine::execute (int address)
{
    try
    {
        ScopedRun run (*this);

        if (! run)
            return;

        sp = stackBase;
        runFrom (address);
    }
    catch (...)
    {
        ScriptRuntimeLog::postScriptLogLine ("Uh oh - KV Script runtime error", true);
        deleteObjects (temporaryObjects);
    }
}

void RuntimeEngine::reportAndStop (const juce::String& message, bool toStandardOutput, bool toErrorLog, bool stopScript)
{
    if (toStandardOutput)
        ScriptRuntimeLog::writeToStandardOutput (message + "\n");

    if (toErrorLog)
        ScriptRuntimeLog::appendScriptErrorLog (message);

    ScriptRuntimeLog::postScriptLogLine (message, true);
    deleteObjects (temporaryObjects);

    if (stopScript)
        stopOwnerScript();
}

juce::String RuntimeEngine::getSourceLocation() const
{
    // Called by the run itself, which a load waits for: no lock needed.
    return sourceLines.getLocationText (codePosition);
}

void RuntimeEngine::stopOwnerScript()
{
    halted = true;

    if (owner != nullptr)
        owner->stopScript (false);
}

void RuntimeEngine::raiseRuntimeError (const juce::String& message)
{
    stopOwnerScript();
    throw KVScriptRuntimeException (message);
}

void RuntimeEngine::raiseBadInstructionPointer()
{
    raiseRuntimeError ("Instruction pointer outside the code: " + juce::String (codePosition));
}

void RuntimeEngine::raiseStackOverflow()    { raiseRuntimeError ("Stack overflow"); }
void RuntimeEngine::raiseStackUnderflow()   { raiseRuntimeError ("Stack underflow"); }

void RuntimeEngine::raiseBadAddress (std::int64_t address)
{
    raiseRuntimeError ("Memory access outside the script's variables: address " + juce::String (address));
}

juce::String RuntimeEngine::getLogPrefix() const
{
    if (owner != nullptr && prefixLogEntriesWithOwnerName)
        return owner->getScriptOwnerName() + ": ";

    return {};
}

void RuntimeEngine::deleteObjects (juce::Array<KVSRTBaseObject*>& list) noexcept
{
    if (&list == &temporaryObjects)
    {
        temporaryBytes = 0;
    }

    forgetKnownTexts();

    // Deleting an object may not add to the list, but take the objects out first so
    // that the list is consistent whatever a destructor does.
    for (int i = 0; i < list.size(); ++i)
    {
        auto* object = list.getUnchecked (i);
        list.setUnchecked (i, nullptr);
        runObjects.remove (object);
        delete object;
    }

    list.clearQuick();
}

//==============================================================================
// The run of a callback job (the jobs themselves are made in RuntimeEngineCallbackJobs.cpp).

void RuntimeEngine::runCallbackJob (const std::shared_ptr<RunGate>& gate, juce::uint32 expectedGeneration, int address,
                                    const std::vector<CallbackArgument>& arguments)
{
    ScopedRun run (*gate, expectedGeneration);

    if (! run)
        return;

    auto& e = run.getEngine();
    std::unique_ptr<SysexMessageManager> sysex;

    try
    {
        e.sp = e.stackBase;

        for (auto& a : arguments)
        {
            switch (a.type)
            {
                case CallbackArgument::Type::integer:       e.pushInt (a.intValue); break;
                case CallbackArgument::Type::real:          e.pushDouble (a.doubleValue); break;
                case CallbackArgument::Type::text:          e.pushString (a.textValue); break;
                case CallbackArgument::Type::object:        e.pushReference (a.objectValue); break;
                case CallbackArgument::Type::midiMessage:   e.pushMidiMessage (a.message); break;
                case CallbackArgument::Type::sysex:
                    sysex = std::make_unique<SysexMessageManager> (a.message);
                    e.pushReference (sysex.get());
                    break;
            }
        }

        if (! arguments.empty())
            e.pushInt (-1);
    }
    catch (...)
    {
        e.deleteObjects (e.temporaryObjects);
        throw;
    }

    e.runFrom (address);
}

void RuntimeEngine::runMidiEventJob (const MidiEventJob& job)
{
    ScopedRun run (*job.gate, job.generation);

    if (! run)
        return;

    auto& e = run.getEngine();

    try
    {
        e.sp = e.stackBase;

        if (job.longMessage != nullptr)
        {
            e.pushMidiMessage (*job.longMessage);
            e.pushInt (-1);
        }
        else
        {
            // A short message's value is the record's own, pushed as it stands (the bytes
            // past the message's are zero), and the return marker -1 after it.
            auto* const stack = e.image.get();
            const int valueAt = e.sp, end = e.imageSize;

            if (valueAt > end - (int) sizeof (MidiValue))
                e.raiseStackOverflow();

            // Word by word, as the record was written (see makeMidiEventJob).
            std::uint64_t bytes, sizeAndZero;
            const double time = job.value.timeStamp;
            std::memcpy (&bytes, job.value.data, sizeof (bytes));
            std::memcpy (&sizeAndZero, reinterpret_cast<const unsigned char*> (&job.value) + offsetof (MidiValue, size), sizeof (sizeAndZero));
            std::memcpy (stack + valueAt, &bytes, sizeof (bytes));
            std::memcpy (stack + valueAt + offsetof (MidiValue, timeStamp), &time, sizeof (time));
            std::memcpy (stack + valueAt + offsetof (MidiValue, size), &sizeAndZero, sizeof (sizeAndZero));
            e.sp = valueAt + (int) sizeof (MidiValue);

            if (e.sp > end - 4)
                e.raiseStackOverflow();

            const std::int32_t returnMarker = -1;
            std::memcpy (stack + e.sp, &returnMarker, 4);
            e.sp = valueAt + (int) sizeof (MidiValue) + 4;
        }
    }
    catch (...)
    {
        e.deleteObjects (e.temporaryObjects);
        throw;
    }

    e.runFrom (job.address);
}

void RuntimeEngine::startGeneratorTimer()
{
    if (owner != nullptr)
        owner->getFunctionGeneratorManager().startTimer();
}

//==============================================================================
VantorWidget* RuntimeEngine::checkWidget (const void* reference)
{
    if (! KVSRTObjectRegistry::contains (reference, KVSRTObjectRegistry::Kind::widget))
        raiseRuntimeError (reference == nullptr ? "Reference to a widget that does not exist"
                                                : "Reference to a widget that no longer exists");

    return static_cast<VantorWidget*> (const_cast<void*> (reference));
}

juce::AudioProcessorGraph::Node* RuntimeEngine::checkBlock (const void* reference)
{
    auto* rackspace = owner != nullptr ? owner->getOwningRackSpace() : nullptr;

    if (reference == nullptr || rackspace == nullptr || ! rackspace->containsNode (reference))
        raiseRuntimeError (reference == nullptr ? "Reference to a block that does not exist"
                                                : "Reference to a block that no longer exists");

    return static_cast<juce::AudioProcessorGraph::Node*> (const_cast<void*> (reference));
}

FunctionGenerator* RuntimeEngine::checkGenerator (const void* reference)
{
    if (! KVSRTObjectRegistry::contains (reference, KVSRTObjectRegistry::Kind::functionGenerator))
        raiseRuntimeError (reference == nullptr ? "Reference to a generator that does not exist"
                                                : "Reference to a generator that no longer exists");

    return static_cast<FunctionGenerator*> (const_cast<void*> (reference));
}

bool RuntimeEngine::readImage (int offset, void* dest, int numBytes) const noexcept
{
    if (offset < 0 || numBytes < 0 || offset > imageSize - numBytes)
        return false;

    std::memcpy (dest, image.get() + offset, (size_t) numBytes);
    return true;
}

void RuntimeEngine::dump()
{
    ScriptRuntimeLog::writeToStandardOutput (getDumpText() + "SP: " + juce::String (sp) + "\n"
                                             + "FP: " + juce::String (fp) + "\n");
}

