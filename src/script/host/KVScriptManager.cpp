/*
 * Hosts one script owner's program: it compiles the source text, loads the result into a
 * RuntimeEngine, looks up the callbacks' code addresses and turns host events into runs of those
 * callbacks. compile() tears the old program down, compileSource() builds and loads the new one,
 * and runInitialization() binds events and runs the start-up code. The fire methods pass through
 * fireSystemCallback() and queueCallback() to the script callback scheduler, while
 * runSynchronously() and runCallbackNow() call the engine directly. Callback slots carry a
 * generation number, so that a program change during a call is noticed. The set of live managers
 * and the callback journal are shared by all managers, each behind its own lock.
 */
#include "script/host/KVScriptManager.h"
#include "base/RuntimeFlags.h"
#include "script/vm/FunctionGeneratorManager.h"
#include "script/vm/RuntimeEngine.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "script/vm/KVPluginBlockRuntimeException.h"
#include "script/compiler/KVScriptCompiler.h"
#include "script/compiler/KVScriptException.h"
#include "script/compiler/TypesNotCompatibleException.h"
#include "script/compiler/KVScriptLanguageException.h"
#include "script/host/ScriptEditorWindow.h"
#include "script/host/ScriptLogger.h"
#include "base/AppProperties.h"
#include "app/Globals.h"
#include "base/KorvaneNotificationSystem.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"

#include <juce_events/juce_events.h>


namespace
{
    // Stamped into the upper half of a slot's bits by CallbackSlot::set(). One counter serves all
    // slots, so no two stores share a generation until the 32 bits wrap.
    std::atomic<std::uint32_t> nextCallbackGeneration { 1 };

    // Holds a manager from its constructor until its destructor removes it; read and change it
    // under liveManagersLock(). As a set of pointers it iterates in address order, not in order of
    // creation.
    std::set<KVScriptManager*>& liveManagers()
    {
        static std::set<KVScriptManager*> managers;
        return managers;
    }

    std::mutex& liveManagersLock()
    {
        static std::mutex lock;
        return lock;
    }

    // Indexed by the system callback index constants, so the order here has to match theirs.
    // resolveSystemCallbacks() looks these names up in the loaded program.
    const char* const systemCallbackNames[] =
    {
        "$sysinit", "$sysclean", "$activate", "$deactivate", "$sysEvent_Playhead", "$sysEvent_GlobalTranspose",
        "$beatchanged", "$beatchangedsynced", "$timeline", "$timelineInit"
    };

    // The rest of such a callback's name is the OSC address it listens to:
    // "OscMessageReceived$/fader" handles "/fader".
    const char* const oscCallbackPrefix = "OscMessageReceived$";

    /** The last lines recorded, oldest first: a gig runs for hours, so only the most
        recent ones are kept, the oldest dropped first. */
    class JournalRing
    {
    public:
        static constexpr int capacity = KVScriptManager::callbackJournalCapacity;

        void add (const juce::String& line)
        {
            // While the ring fills, lines are appended and oldest stays 0.
            if (lines.size() < (size_t) capacity)
            {
                lines.push_back (line);
                return;
            }

            // Once full, the oldest entry is overwritten and the start moves on. If the capacity
            // were 4 and the ring held a b c d, adding e would store e b c d with oldest at 1, and
            // toArray() would return b c d e.
            lines[oldest] = line;
            oldest = (oldest + 1) % lines.size();
        }

        // Reads the other ring through toArray() so that its lines arrive oldest first. When both
        // together exceed the capacity, this ring's own oldest lines are overwritten first.
        void addAll (const JournalRing& other)
        {
            for (auto& line : other.toArray())
                add (line);
        }

        juce::StringArray toArray() const
        {
            juce::StringArray result;
            result.ensureStorageAllocated ((int) lines.size());

            for (size_t i = 0; i < lines.size(); ++i)
                result.add (lines[(oldest + i) % lines.size()]);

            return result;
        }

        // oldest has to return to 0 with the lines: add() appends while the ring fills, and
        // toArray() starts reading at oldest.
        void clear()        { lines.clear(); oldest = 0; }

    private:
        std::vector<juce::String> lines;
        size_t oldest = 0;
    };

    // One journal serves the whole process. Its lock is also held while jobs are handed to the
    // scheduler or the scheduler's hold is switched, so that the rings and the scheduler agree on
    // which callbacks are waiting.
    struct CallbackJournal
    {
        juce::CriticalSection lock;
        // queued lists callbacks sent towards the scheduler, held those that arrived during a
        // hold, and immediate those run through runCallbackNow().
        JournalRing queued, held, immediate;
        // holding steers new lines into held. stopped makes both forms of queueCallback() drop the
        // callback without a journal line; runCallbackNow() does not look at it.
        bool holding = false, stopped = false;

        /** A queued callback: it waits with the held ones while callbacks are held. */
        void recordQueued (const juce::String& line)    { (holding ? held : queued).add (line); }
    };

