#include "script/host/KVScriptManager.h"
#include "app/RuntimeFlags.h"
#include "script/vm/FunctionGeneratorManager.h"
#include "script/vm/RuntimeEngine.h"
#include "script/vm/ScriptCallbackScheduler.h"

#include <juce_events/juce_events.h>


namespace
{
    struct CallbackJournal
    {
        juce::CriticalSection lock;
        juce::StringArray queued, held, immediate;
        bool holding = false, stopped = false;
    };

    CallbackJournal& journal()
    {
        static CallbackJournal j;
        return j;
    }
}


KVScriptManager::KVScriptManager (const juce::String& name, const juce::String& kind)
    : displayName (name), kindWord (kind), lifeline (std::make_shared<Lifeline>())
{
    lifeline->owner = this;
    engine = std::make_unique<RuntimeEngine> (this);
    generators = std::make_unique<FunctionGeneratorManager> (this);
}

KVScriptManager::~KVScriptManager()
{
    {
        std::lock_guard<std::recursive_mutex> l (lifeline->lock);
        lifeline->owner = nullptr;
    }

    // A callback still running on the script thread may report an error and stop this
    // owner: let it end while the engine and the generators still exist.
    generators->stopTimer();
    engine->requestStop();
    engine->waitForRunToEnd();

    generators.reset();
    engine.reset();
}

juce::String KVScriptManager::getMessagePrefix() const
{
    return displayName + " (" + kindWord + ") - ";
}

void KVScriptManager::setKeepLineInfoAtRuntime (bool shouldKeep) noexcept   { RuntimeFlags::kvscriptKeepLineInfoAtRuntime = shouldKeep; }
bool KVScriptManager::getKeepLineInfoAtRuntime() noexcept                   { return RuntimeFlags::kvscriptKeepLineInfoAtRuntime; }

void KVScriptManager::addSourceLineInfo (int codeAddress, const juce::String& sourceName, int line)
{
    if (! RuntimeFlags::kvscriptKeepLineInfoAtRuntime)
        return;

    const juce::ScopedLock sl (sourceLinesLock);
    sourceLines.add ({ codeAddress, line, sourceName });
}

void KVScriptManager::clearSourceLineInfo()
{
    const juce::ScopedLock sl (sourceLinesLock);
    sourceLines.clear();
}

juce::String KVScriptManager::getSourceLocationText (int codeAddress) const
{
    const juce::ScopedLock sl (sourceLinesLock);
    const SourceLine* best = nullptr;

    // The run time passes its instruction pointer, which has already moved past the
    // opcode of the failing instruction: the statement that holds that instruction is
    // the last one that starts before the address.
    for (auto& record : sourceLines)
        if (record.codeAddress < codeAddress && (best == nullptr || record.codeAddress >= best->codeAddress))
            best = &record;

    if (best == nullptr && ! sourceLines.isEmpty())
        best = &sourceLines.getReference (0);

    if (best == nullptr)
        return "No source information available - check KVScript options";

    return "Error near line " + juce::String (best->line) + " in file: " + best->sourceName;
}

void KVScriptManager::stopScript (bool keepScriptingEnabled)
{
    if (! keepScriptingEnabled)
        scriptingEnabled = false;

    engine->requestStop();
    stopGeneratorTimer();

    auto* scheduler = ScriptCallbackScheduler::getInstance();

    if (scheduler != nullptr)
        scheduler->clearQueues (false);

    releaseEventSources();

    // On the message thread the scheduler resets the engine with its stop job (which
    // may run late when another script's callback keeps the thread busy). Elsewhere (an
    // error inside a callback) the engine is reset here: at once, or, when a run is in
    // progress, by that run as it ends.
    if (scheduler != nullptr && juce::MessageManager::existsAndIsCurrentThread())
        scheduler->stopScriptSync (*this, keepScriptingEnabled);
    else
        resetVirtualMachine();
}

void KVScriptManager::resetVirtualMachine()
{
    engine->resetEngine();
}

//==============================================================================
bool KVScriptManager::setSource (const juce::String& text)
{
    scriptSource = text;
    return hasScript();
}

KVScriptManager::CompileResult& KVScriptManager::compile (CompileResult& result, bool)
{
    result = {};

    if (! compileEnabled || ! hasScript())
        return result;

    result.message = "Scripts cannot be compiled by this owner yet.";
    return result;
}

void KVScriptManager::clearScript()
{
    scriptSource = {};
    resetVirtualMachine();
}

//==============================================================================
void KVScriptManager::unregisterOSCHandlers()     {}

void KVScriptManager::queueCallback (int address, const juce::String& description)
{
    if (address < 0)
        return;

    auto& j = journal();
    const juce::ScopedLock sl (j.lock);

    if (j.stopped)
        return;

    (j.holding ? j.held : j.queued).add (getScriptOwnerName() + ": " + description);

    if (scriptingEnabled && engine->isRunnable())
        engine->executeAsync (address);
}