    CallbackJournal& journal()
    {
        static CallbackJournal j;
        return j;
    }
}


//==============================================================================
void KVScriptManager::CallbackSlot::set (int address) noexcept
{
    const std::uint64_t generation = nextCallbackGeneration.fetch_add (1);
    // The generation takes the upper 32 bits and the address the lower 32: generation 5 with
    // address 120 gives 0x0000000500000078. The unsigned cast keeps an address of -1 from
    // sign-extending over the generation.
    bits.store ((generation << 32) | (std::uint32_t) address);
}

// Claims the slot for one call. It returns false when there is no callback or when another call
// has the slot parked. A successful take needs a matching restore() with the same token, or the
// slot stays empty until the next set().
bool KVScriptManager::CallbackSlot::take (int& address, std::uint64_t& token) noexcept
{
    auto current = bits.load();

    if (addressOf (current) < 0)
        return false;

    // Same generation, address -1: 0x0000000500000078 becomes 0x00000005ffffffff, which another
    // take() sees as empty.
    const auto parked = (current & 0xffffffff00000000ull) | 0xffffffffull;

    // A lost race is not retried. Either another thread has just taken the slot or set() has
    // stored a new value, and the caller drops its event.
    if (! bits.compare_exchange_strong (current, parked))
        return false;

    address = addressOf (current);
    // The token is the complete old value, generation included, so restore() can both recognise
    // the parked state and put the address back.
    token = current;
    return true;
}

void KVScriptManager::CallbackSlot::restore (std::uint64_t token) noexcept
{
    // Only into the generation it was taken from: a program loaded or reset meanwhile
    // has stored a new generation, and keeps its own address (or -1).
    std::uint64_t parked = (token & 0xffffffff00000000ull) | 0xffffffffull;
    // If the slot was taken at generation 5 and set() has since stored generation 6, the expected
    // parked value no longer matches and the exchange changes nothing.
    bits.compare_exchange_strong (parked, token);
}

//==============================================================================
KVScriptManager::KVScriptManager (const juce::String& name, const juce::String& kind)
    : displayName (name), kindWord (kind), lifeline (std::make_shared<Lifeline>())
{
    // Lambdas handed to other threads hold a shared pointer to the lifeline, not to the manager.
    // They can outlive this object and still ask the lifeline whether there is an owner.
    lifeline->owner = this;
    engine = std::make_unique<RuntimeEngine> (this);
    generators = std::make_unique<FunctionGeneratorManager> (this);

    {
        const std::lock_guard<std::mutex> l (liveManagersLock());
        liveManagers().insert (this);
    }

    for (auto& slot : systemCallbacks)
        slot = -1;
}

KVScriptManager::~KVScriptManager()
{
    // Event sources are cut off before anything they could reach is destroyed: first OSC handlers
    // and notifications, then the entry in the live set, then the lifeline.
    unregisterOSCHandlers();

    if (auto* bus = getGlobalsNotificationSystem())
        bus->unsubscribeAll (this);

    {
        const std::lock_guard<std::mutex> l (liveManagersLock());
        liveManagers().erase (this);
    }

    detachLifeline();
    scriptEditorWindow.reset();

    // A callback still running on the script thread may report an error and stop this
    // owner: let it end while the engine and the generators still exist.
    generators->stopTimer();
    // The stop is requested before waiting; without the request the destructor would have to sit
    // out a long callback to its natural end.
    engine->requestStop();
    engine->waitForRunToEnd();

    generators.reset();
    engine.reset();
    clearAllHandlers();
}

void KVScriptManager::detachLifeline()
{
    // Waits for a thread that holds this lock, so the owner is not cleared underneath it.
    std::lock_guard<std::recursive_mutex> l (lifeline->lock);
    lifeline->owner = nullptr;
}

juce::String KVScriptManager::getMessagePrefix() const
{
    return getScriptOwnerName() + " (" + getScriptOwnerKindName() + ") - ";
}

// A kind word given to the constructor wins over the name derived from the prelude kind.
juce::String KVScriptManager::getScriptOwnerKindName() const
{
    if (kindWord.isNotEmpty())
        return kindWord;

    switch (getPreludeKind())
    {
        case HostPreludes::Kind::rackspace:         return "Rackspace";
        case HostPreludes::Kind::globalRackspace:   return "GlobalRackspace";
        case HostPreludes::Kind::gigScript:         return "GigScript";
        case HostPreludes::Kind::song:              return "Song";
        case HostPreludes::Kind::scriptlet:         return "Scriptlet";
    }

    return {};
}

// The entity kind decides if it is one of those listed. Otherwise the numeric owner kind does,
// with unlisted values treated as a rackspace. The answer selects the prelude and the compiler's
// entity kind, and tells runInitialization() whether this is a scriptlet.
HostPreludes::Kind KVScriptManager::getPreludeKind() const
{
    switch (getScriptEntityKind())
    {
        case entityRackspace:           return HostPreludes::Kind::rackspace;
        case entityGlobalRackspace:     return HostPreludes::Kind::globalRackspace;
        case entitySong:                return HostPreludes::Kind::song;
        case entityScriptlet:           return HostPreludes::Kind::scriptlet;
        case entityGigScript:           return HostPreludes::Kind::gigScript;
        default:                        break;
    }

    switch (getScriptOwnerKind())
    {
        case 1:     return HostPreludes::Kind::globalRackspace;
        case 2:     return HostPreludes::Kind::gigScript;
        case 3:     return HostPreludes::Kind::song;
        case 4:     return HostPreludes::Kind::scriptlet;
        default:    return HostPreludes::Kind::rackspace;
    }
}

// Goes through getPreludeKind() instead of passing the entity kind on, so that an owner with an
// unlisted one still gets a kind that matches its prelude: owner kind 3 then yields entitySong.
int KVScriptManager::getCompilerEntityKind() const
{
    switch (getPreludeKind())
    {
        case HostPreludes::Kind::rackspace:         return entityRackspace;
        case HostPreludes::Kind::globalRackspace:   return entityGlobalRackspace;
        case HostPreludes::Kind::gigScript:         return entityGigScript;
        case HostPreludes::Kind::song:              return entitySong;
        case HostPreludes::Kind::scriptlet:         return entityScriptlet;
    }

    return entityRackspace;
}

// An index out of range gives an empty string.
juce::String KVScriptManager::getSystemCallbackName (int index)
{
    return juce::isPositiveAndBelow (index, (int) numSystemCallbacks) ? juce::String (systemCallbackNames[index]) : juce::String();
}

//==============================================================================
juce::String KVScriptManager::getScriptPrelude()
{
    return HostPreludes::build (getPreludeKind(), *engine);
}

int KVScriptManager::getNumBuiltinDeclarations()
{
    return HostPreludes::getNumDeclarations (getPreludeKind());
}

SystemFunctionInfo KVScriptManager::getBuiltinDeclaration (int index)
{
    return HostPreludes::getDeclaration (getPreludeKind(), index);
}

// Runs from runInitialization() after $sysinit and $timelineInit, when the new program's callbacks
// can be found.
void KVScriptManager::scriptStarted()
{
    generators->resolveCallbackAddresses();
}

//==============================================================================
bool KVScriptManager::setSource (const juce::String& text)
{
    const juce::ScopedLock sl (scriptLock);
    scriptSource = text;
    // The old compiled text no longer belongs to this source, so both change under one lock.
    compiledScript = {};
    return text.trim().isNotEmpty();
}

juce::String KVScriptManager::getSource() const
{
    const juce::ScopedLock sl (scriptLock);
    return scriptSource;
}

// Source made up of white space counts as no script.
bool KVScriptManager::hasScript() const
{
    const juce::ScopedLock sl (scriptLock);
    return scriptSource.trim().isNotEmpty();
}

juce::String KVScriptManager::getCompiledScript() const
{
    const juce::ScopedLock sl (scriptLock);
    return compiledScript;
}

int KVScriptManager::getSystemCallbackAddress (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) numSystemCallbacks) ? (int) systemCallbacks[index] : -1;
}

// Returns a copy made under the lock, so the caller can iterate while a reset on another thread
// clears the member.
juce::Array<int> KVScriptManager::getInitializationCallbacks() const
{
    const juce::ScopedLock sl (scriptLock);
    return initializationCallbacks;
}

// The slot stays parked for the whole run, so an event for the same callback that arrives
// meanwhile is dropped. A callback the script doesn't define is skipped. The index is not checked
// here.
void KVScriptManager::runSynchronously (int index)
{
    int address;
    std::uint64_t token;

    // The callback cannot enter itself again while it runs.
    if (systemCallbacks[index].take (address, token))
    {
        engine->execute (address);
        systemCallbacks[index].restore (token);
    }
}

// The engine is reset on both sides of releasing the event sources. resetVirtualMachine() already
// unregisters the OSC handlers, so the separate call normally finds the id at -1 and returns at
// once.
void KVScriptManager::tearDownProgram()
{
    resetVirtualMachine();
    unregisterOSCHandlers();
    releaseEventSources();
    resetVirtualMachine();
}