void KVScriptManager::runCallbackNow (int address, const juce::String& description)
{
    if (address < 0)
        return;

    {
        auto& j = journal();
        const juce::ScopedLock sl (j.lock);
        j.immediate.add (getScriptOwnerName() + ": " + description);
    }

    if (scriptingEnabled && engine->isRunnable())
        engine->execute (address);
}

namespace
{
    /** Queues the callback at the stored address, parking the address meanwhile. */
    template <typename Describe>
    void fireSystemCallback (KVScriptManager& owner, int& storedAddress, Describe&& describe)
    {
        const int address = storedAddress;

        if (address < 0)
            return;

        storedAddress = -1;
        owner.queueCallback (address, describe());
        storedAddress = address;
    }
}

void KVScriptManager::fireBeatChanged (int bar, int beat)
{
    fireSystemCallback (*this, beatChangedCallback, [&] { return "$beatchanged " + juce::String (bar) + " " + juce::String (beat); });
}

void KVScriptManager::fireBeatChangedSynced (int bar, int beat)
{
    fireSystemCallback (*this, beatChangedSyncedCallback, [&] { return "$beatchangedsynced " + juce::String (bar) + " " + juce::String (beat); });
}

void KVScriptManager::fireTimelineEvent (int bar, int beat)
{
    fireSystemCallback (*this, timelineCallback, [&] { return "$timeline " + juce::String (bar) + " " + juce::String (beat); });
}

void KVScriptManager::firePlayheadEvent (double value)
{
    fireSystemCallback (*this, playheadCallback, [&] { return "$sysEvent_Playhead " + juce::String (value); });
}

void KVScriptManager::fireGlobalTransposeEvent (int value)
{
    fireSystemCallback (*this, globalTransposeCallback, [&] { return "$sysEvent_GlobalTranspose " + juce::String (value); });
}

void KVScriptManager::holdCallbacks()
{
    auto& j = journal();
    const juce::ScopedLock sl (j.lock);
    j.holding = true;

    if (auto* scheduler = ScriptCallbackScheduler::getInstance())
        scheduler->setHolding (true);
}

void KVScriptManager::endCallbackHold()
{
    auto& j = journal();
    const juce::ScopedLock sl (j.lock);
    j.holding = false;

    if (auto* scheduler = ScriptCallbackScheduler::getInstance())
        scheduler->setHolding (false);
}

void KVScriptManager::releaseHeldCallbacks()
{
    auto& j = journal();
    const juce::ScopedLock sl (j.lock);
    j.queued.addArray (j.held);
    j.held.clear();

    if (auto* scheduler = ScriptCallbackScheduler::getInstance())
        scheduler->releaseHeldJobs();
}

void KVScriptManager::clearCallbackQueues (bool markStopped)
{
    auto& j = journal();
    const juce::ScopedLock sl (j.lock);

    // The journal keeps what was queued before; only waiting callbacks are dropped.
    if (markStopped)
        j.stopped = true;

    j.held.clear();
    j.holding = false;

    if (auto* scheduler = ScriptCallbackScheduler::getInstance())
        scheduler->clearQueues (false);
}

void KVScriptManager::markStopped()
{
    auto& j = journal();
    const juce::ScopedLock sl (j.lock);
    j.stopped = true;
}

void KVScriptManager::clearStoppedMark()
{
    auto& j = journal();
    const juce::ScopedLock sl (j.lock);
    j.stopped = false;
}

juce::StringArray KVScriptManager::getCallbackJournal()
{
    auto& j = journal();
    const juce::ScopedLock sl (j.lock);
    return j.queued;
}

juce::StringArray KVScriptManager::getImmediateCallbackJournal()
{
    auto& j = journal();
    const juce::ScopedLock sl (j.lock);
    return j.immediate;
}

void KVScriptManager::clearCallbackJournal()
{
    auto& j = journal();
    const juce::ScopedLock sl (j.lock);
    j.queued.clear();
    j.held.clear();
    j.immediate.clear();
    j.holding = false;
    j.stopped = false;
}

void KVScriptManager::stopGeneratorTimer()
{
    generators->stopTimer();
}

void KVScriptManager::releaseEventSources()
{
    generators->clear();
}

void KVScriptManager::setTimeline (bool everyBeat, const std::map<int, int>& table)
{
    const juce::ScopedLock sl (timelineLock);
    timelineEveryBeat = everyBeat;
    timelineTable = table;
}

std::map<int, int> KVScriptManager::getTimelineTable() const
{
    const juce::ScopedLock sl (timelineLock);
    return timelineTable;
}

bool KVScriptManager::isTimelineEveryBeat() const
{
    const juce::ScopedLock sl (timelineLock);
    return timelineEveryBeat;
}