// Status 2 means compiled, 1 a run-time exception and 0 no source; language and type errors leave
// the default from CompileResult. The old program is gone before the new source is even read, so a
// failed compile leaves none running. The source text itself is kept.
KVScriptManager::CompileResult& KVScriptManager::compile (CompileResult& result, bool shouldRunInitialization)
{
    result = CompileResult();
    juce::String errorText;

    stopGeneratorTimer();

    // Compiling any script drops the queued callbacks of every script.
    if (auto* scheduler = ScriptCallbackScheduler::getInstance())
        scheduler->clearQueues (false);

    // $sysclean belongs to the old program, so it has to run before the teardown clears its code
    // and address.
    runSynchronously (syscleanCallbackIndex);
    tearDownProgram();

    const auto source = getSource();

    if (source.trim().isEmpty())
    {
        errorText = "Nothing to compile, but the answer is still 42 :)";
        result.status = 0;
    }
    else
    {
        try
        {
            // Storing the same text again clears the compiled text and returns false for blank
            // source. When compileEnabled is off, nothing is compiled and no error text is set.
            if (compileEnabled.load() && setSource (source) && compileSource())
            {
                result.message = juce::Time::getCurrentTime().toString (true, true, true, false)
                                   + ": Compilation successful.";
                // Set before initialization runs. A run-time exception from runInitialization()
                // lowers it to 1 below, and the error text then replaces the success message.
                result.status = 2;
                scriptingEnabled = true;

                if (shouldRunInitialization)
                    runInitialization();
            }
        }
        catch (const KVScriptLanguageException& e)
        {
            const auto r = KVScriptCompiler::makeErrorResult (juce::String::fromUTF8 (e.what()), e.getLine(), e.getColumn());
            errorText = r.message;
            result.line = r.line;
            result.column = r.column;
        }
        catch (const TypesNotCompatibleException& e)
        {
            errorText = juce::String::fromUTF8 (e.what());
        }
        catch (const std::invalid_argument& e)
        {
            errorText = juce::String::fromUTF8 (e.what());
        }
        catch (const KVPluginBlockRuntimeException& e)
        {
            errorText = juce::String::fromUTF8 (e.what());
            result.status = 1;

            // The exception may come from runInitialization(), when generators are bound, jobs are
            // queued and the program is loaded. All of that is undone here in the same order as at
            // the start of compile().
            stopGeneratorTimer();

            if (auto* scheduler = ScriptCallbackScheduler::getInstance())
                scheduler->clearQueues (false);

            tearDownProgram();
        }
    }

    if (errorText.isNotEmpty())
        result.message = errorText;

    return result;
}

// Returns true once the compiler has delivered a document, even if loading it then throws
// KVScriptRuntimeException, and false without source or document. Exceptions from the compiler
// pass through to compile(), which turns them into messages.
bool KVScriptManager::compileSource()
{
    if (auto* bus = getGlobalsNotificationSystem())
        bus->unsubscribeAll (this);

    prepareForCompile();

    {
        const juce::ScopedLock sl (scriptLock);
        compiledScript = {};
    }

    bool loaded = false;

    if (hasScript())
    {
        KVScriptCompiler::Request request;
        request.owner = this;
        request.entityKind = (std::uint32_t) getCompilerEntityKind();
        request.prelude = getScriptPrelude();
        request.source = getSource();
        // The request points at the member and does not own it. The list is therefore emptied when
        // compilation is over, on the exception path as well as the normal one, so that nothing
        // carries over to the next compile.
        request.sourceFiles = &sourceFiles;

        // Old records hold code addresses of the previous program and would give wrong lines for
        // the new one.
        clearSourceLineInfo();

        std::unique_ptr<juce::XmlElement> document;

        try
        {
            document = KVScriptCompiler::compileSource (request);
        }
        catch (...)
        {
            sourceFiles.clear();
            throw;
        }

        if (document != nullptr)
        {
            const auto text = document->toString();

            {
                const juce::ScopedLock sl (scriptLock);
                compiledScript = text;
            }

            // A load failure is reported by the engine itself.
            try
            {
                engine->loadCompiledScript (text);
            }
            catch (const KVScriptRuntimeException&)
            {
            }

            loaded = true;
        }
    }

    sourceFiles.clear();
    return loaded;
}

// The order matters: event sources are bound and addresses resolved before $sysinit and
// $timelineInit run, and both of those finish before any initialization block starts.
void KVScriptManager::runInitialization()
{
    bindEventSources();
    resolveSystemCallbacks();

    runSynchronously (sysinitCallbackIndex);
    runSynchronously (timelineInitCallbackIndex);

    scriptStarted();

    const bool isScriptlet = getPreludeKind() == HostPreludes::Kind::scriptlet;

    for (auto address : getInitializationCallbacks())
    {
        if (address < 0)
            continue;

        // A scriptlet's blocks have finished when this method returns. Those of other owners are
        // queued and may still be waiting when compile() returns.
        if (isScriptlet)
            engine->execute (address);
        else
            engine->executeAsync (address);
    }

    // After every initialization block queued above.
    scheduleScriptCallback ([weak = lifeline]
    {
        // Two hops: the job runs on the script callback thread behind the queued blocks, then
        // posts to the message thread, where the stored values are applied. The captured lifeline
        // covers the case that the manager is destroyed in between.
        juce::MessageManager::callAsync ([weak]
        {
            weak->call ([] (KVScriptManager& m) { m.applyStoredParameterValues(); });
        });
    });

    resolveOwnerCallbacks();
}

// Fills the slots, the list of initialization blocks and the OSC handlers from the loaded program.
// It must run again after each load, because code addresses are valid for one program only.
void KVScriptManager::resolveSystemCallbacks()
{
    const int lookupOrder[] = { sysinitCallbackIndex, syscleanCallbackIndex, activateCallbackIndex, deactivateCallbackIndex,
                                timelineInitCallbackIndex, playheadCallbackIndex, globalTransposeCallbackIndex, beatChangedCallbackIndex,
                                beatChangedSyncedCallbackIndex, timelineCallbackIndex };

    for (auto index : lookupOrder)
    {
        int address = -1, extraData = 0;
        engine->findCallbackFunction (systemCallbackNames[index], address, extraData);
        systemCallbacks[index] = address;
    }

    juce::Array<int> blocks;

    // Block names are numbered from 0 and the search ends at the first gap: with blocks 0, 1 and 3
    // present, just 0 and 1 are collected.
    for (int i = 0;; ++i)
    {
        int address = -1, extraData = 0;

        if (! engine->findCallbackFunction ("$initialization" + juce::String (i), address, extraData))
            break;

        blocks.add (address);
    }

    {
        const juce::ScopedLock sl (scriptLock);
        initializationCallbacks = blocks;
    }

    registerOSCCallbacks();
}

void KVScriptManager::clearCallbackBindings()
{
    // The notification system is touched on the message thread only. After a reset on another
    // thread, the subscriptions remain until a later reset there, compileSource() or the
    // destructor removes them.
    if (juce::MessageManager::existsAndIsCurrentThread())
        if (auto* bus = getGlobalsNotificationSystem())
            bus->unsubscribeAll (this);

    for (auto& slot : systemCallbacks)
        slot = -1;

    {
        const juce::ScopedLock sl (scriptLock);
        initializationCallbacks.clearQuick();
        initializationCallbacks.minimiseStorageOverheads();
    }

    clearOwnerCallbacks();
    unregisterOSCHandlers();
    setTimeline (false, {});
}

// Empties the source before the reset, so hasScript() is already false while the program is taken
// down. The editor window is hidden, not destroyed.
void KVScriptManager::clearScript()
{
    setSource ({});

    if (scriptEditorWindow != nullptr)
        scriptEditorWindow->loadContent ({});

    resetVirtualMachine();

    if (scriptEditorWindow != nullptr)
        scriptEditorWindow->setVisible (false);
}

void KVScriptManager::showScriptEditor()
{
    if (scriptEditorWindow == nullptr)
        scriptEditorWindow = std::make_unique<ScriptEditorWindow> (*this);

    // Refreshes the owner class's declaration table for the editor's help.
    (void) getScriptPrelude();

    scriptEditorWindow->loadContent (getSource());
    showAndBringToFront (scriptEditorWindow.get());
}

void KVScriptManager::hideScriptEditor()
{
    if (scriptEditorWindow != nullptr && scriptEditorWindow->isVisible())
        scriptEditorWindow->setVisible (false);
}

//==============================================================================
void KVScriptManager::fireSystemCallback (int index, const juce::String& description, const CallbackJobMaker& makeJob)
{
    // The job maker is called inside queueCallback(), after the slot has been taken, and gets the
    // address from that take.
    queueCallback (systemCallbacks[index], description, makeJob);
}

// The early test is a shortcut that avoids building strings and jobs. The real decision is made by
// take() in queueCallback(), as the slot may change in between.
void KVScriptManager::firePlayheadEvent (double value)
{
    // Called on the audio thread too: nothing is built when no callback listens.
    if (systemCallbacks[playheadCallbackIndex] < 0)
        return;

    fireSystemCallback (playheadCallbackIndex, "$sysEvent_Playhead " + juce::String (value), [value] (RuntimeEngine& e, int address)
    {
        return e.makeCallbackJob (address, { RuntimeEngine::CallbackArgument::real (value) });
    });
}

void KVScriptManager::fireGlobalTransposeEvent (int value)
{
    // Called on the audio thread too: nothing is built when no callback listens.
    if (systemCallbacks[globalTransposeCallbackIndex] < 0)
        return;

    fireSystemCallback (globalTransposeCallbackIndex, "$sysEvent_GlobalTranspose " + juce::String (value), [value] (RuntimeEngine& e, int address)
    {
        return e.makeCallbackJob (address, { RuntimeEngine::CallbackArgument::integer (value) });
    });
}

void KVScriptManager::fireBeatChanged (int bar, int beat)
{
    // Called on the audio thread too: nothing is built when no callback listens.
    if (systemCallbacks[beatChangedCallbackIndex] < 0)
        return;

    fireSystemCallback (beatChangedCallbackIndex, "$beatchanged " + juce::String (bar) + " " + juce::String (beat), [bar, beat] (RuntimeEngine& e, int address)
    {
        using A = RuntimeEngine::CallbackArgument;
        return e.makeCallbackJob (address, { A::integer (bar), A::integer (beat), A::integer (0) });
    });
}

void KVScriptManager::fireBeatChangedSynced (int bar, int beat)
{
    // Called on the audio thread too: nothing is built when no callback listens.
    if (systemCallbacks[beatChangedSyncedCallbackIndex] < 0)
        return;

    fireSystemCallback (beatChangedSyncedCallbackIndex, "$beatchangedsynced " + juce::String (bar) + " " + juce::String (beat), [bar, beat] (RuntimeEngine& e, int address)
    {
        using A = RuntimeEngine::CallbackArgument;
        return e.makeCallbackJob (address, { A::integer (bar), A::integer (beat), A::integer (0) });
    });
}

// Returns whether the timeline callback should fire for this key. A listed beat gives its entry.
// An unlisted one gives -1, and true only when the timeline runs on every beat.
bool KVScriptManager::findTimelineEntry (int key, int& entry) const
{
    const juce::ScopedLock sl (timelineLock);
    const auto found = timelineTable.find (key);

    if (found != timelineTable.end())
    {
        entry = found->second;
        return true;
    }

    entry = -1;
    return timelineEveryBeat;
}

void KVScriptManager::fireTimelineEvent (int bar, int beat)
{
    if (systemCallbacks[timelineCallbackIndex] < 0)
        return;

    int entry;

    // Bar and beat are folded into one key: bar 2, beat 3 gives 2 * 99 + 3 = 201. Keys are
    // distinct for beats 0 to 98, and the table's keys have to be built with the same formula.
    if (! findTimelineEntry (bar * 99 + beat, entry))
        return;

    fireSystemCallback (timelineCallbackIndex, "$timeline " + juce::String (bar) + " " + juce::String (beat), [bar, beat, entry] (RuntimeEngine& e, int address)
    {
        using A = RuntimeEngine::CallbackArgument;
        // The compiled timeline callback takes the entry's action address first (-1:
        // a beat without entry), then bar, beat and tick.
        return e.makeCallbackJob (address, { A::integer (entry), A::integer (bar), A::integer (beat), A::integer (0) });
    });
}

//==============================================================================
void KVScriptManager::registerOSCCallbacks()
{
    // Handlers capture code addresses of the program they were made for, so the earlier ones must
    // be gone before new ones are added.
    unregisterOSCHandlers();

    const auto names = engine->getCallbackNamesStartingWith (oscCallbackPrefix);

    if (names.isEmpty())
        return;

    // A new id for this registration (never -1).
    const int id = (int) (juce::Time::getMillisecondCounter() & 0x7fffffff);
    oscRegistrationId = id;

    for (auto& name : names)
    {
        // Cuts the prefix off, leaving the OSC address: "OscMessageReceived$/fader/1" becomes
        // "/fader/1".
        const int at = name.indexOf (oscCallbackPrefix);
        const auto address = at >= 0 ? name.substring (at + (int) std::strlen (oscCallbackPrefix)) : juce::String();

        int codeAddress = -1, extraData = 0;

        if (! engine->findCallbackFunction (name, codeAddress, extraData))
            continue;

        // Runs on the OSC receive thread: copies the message into a job for the script
        // callback thread, and does nothing once the owner is gone.
        addRealtimeHandler (address, [weak = lifeline, codeAddress, extraData] (const juce::OSCMessage& message)
        {
            weak->call ([&] (KVScriptManager& m)
            {
                // An exception while the job is made or scheduled ends here with a log line and
                // does not travel up into the OSC receive thread.
                try
                {
                    scheduleScriptCallback (m.engine->makeOSCMessageJob (codeAddress, extraData, message));
                }
                catch (...)
                {
                    ScriptRuntimeLog::writeToStandardOutput ("OSC parse exception caught\n");
                }
            });
        }, id);
    }
}

void KVScriptManager::unregisterOSCHandlers()
{
    // The exchange makes repeated or simultaneous calls harmless: one caller gets the id and
    // removes the handlers, the others see -1 and return.
    const int id = oscRegistrationId.exchange (-1);

    if (id == -1)
        return;

    removeAllOSCHandlersWithTag (Table::realtime, id);
    removeAllOSCHandlersWithTag (Table::messageThread, id);
}

void KVScriptManager::setKeepLineInfoAtRuntime (bool shouldKeep) noexcept   { RuntimeFlags::kvscriptKeepLineInfoAtRuntime = shouldKeep; }
bool KVScriptManager::getKeepLineInfoAtRuntime() noexcept                   { return RuntimeFlags::kvscriptKeepLineInfoAtRuntime; }

// Records nothing unless line information is kept at run time; getSourceLocationText() then
// answers with its hint about the options.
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

    // No record lies before the address, so the first one stored serves as the nearest guess.
    if (best == nullptr && ! sourceLines.isEmpty())
        best = &sourceLines.getReference (0);

    if (best == nullptr)
        return "No source information available - check KVScript options";

    return "Error near line " + juce::String (best->line) + " in file: " + best->sourceName;
}

// Stops the program but keeps the source, so it can be compiled again. With keepScriptingEnabled
// false, the queue and run methods also refuse to run callbacks until a successful compile
// switches scripting back on.
void KVScriptManager::stopScript (bool keepScriptingEnabled)
{
    // Nothing to stop: no source and no program.
    if (! hasScript() && ! engine->hasProgram())
        return;

    if (! keepScriptingEnabled)
        scriptingEnabled = false;

    // Comes first, so that a run in progress is told to end before its queue, program and event
    // sources are taken away.
    engine->requestStop();
    stopGeneratorTimer();

    auto* scheduler = ScriptCallbackScheduler::getInstance();

    if (scheduler != nullptr)
        scheduler->clearQueues (false);

    resetVirtualMachine();
    unregisterOSCHandlers();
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

// Drops the loaded program, its callback bindings and the compiled text, but not the source.
void KVScriptManager::resetVirtualMachine()
{
    engine->resetEngine();
    clearCallbackBindings();

    const juce::ScopedLock sl (scriptLock);
    compiledScript = {};
}


// For callbacks known by a bare address and without arguments; a negative address means there is
// none. No slot is involved, so nothing here prevents the same callback from being queued twice.
void KVScriptManager::queueCallback (int address, const juce::String& description)
{
    if (address < 0)
        return;

    auto& j = journal();
    const juce::ScopedLock sl (j.lock);

    if (j.stopped)
        return;

    // Written before the checks below, so the journal also lists callbacks that arrive while
    // scripting is disabled or the engine isn't runnable.
    j.recordQueued (getScriptOwnerName() + ": " + description);

    if (scriptingEnabled && engine->isRunnable())
        engine->executeAsync (address);
}

// The slot is parked only while the job is made and queued, not until it has run. A second event
// can therefore queue the callback again while the first job waits, but one arriving during the
// hand-over is dropped.
void KVScriptManager::queueCallback (CallbackSlot& slot, const juce::String& description, const CallbackJobMaker& makeJob)
{
    int address;
    std::uint64_t token;

    if (! slot.take (address, token))
        return;

    {
        // Under the journal's lock, so that a hold starting meanwhile finds the job and
        // its journal line on the same side.
        auto& j = journal();
        const juce::ScopedLock sl (j.lock);

        if (! j.stopped)
        {
            j.recordQueued (getScriptOwnerName() + ": " + description);

            if (scriptingEnabled && engine->isRunnable())
                scheduleScriptCallback (makeJob != nullptr ? makeJob (*engine, address)
                                                           : engine->makeCallbackJob (address, {}));
        }
    }

    // Reached on the stopped path too; leaving the slot parked would silence the callback until
    // the next program is loaded.
    slot.restore (token);
}

// Unlike the queued form, this keeps the slot parked until the callback has finished, so the
// callback cannot start itself again through the slot.
void KVScriptManager::runCallbackNow (CallbackSlot& slot, const juce::String& description)
{
    int address;
    std::uint64_t token;

    if (! slot.take (address, token))
        return;

    runCallbackNow (address, description);
    slot.restore (token);
}

void KVScriptManager::runCallbackNow (int address, const juce::String& description)
{
    if (address < 0)
        return;

    {
        // The journal lock is released before the callback executes. Held any longer, it would
        // block other threads' events for as long as the script runs.
        auto& j = journal();
        const juce::ScopedLock sl (j.lock);
        j.immediate.add (getScriptOwnerName() + ": " + description);
    }

    if (scriptingEnabled && engine->isRunnable())
        engine->execute (address);
}

// The journal and the scheduler switch under one lock, so a callback queued at the same moment
// counts as held in both or in neither.
void KVScriptManager::holdCallbacks()
{
    auto& j = journal();
    const juce::ScopedLock sl (j.lock);
    j.holding = true;

    if (auto* scheduler = ScriptCallbackScheduler::getInstance())
        scheduler->setHolding (true);
}

// Lets new callbacks through again. Lines already in held stay there until releaseHeldCallbacks()
// or a clear.
void KVScriptManager::endCallbackHold()
{
    auto& j = journal();
    const juce::ScopedLock sl (j.lock);
    j.holding = false;

    if (auto* scheduler = ScriptCallbackScheduler::getInstance())
        scheduler->setHolding (false);
}

// Moves the held lines behind those already queued, oldest first, and releases the matching jobs.
// The holding flag is left as it is, so while a hold lasts, later callbacks are held again.
void KVScriptManager::releaseHeldCallbacks()
{
    auto& j = journal();
    const juce::ScopedLock sl (j.lock);
    j.queued.addAll (j.held);
    j.held.clear();

    if (auto* scheduler = ScriptCallbackScheduler::getInstance())
        scheduler->releaseHeldJobs();
}

// Drops waiting callbacks and ends the hold. With markStopped true, callbacks queued later are
// refused as well, until clearStoppedMark() or clearCallbackJournal().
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

// Refuses new queued callbacks without touching those already waiting.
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
    return j.queued.toArray();
}

juce::StringArray KVScriptManager::getImmediateCallbackJournal()
{
    auto& j = journal();
    const juce::ScopedLock sl (j.lock);
    return j.immediate.toArray();
}

// Besides emptying the rings, this resets the journal's holding and stopped flags.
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

// Flag and table change under one lock, so findTimelineEntry() cannot combine the flag of one
// timeline with the table of another.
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

//==============================================================================
std::vector<KVScriptManager*> KVScriptManager::getAllScriptManagers()
{
    // Returns a snapshot, so callers iterate without the lock and managers can come and go
    // meanwhile. The pointers carry no ownership.
    const std::lock_guard<std::mutex> l (liveManagersLock());
    return { liveManagers().begin(), liveManagers().end() };
}

void KVScriptManager::stopAllScripts()
{
    auto* scheduler = ScriptCallbackScheduler::getInstance();

    for (auto* manager : getAllScriptManagers())
    {
        // Scripting stays enabled for each manager. Without a scheduler there is no stop job to
        // send, so the program is reset directly.
        if (scheduler != nullptr)
            scheduler->stopScriptSync (*manager, true);
        else
            manager->resetVirtualMachine();
    }
}

// Blocks until all scripts have been recompiled, whichever thread calls it. A caller on another
// thread must not hold a lock that the message thread needs for compiling.
void KVScriptManager::recompileScriptsOnMessageThread (bool forced)
{
    if (! forced)
    {
        auto* store = AppProperties::getInstanceIfCreated();
        auto* file = store != nullptr ? store->getPropertiesFile() : nullptr;

        // The preference counts as on when it is missing or when no properties file exists; forced
        // skips it altogether.
        if (file != nullptr && ! file->getBoolValue ("recompileafterglobalchanges", true))
            return;
    }

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr)
        return;

    // Shared by the waiting caller and the posted lambda, so it lives until both have let go of
    // it.
    struct State
    {
        bool done = false;
        juce::WaitableEvent finished;
    };

    auto state = std::make_shared<State>();

    juce::MessageManager::callAsync ([state, forced]
    {
        recompileAllScriptsJob (forced, state->done);
        state->finished.signal();
    });

    if (mm->isThisTheMessageThread())
    {
        // The posted job needs this very thread, so waiting on the event here would deadlock. The
        // loop dispatches messages in slices of 50 ms until the job has set done.
        while (! state->done)
            mm->runDispatchLoopUntil (50);
    }
    else
    {
        // Waits on the event rather than polling.
        state->finished.wait (-1);
    }
}

void KVScriptManager::recompileAllScriptsJob (bool forced, bool& done)
{
    juce::ignoreUnused (forced);

    KVScriptManager* current = nullptr;

    if (auto* gig = getGigManager())
        current = gig->getCurrentRackspace (false);

    const auto managers = getAllScriptManagers();

    if (! managers.empty())
    {
        juce::MessageManager::callAsync ([] { if (auto* logger = ScriptLogger::getCurrent()) logger->clearLog(); });
        ScriptRuntimeLog::postScriptLogLine ("Recompiling scripts", false);
    }

    for (auto* manager : managers)
    {
        // The set may change while scripts compile: only live managers are compiled.
        if (manager != current && manager->hasScript() && isLive (manager))
            recompileScriptWithLog (*manager);
    }

    // The current rackspace goes last. Each compile clears the scheduler's queues, so no later one
    // in this job can drop the initialization blocks it has queued.
    if (current != nullptr && current->hasScript() && isLive (current))
        recompileScriptWithLog (*current);

    // Ends the dispatch loop of a caller waiting on the message thread.
    done = true;
}

// Compares the pointer value without following it, so it can be asked about a manager that may
// already be destroyed.
bool KVScriptManager::isLive (KVScriptManager* manager)
{
    const std::lock_guard<std::mutex> l (liveManagersLock());
    return liveManagers().count (manager) > 0;
}

void KVScriptManager::recompileScriptWithLog (KVScriptManager& manager)
{
    ScriptRuntimeLog::postScriptLogLine ("   Compiling " + manager.getScriptOwnerName(), false);

    // Captured before compile(), which tears the running program down. It is restored only after
    // status 2 and only if there is something in it.
    const auto state = manager.captureStateForRecompile();
    CompileResult result;
    manager.compile (result, true);

    if (result.status == 2)
    {
        if (state.getSize() > 0)
            manager.restoreStateAfterRecompile (state);

        ScriptRuntimeLog::postScriptLogLine ("   Done ", false);
    }
    else
    {
        ScriptRuntimeLog::postScriptLogLine ("   " + result.message, true);
    }
}
