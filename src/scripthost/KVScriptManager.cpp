/*
 * Keeps one script's source, compiled program and callback addresses for its owner, and takes the
 * script through compile, initialization, running and stop. compile() runs the old program's
 * clean-up, tears that program down, lets compileSource() build and load the new one, and has
 * runInitialization() store the callback addresses in slots. The fire functions read those slots,
 * wrap the event's values in a job and hand it to the shared scheduler, while clean-up and
 * start-up callbacks run on the calling thread under a watchdog. Events may arrive on several
 * threads, so a slot is one atomic word holding address and generation, and source and timeline
 * each have a lock. The listener at the end sends plugin parameter changes through the same queue.
 */
#include "scripthost/KVScriptManager.h"
#include "scripthost/ScriptOwnerRegistry.h"
#include "script/vm/ScriptCallbackObserver.h"
#include "base/RuntimeFlags.h"
#include "base/AudioThreadMark.h"
#include "script/vm/FunctionGeneratorManager.h"
#include "script/vm/RuntimeEngine.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "script/vm/ScriptRunWatchdog.h"
#include "script/vm/KVPluginBlockRuntimeException.h"
#include "script/compiler/KVScriptCompiler.h"
#include "script/compiler/KVScriptException.h"
#include "script/compiler/TypesNotCompatibleException.h"
#include "script/compiler/KVScriptLanguageException.h"
#include "scripthost/ScriptEditorWindow.h"
#include "scripthost/ScriptLogger.h"
#include "scripthost/ScriptHostServices.h"
#include "base/AppProperties.h"
#include "base/UserFolders.h"
#include "base/OptionReads.h"
#include "base/KorvaneNotificationSystem.h"

#include <juce_events/juce_events.h>


namespace
{
    // Shared by the slots of every manager. Each store draws a new number, so storing the same
    // address twice still gives two different slot values, which is what lets restore() notice a
    // reload.
    std::atomic<std::uint32_t> nextCallbackGeneration { 1 };

    /** Removes every subscription of the owner from the "Globals" bus. */
    void unsubscribeFromBus (KVScriptManager* owner)
    {
        if (auto* services = ScriptHostServices::getInstance())
            if (auto* bus = services->getNotificationBus())
                bus->unsubscribeAll (owner);
    }

    // Indexed by the system callback indices, so the order here must match them: a name moved on
    // its own would bind a slot to another callback's code.
    const char* const systemCallbackNames[] =
    {
        "$sysinit", "$sysclean", "$activate", "$deactivate", "$sysEvent_Playhead", "$sysEvent_GlobalTranspose",
        "$beatchanged", "$beatchangedsynced", "$timeline", "$timelineInit"
    };

    const char* const oscCallbackPrefix = "OscMessageReceived$";
}


//==============================================================================
void KVScriptManager::CallbackSlot::set (int address) noexcept
{
    // The generation takes the upper 32 bits and the address the lower 32. Address 640 under
    // generation 5 is stored as 0x0000000500000280, and -1 as 0x00000005ffffffff. The address is
    // cast to 32 bits unsigned first, because a sign-extended -1 would overwrite the generation.
    const std::uint64_t generation = nextCallbackGeneration.fetch_add (1);
    bits.store ((generation << 32) | (std::uint32_t) address);
}

// Claims the callback for one caller: the slot reads as empty until restore() puts the token back.
// False means that there is no callback, that another caller holds it, or that the slot changed
// during the attempt; callers then skip the event.
bool KVScriptManager::CallbackSlot::take (int& address, std::uint64_t& token) noexcept
{
    auto current = bits.load();

    if (addressOf (current) < 0)
        return false;

    // Only the address half becomes -1. The generation stays, so restore() can tell its own parked
    // value from one stored by a later set().
    const auto parked = (current & 0xffffffff00000000ull) | 0xffffffffull;

    if (! bits.compare_exchange_strong (current, parked))
        return false;

    address = addressOf (current);
    // The token is the whole word from before the claim, so it carries both the address to put
    // back and the generation to check.
    token = current;
    return true;
}

void KVScriptManager::CallbackSlot::restore (std::uint64_t token) noexcept
{
    // Only into the generation it was taken from: a program loaded or reset meanwhile
    // has stored a new generation, and keeps its own address (or -1).
    std::uint64_t parked = (token & 0xffffffff00000000ull) | 0xffffffffull;
    // A token of 0x0000000500000280 goes back only over 0x00000005ffffffff. If set() has stored
    // generation 6 meanwhile, the exchange fails and the slot keeps its new value, so the failure
    // needs no handling.
    bits.compare_exchange_strong (parked, token);
}

//==============================================================================
KVScriptManager::KVScriptManager (const juce::String& name, const juce::String& kind)
    : KVScriptManager (nullptr, name, kind)
{
}

KVScriptManager::KVScriptManager (OSCAddressHandler& sharedOSCTable, const juce::String& name, const juce::String& kind)
    : KVScriptManager (&sharedOSCTable, name, kind)
{
}

// Both public constructors end here. A table of its own is made only when none is shared, and
// oscTable reads ownOSCTable while being initialised, so ownOSCTable has to be declared before it
// in the class.
KVScriptManager::KVScriptManager (OSCAddressHandler* sharedOSCTable, const juce::String& name, const juce::String& kind)
    : displayName (name), kindWord (kind),
      ownOSCTable (sharedOSCTable == nullptr ? std::make_unique<OSCAddressHandler>() : nullptr),
      oscTable (sharedOSCTable != nullptr ? sharedOSCTable : ownOSCTable.get())
{
    // The engine comes first because the generator manager is given its pointer; the destructor
    // releases the two in the opposite order.
    engine = std::make_unique<RuntimeEngine> (this);
    generators = std::make_unique<FunctionGeneratorManager> (engine.get());
    ScriptOwnerRegistry::add (*this);

    // With -1 in every slot, events are ignored until resolveSystemCallbacks() finds addresses in
    // a loaded program.
    for (auto& slot : systemCallbacks)
        slot = -1;
}

KVScriptManager::~KVScriptManager()
{
    // Everything that can call in from outside is cut off before the engine goes: OSC handlers,
    // bus subscriptions, the registry, and the lifeline through which queued lambdas reach this
    // object.
    unregisterOSCHandlers();

    unsubscribeFromBus (this);
    ScriptOwnerRegistry::remove (*this);
    detachLifeline();
    scriptEditorWindow.reset();

    // A callback still running on the script thread may report an error and stop this
    // owner: let it end while the engine and the generators still exist.
    generators->stopTimer();
    // The stop request must precede the wait, or a callback in an endless loop would keep the
    // destructor waiting.
    engine->requestStop();
    engine->waitForRunToEnd();

    generators.reset();
    engine.reset();

    // A shared table belongs to the rackspace: only this script's entries left it above.
    if (ownOSCTable != nullptr)
        ownOSCTable->clearAllHandlers();
}

juce::String KVScriptManager::getMessagePrefix() const
{
    // An owner named "Lead" of kind "Rackspace" gives "Lead (Rackspace) - ", ready to be put
    // before a log message.
    return getScriptOwnerName() + " (" + getScriptOwnerKindName() + ") - ";
}

juce::String KVScriptManager::getScriptOwnerKindName() const
{
    // A word given at construction wins; the general word for the owner kind is only looked up
    // when there is none.
    if (kindWord.isNotEmpty())
        return kindWord;

    return ScriptOwnerKinds::getKindWord (getScriptOwnerKind());
}

juce::String KVScriptManager::getSystemCallbackName (int index)
{
    return juce::isPositiveAndBelow (index, (int) numSystemCallbacks) ? juce::String (systemCallbackNames[index]) : juce::String();
}

//==============================================================================
juce::String KVScriptManager::getScriptPrelude()
{
    return HostPreludes::build (getScriptOwnerKind(), *engine);
}

int KVScriptManager::getNumBuiltinDeclarations()
{
    return HostPreludes::getNumDeclarations (getScriptOwnerKind());
}

SystemFunctionInfo KVScriptManager::getBuiltinDeclaration (int index)
{
    return HostPreludes::getDeclaration (getScriptOwnerKind(), index);
}

void KVScriptManager::scriptStarted()
{
    // Runs from runInitialization() after $sysinit and $timelineInit, so generators created by
    // those callbacks are there when the addresses are resolved.
    generators->resolveCallbackAddresses();
}

//==============================================================================
bool KVScriptManager::setSource (const juce::String& text)
{
    {
        const juce::ScopedLock sl (scriptLock);
        scriptSource = text;
        // The document belongs to the previous text, so it is dropped under the same lock and no
        // reader can pair it with the new source.
        compiledDocument = nullptr;
    }

    // An open editor shows a source replaced from outside it (a gig or rackspace read).
    if (scriptEditorWindow != nullptr && juce::MessageManager::existsAndIsCurrentThread()
        && scriptEditorWindow->getContent() != text)
        scriptEditorWindow->loadContent (text);

    // Text made only of whitespace counts as no script; compile() goes no further when this is
    // false.
    return text.trim().isNotEmpty();
}

juce::String KVScriptManager::getSourceForDocument() const
{
    // Edits typed but not compiled yet are kept: they are compiled at the next load.
    if (scriptEditorWindow != nullptr && juce::MessageManager::existsAndIsCurrentThread())
        return scriptEditorWindow->getContent();

    // Without an editor, or on a thread other than the message thread, the stored source is used,
    // as the window may only be asked on the message thread.
    return getSource();
}

juce::String KVScriptManager::getSource() const
{
    const juce::ScopedLock sl (scriptLock);
    return scriptSource;
}

bool KVScriptManager::hasScript() const
{
    const juce::ScopedLock sl (scriptLock);
    return scriptSource.trim().isNotEmpty();
}

juce::String KVScriptManager::getCompiledScript() const
{
    std::shared_ptr<const juce::XmlElement> document;

    {
        const juce::ScopedLock sl (scriptLock);
        // Only the pointer is copied under the lock. The copy keeps the document alive if another
        // thread replaces it, so the slow conversion to text can run unlocked.
        document = compiledDocument;
    }

    return document != nullptr ? document->toString() : juce::String();
}

namespace
{
// Whether the last initialization run on this thread (the message thread) was stopped
// by the watchdog, as against stopped by a run-time error of its own.
thread_local bool synchronousRunExpiredOnThisThread = false;
} // namespace

int KVScriptManager::getSystemCallbackAddress (int index) const noexcept
{
    // An index out of range gives -1, the same answer as for a callback the script does not
    // define.
    return juce::isPositiveAndBelow (index, (int) numSystemCallbacks) ? (int) systemCallbacks[index] : -1;
}

juce::Array<int> KVScriptManager::getInitializationCallbacks() const
{
    const juce::ScopedLock sl (scriptLock);
    // Returns a copy, so runInitialization() can walk it while a script error clears the member
    // list.
    return initializationCallbacks;
}

// Runs a system callback to its end on the calling thread. The slot stays claimed throughout, so
// the same event raised from inside the callback finds it empty and is skipped.
void KVScriptManager::runSynchronously (int index)
{
    int address;
    std::uint64_t token;

    // The callback cannot enter itself again while it runs.
    if (systemCallbacks[index].take (address, token))
    {
        bool expired = false;

        {
            // It runs on the message thread: a script that never ends there is stopped
            // by a watchdog of its own, and the run says so in the log.
            ScriptRunWatchdog watchdog;
            const ScriptRunWatchdog::ThreadAttachment watched (watchdog);
            engine->execute (address);
            // The count has to be read while the watchdog still exists, hence the flag declared
            // outside this block.
            expired = watchdog.getNumStoppedRuns() > 0;
        }

        // If the run itself stopped the script, the slots were emptied under new generations; this
        // restore then fails and the dead address does not come back.
        systemCallbacks[index].restore (token);

        // When $sysinit expires, the stop below empties the slots, so $timelineInit is never
        // claimed and cannot overwrite the flag with false before compile() reads it.
        if (index != syscleanCallbackIndex)
            synchronousRunExpiredOnThisThread = expired;

        // The clean-up runs before the old program is torn down anyway; a script
        // stopped while it starts stays stopped until it is compiled again.
        if (expired && index != syscleanCallbackIndex)
            stopScript (false);
    }
}

// The first reset already empties the callback bindings, OSC handlers included, so
// unregisterOSCHandlers() finds the id at -1 and returns unless something registered in between.
// The engine is reset again once the generators have been cleared.
void KVScriptManager::tearDownProgram()
{
    resetVirtualMachine();
    unregisterOSCHandlers();
    releaseEventSources();
    resetVirtualMachine();
}

KVScriptManager::CompileResult& KVScriptManager::compile (CompileResult& result, bool shouldRunInitialization)
{
    // The caller's object may hold an earlier compile's message and error position, so it is
    // emptied before anything else.
    result = CompileResult();
    juce::String errorText;

    stopGeneratorTimer();

    // Compiling any script drops the queued callbacks of every script.
    if (auto* scheduler = ScriptCallbackScheduler::getInstance())
        scheduler->clearQueues (false);

    // A callback of this script still running (perhaps in an endless loop) is halted;
    // its cleanup is then skipped, as the engine refuses runs until the next load.
    engine->haltRunInProgress();
    // The old program's $sysclean has to run before the teardown, which empties its slot and
    // resets the engine it needs.
    runSynchronously (syscleanCallbackIndex);
    tearDownProgram();

    const auto source = getSource();

    if (source.trim().isEmpty())
    {
        errorText = "Nothing to compile, but the answer is still 42 :)";
        result.status = CompileStatus::nothingCompiled;
    }
    else
    {
        try
        {
            // Evaluated left to right: nothing is compiled while compiling is disabled or the text
            // is blank. If a step gives false without throwing, the result keeps the values of a
            // fresh CompileResult and no initialization runs.
            if (compileEnabled.load() && setSource (source) && compileSource())
            {
                result.message = juce::Time::getCurrentTime().toString (true, true, true, false)
                                   + ": Compilation successful.";
                result.status = CompileStatus::succeeded;
                // Set before the initialization, because a callback that fails or overruns there
                // clears it through stopScript(); setting it afterwards would switch a stopped
                // script on again.
                scriptingEnabled = true;

                if (shouldRunInitialization)
                {
                    // The flag belongs to the thread, not to this script, so it may still be true
                    // from an earlier compile.
                    synchronousRunExpiredOnThisThread = false;
                    runInitialization();

                    // Only the watchdog's stop: a run-time error in the initialization
                    // stops the script too, and is reported as such in the log.
                    if (synchronousRunExpiredOnThisThread)
                    {
                        result.message << "\nThe script was stopped: its initialization ran longer than "
                                       << ScriptRunWatchdog::getLimitMs() << " ms.";
                        // Overrides the success set above. The message keeps its success line,
                        // since the compile itself went through, and gains the reason for the
                        // stop.
                        result.status = CompileStatus::failed;
                    }
                }
            }
        }
        catch (const KVScriptLanguageException& e)
        {
            // Of the exceptions caught here, only this one carries a position, so only this branch
            // fills in line and column.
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
            // A program that compiled but could not be loaded arrives here too, since
            // compileSource() turns that error into std::invalid_argument.
            errorText = juce::String::fromUTF8 (e.what());
        }
        catch (const KVPluginBlockRuntimeException& e)
        {
            errorText = juce::String::fromUTF8 (e.what());
            result.status = CompileStatus::failed;

            stopGeneratorTimer();

            if (auto* scheduler = ScriptCallbackScheduler::getInstance())
                scheduler->clearQueues (false);

            // The exception may come after the new program was loaded and bound, so timer, queue
            // and program are taken down again rather than left half started.
            tearDownProgram();
        }
    }

    // An error text replaces any message set so far, including the success line when an exception
    // came out of the initialization.
    if (errorText.isNotEmpty())
        result.message = errorText;

    return result;
}

// Builds the program from the stored source and loads it into the engine. False means there was no
// source or the compiler gave no program; errors leave as exceptions for compile() to sort by
// type.
bool KVScriptManager::compileSource()
{
    unsubscribeFromBus (this);

    prepareForCompile();

    {
        const juce::ScopedLock sl (scriptLock);
        // Cleared before compiling, so a failed compile cannot leave the previous program's
        // document behind.
        compiledDocument = nullptr;
    }

    bool loaded = false;

    if (hasScript())
    {
        KVScriptCompiler::Request request;
        request.ownerKind = getScriptOwnerKind();
        request.messagePrefix = getMessagePrefix();
        request.prelude = getScriptPrelude();
        request.source = getSource();
        // The request only points at the member, whose contents serve this one compile; every way
        // out below clears it.
        request.sourceFiles = &sourceFiles;

        // A folder set earlier is kept; the default is filled in only when there is none.
        if (sourceFiles.getScriptsFolder() == juce::File())
            sourceFiles.setScriptsFolder (juce::File (getScriptsFolder()));

        if (auto* services = ScriptHostServices::getInstance())
        {
            sourceFiles.setCurrentRigName (services->getCurrentRigName());
            request.controlAliases = [services] (const juce::String& alias) { return services->lookupRigControlAlias (alias); };
        }

        request.keepSourceLines = RuntimeFlags::kvscriptKeepLineInfoAtRuntime;
        request.warnDoubleUninitialized = RuntimeFlags::kvscriptWarnDoubleUninitialized;
        request.autoloadWarningsDisabled = RuntimeFlags::kvscriptAutoloadWarningsDisabled;

        KVScriptCompiler::Result compiled;

        try
        {
            compiled = KVScriptCompiler::compileSource (request);
        }
        catch (...)
        {
            sourceFiles.clear();
            // Rethrown unchanged, so compile() still sees the original type and can report line
            // and column.
            throw;
        }

        if (compiled.program != nullptr)
        {
            {
                const juce::ScopedLock sl (scriptLock);
                compiledDocument = compiled.document;
            }

            // A program that calls a system function this owner does not provide is not
            // loaded: the compile fails with the name, and the script log says so.
            try
            {
                engine->loadProgram (*compiled.program);
            }
            catch (const KVScriptRuntimeException& e)
            {
                const auto problem = juce::String::fromUTF8 (e.what());
                ScriptRuntimeLog::postScriptLogLine (getMessagePrefix() + problem, true);
                sourceFiles.clear();
                // compile() has no handler for KVScriptRuntimeException, so the error is passed on
                // as a type it does catch. The text stays UTF-8 in both directions.
                throw std::invalid_argument (problem.toStdString());
            }

            loaded = true;
        }
    }

    sourceFiles.clear();
    return loaded;
}

// Starts a freshly loaded program. Order matters: addresses are resolved before any callback is
// run, $sysinit goes before $timelineInit, and the script's own initialization blocks follow once
// the generators have their addresses.
void KVScriptManager::runInitialization()
{
    bindEventSources();
    resolveSystemCallbacks();

    runSynchronously (sysinitCallbackIndex);
    runSynchronously (timelineInitCallbackIndex);

    scriptStarted();

    const bool isScriptlet = getScriptOwnerKind() == ScriptOwnerKind::scriptlet;

    // If $sysinit or $timelineInit was stopped by the watchdog, stopScript() has already emptied
    // this list and no block runs.
    for (auto address : getInitializationCallbacks())
    {
        if (address < 0)
            continue;

        // A scriptlet's blocks finish here, one after another, before the function goes on; other
        // owners have theirs queued and may still be waiting for them when it returns.
        if (isScriptlet)
            engine->execute (address);
        else
            engine->executeAsync (address);
    }

    // After every initialization block queued above.
    scheduleScriptCallback ([weak = getLifeline()]
    {
        // Two hops: the scheduled job waits its turn behind the queued blocks, then the message
        // thread applies the values. Both carry only the lifeline, so an owner deleted in between
        // is simply skipped.
        juce::MessageManager::callAsync ([weak]
        {
            weak->callAs<KVScriptManager> ([] (KVScriptManager& m) { m.applyStoredParameterValues(); });
        });
    });

    resolveOwnerCallbacks();
}

void KVScriptManager::resolveSystemCallbacks()
{
    const int lookupOrder[] = { sysinitCallbackIndex, syscleanCallbackIndex, activateCallbackIndex, deactivateCallbackIndex,
                                timelineInitCallbackIndex, playheadCallbackIndex, globalTransposeCallbackIndex, beatChangedCallbackIndex,
                                beatChangedSyncedCallbackIndex, timelineCallbackIndex };

    for (auto index : lookupOrder)
    {
        int address = -1, extraData = 0;
        engine->findCallbackFunction (systemCallbackNames[index], address, extraData);
        // The address starts at -1 and is stored without looking at the lookup's return value, so
        // a callback missing from this program also replaces an address left from the one before.
        systemCallbacks[index] = address;
    }

    juce::Array<int> blocks;

    // Blocks are numbered from 0 without gaps and the first missing number ends the search: with
    // blocks 0, 1 and 3 defined, the lookup of 2 fails and 3 is not reached.
    for (int i = 0;; ++i)
    {
        int address = -1, extraData = 0;

        if (! engine->findCallbackFunction ("$initialization" + juce::String (i), address, extraData))
            break;

        blocks.add (address);
    }

    {
        const juce::ScopedLock sl (scriptLock);
        // The list is built outside the lock and put in place in one step, so readers see the old
        // list or the complete new one.
        initializationCallbacks = blocks;
    }

    registerOSCCallbacks();
}

void KVScriptManager::clearCallbackBindings()
{
    // A script error can bring a stop here on another thread; the bus is then left alone, and
    // compileSource() unsubscribes again before the next program.
    if (juce::MessageManager::existsAndIsCurrentThread())
        unsubscribeFromBus (this);

    // Storing -1 draws a new generation even for a slot claimed at this moment, so the callback
    // now running cannot restore its old address when it ends.
    for (auto& slot : systemCallbacks)
        slot = -1;

    {
        const juce::ScopedLock sl (scriptLock);
        initializationCallbacks.clearQuick();
        initializationCallbacks.minimiseStorageOverheads();
    }

    clearOwnerCallbacks();
    unregisterOSCHandlers();
    // Entries hold code addresses of the program being dropped, so they must not outlive it.
    setTimeline (false, {});
}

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
    // The window is created once and afterwards only hidden, so text typed but not compiled
    // survives closing the editor.
    if (scriptEditorWindow == nullptr)
        scriptEditorWindow = std::make_unique<ScriptEditorWindow> (*this);

    // Refreshes the owner class's declaration table for the editor's help.
    (void) getScriptPrelude();

    scriptEditorWindow->showEditor();
}

void KVScriptManager::hideScriptEditor()
{
    if (scriptEditorWindow != nullptr && scriptEditorWindow->isVisible())
        scriptEditorWindow->setVisible (false);
}

//==============================================================================
void KVScriptManager::fireSystemCallback (int index, const ScriptCallbackDescription& description, const CallbackJobMaker& makeJob)
{
    queueCallback (systemCallbacks[index], description, makeJob);
}

void KVScriptManager::firePlayheadEvent (double value)
{
    // Called on the audio thread too: nothing is built when no callback listens.
    if (systemCallbacks[playheadCallbackIndex] < 0)
        return;

    fireSystemCallback (playheadCallbackIndex, { "$sysEvent_Playhead", value }, [value] (RuntimeEngine& e, int address)
    {
        return e.makeCallbackJob (address, { RuntimeEngine::CallbackArgument::real (value) });
    });
}

void KVScriptManager::fireGlobalTransposeEvent (int value)
{
    // Called on the audio thread too: nothing is built when no callback listens.
    if (systemCallbacks[globalTransposeCallbackIndex] < 0)
        return;

    fireSystemCallback (globalTransposeCallbackIndex, { "$sysEvent_GlobalTranspose", value }, [value] (RuntimeEngine& e, int address)
    {
        return e.makeCallbackJob (address, { RuntimeEngine::CallbackArgument::integer (value) });
    });
}

void KVScriptManager::fireBeatChanged (int bar, int beat)
{
    fireBeatCallback (beatChangedCallbackIndex, "$beatchanged", bar, beat);
}

void KVScriptManager::fireBeatChangedSynced (int bar, int beat)
{
    fireBeatCallback (beatChangedSyncedCallbackIndex, "$beatchangedsynced", bar, beat);
}

void KVScriptManager::fireBeatCallback (int index, const char* name, int bar, int beat)
{
    // Called on the audio thread too: nothing is built when no callback listens.
    if (systemCallbacks[index] < 0)
        return;

    fireSystemCallback (index, { name, bar, beat }, [bar, beat] (RuntimeEngine& e, int address)
    {
        using A = RuntimeEngine::CallbackArgument;
        // The event has no finer position than the beat, so the third argument is 0.
        return e.makeCallbackJob (address, { A::integer (bar), A::integer (beat), A::integer (0) });
    });
}

// Tells whether a beat should reach the script. A listed beat gives true with its action address;
// an unlisted one gives -1, and true only when the timeline wants every beat.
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
    // Tested before the table is searched, so a script without a timeline callback costs no lock
    // and no lookup.
    if (systemCallbacks[timelineCallbackIndex] < 0)
        return;

    int entry;

    // Bar and beat are folded into one key: bar 2, beat 3 gives 2 * 99 + 3 = 201. Whoever fills
    // the table must use the same formula, and keys are distinct as long as beats stay within 1 to
    // 99.
    if (! findTimelineEntry (bar * 99 + beat, entry))
        return;

    fireSystemCallback (timelineCallbackIndex, { "$timeline", bar, beat }, [bar, beat, entry] (RuntimeEngine& e, int address)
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
    // Drops the previous registration first; otherwise a second resolve would leave old handlers
    // calling addresses of an earlier program.
    unregisterOSCHandlers();

    const auto names = engine->getCallbackNamesStartingWith (oscCallbackPrefix);

    if (names.isEmpty())
        return;

    // A new id for this registration (never -1).
    const int id = (int) (juce::Time::getMillisecondCounter() & 0x7fffffff);
    // The mask keeps the id in 31 bits and so non-negative, which leaves -1 free to mean that
    // nothing is registered.
    oscRegistrationId = id;

    for (auto& name : names)
    {
        const int at = name.indexOf (oscCallbackPrefix);
        // What follows the prefix is the OSC address: "OscMessageReceived$/fader1" is cut after 19
        // characters and leaves "/fader1".
        const auto address = at >= 0 ? name.substring (at + (int) std::strlen (oscCallbackPrefix)) : juce::String();

        int codeAddress = -1, extraData = 0;

        if (! engine->findCallbackFunction (name, codeAddress, extraData))
            continue;

        // Runs on the OSC receive thread: copies the message into a job for the script
        // callback thread, and does nothing once the owner is gone.
        oscTable->addRealtimeHandler (address, [weak = getLifeline(), codeAddress, extraData] (const juce::OSCMessage& message)
        {
            // The code address was captured at registration and fits only the program loaded then,
            // which is why each reset of the engine also removes these handlers.
            weak->call ([&] (ScriptOwner& m)
            {
                try
                {
                    scheduleScriptCallback (m.getRuntimeEngine().makeOSCMessageJob (codeAddress, extraData, message));
                }
                catch (...)
                {
                    // A malformed message must not throw into the OSC receive thread, so it is
                    // dropped with a line of output.
                    ScriptRuntimeLog::writeToStandardOutput ("OSC parse exception caught\n");
                }
            });
        }, id);
    }
}

void KVScriptManager::unregisterOSCHandlers()
{
    // The exchange hands the id to a single caller, so two threads stopping the script at once do
    // not both remove handlers, and repeated calls are harmless.
    const int id = oscRegistrationId.exchange (-1);

    if (id == -1)
        return;

    oscTable->removeAllOSCHandlersWithTag (OSCAddressHandler::Table::realtime, id);
    oscTable->removeAllOSCHandlersWithTag (OSCAddressHandler::Table::messageThread, id);
}

// The flag holds for all scripts and is copied into the request at compile time, so changing it
// affects a script only from its next compile.
void KVScriptManager::setKeepLineInfoAtRuntime (bool shouldKeep) noexcept   { RuntimeFlags::kvscriptKeepLineInfoAtRuntime = shouldKeep; }
bool KVScriptManager::getKeepLineInfoAtRuntime() noexcept                   { return RuntimeFlags::kvscriptKeepLineInfoAtRuntime; }

juce::String KVScriptManager::getSourceLocationText (int codeAddress) const
{
    return engine->getSourceLocationText (codeAddress);
}

void KVScriptManager::stopScript (bool keepScriptingEnabled)
{
    // Nothing to stop: no source and no program.
    if (! hasScript() && ! engine->hasProgram())
        return;

    // While this is false, queueCallback() and runCallbackNow() make and run nothing; a successful
    // compile sets it again.
    if (! keepScriptingEnabled)
        scriptingEnabled = false;

    // Asked first, so a callback still running starts to end while its queue, bindings and
    // generators are being removed.
    engine->requestStop();
    stopGeneratorTimer();

    auto* scheduler = ScriptCallbackScheduler::getInstance();

    if (scheduler != nullptr)
        scheduler->clearQueues (false);

    // Bindings go now rather than with the stop job, so events arriving while that job waits find
    // empty slots and queue nothing more.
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

void KVScriptManager::resetVirtualMachine()
{
    engine->resetEngine();
    clearCallbackBindings();

    // Locked only from here on: clearCallbackBindings() takes the lock itself for its list and
    // calls the owner's hook and the OSC table without it.
    const juce::ScopedLock sl (scriptLock);
    compiledDocument = nullptr;
}


void KVScriptManager::enqueueCallback (std::function<void()> job, const ScriptCallbackDescription& description)
{
    auto* scheduler = ScriptCallbackScheduler::getInstance();

    if (scheduler == nullptr)
        return;

    // The line is built for the observer (tests) only.
    if (ScriptCallbackScheduler::getObserver() != nullptr)
    {
        // The scheduler receives a pointer to this local string, so it is valid only during the
        // call.
        const auto line = getScriptOwnerName() + ": " + description.toString();
        scheduler->enqueueOwnerCallback (std::move (job), &line);
    }
    else if (job != nullptr)
    {
        // An empty job means the script is stopped or cannot run. With an observer it is still
        // passed on, so the event is recorded; without one it is dropped here.
        scheduler->enqueueOwnerCallback (std::move (job), nullptr);
    }
}

void KVScriptManager::queueCallback (int address, const ScriptCallbackDescription& description)
{
    if (address < 0)
        return;

    std::function<void()> job;

    if (scriptingEnabled && engine->isRunnable())
        job = engine->makeCallbackJob (address, {});

    enqueueCallback (std::move (job), description);
}

// The slot is claimed only while the job is built, not while it runs, so one callback can be
// queued several times. A second event arriving on another thread during that short claim is
// dropped.
void KVScriptManager::queueCallback (CallbackSlot& slot, const ScriptCallbackDescription& description, const CallbackJobMaker& makeJob)
{
    int address;
    std::uint64_t token;

    if (! slot.take (address, token))
        return;

    std::function<void()> job;

    // Without a maker the callback takes no arguments. When scripting is off the job stays empty
    // and only the observer hears of the event.
    if (scriptingEnabled && engine->isRunnable())
        job = makeJob != nullptr ? makeJob (*engine, address) : engine->makeCallbackJob (address, {});

    enqueueCallback (std::move (job), description);
    slot.restore (token);
}

// Unlike the queued form, this keeps the slot claimed for the whole run, so a callback that
// triggers its own event does not enter itself again.
void KVScriptManager::runCallbackNow (CallbackSlot& slot, const ScriptCallbackDescription& description)
{
    int address;
    std::uint64_t token;

    if (! slot.take (address, token))
        return;

    runCallbackNow (address, description);
    slot.restore (token);
}

void KVScriptManager::runCallbackNow (int address, const ScriptCallbackDescription& description)
{
    if (address < 0)
        return;

    // The observer is told before the engine is asked, so a call to a stopped script is reported
    // as well.
    if (auto* observer = ScriptCallbackScheduler::getObserver())
        observer->callbackRunNow (getScriptOwnerName() + ": " + description.toString());

    if (scriptingEnabled && engine->isRunnable())
        engine->execute (address);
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
    // Flag and table change under one lock, so findTimelineEntry() cannot combine the new table
    // with the old flag.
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
void KVScriptManager::stopAllScripts()
{
    ScriptOwnerRegistry::stopAll();
}

void KVScriptManager::recompileScriptsOnMessageThread (bool forced)
{
    if (! forced)
    {
        auto* store = AppProperties::getInstanceIfCreated();
        auto* file = store != nullptr ? store->getPropertiesFile() : nullptr;

        // Only an option that can be read and is off prevents the recompile; without a properties
        // file it goes ahead.
        if (file != nullptr && ! OptionKeys::readBool (*file, OptionKeys::recompileafterglobalchanges))
            return;
    }

    // The current rackspace's owner is passed as a function, so it is looked up when the registry
    // asks for it; it may be null when the services are gone.
    ScriptOwnerRegistry::recompileAllOnMessageThread ([]() -> KVScriptManager*
    {
        auto* services = ScriptHostServices::getInstance();
        return services != nullptr ? services->getCurrentRackspaceScriptOwner() : nullptr;
    }, forced);
}

//==============================================================================
ScriptPluginParameterListener::ScriptPluginParameterListener (KVScriptManager& scriptOwner, juce::AudioProcessor& p, int callbackAddress)
    : owner (scriptOwner), processor (p), messageThreadId (juce::Thread::getCurrentThreadId())
{
    // Set before listening starts, because a change may come in from another thread at once. The
    // creating thread's id is what later counts as the message thread, so the object has to be
    // created there.
    callbackEntry = callbackAddress;
    startListening (processor);
    startTimer (deliveryIntervalMs);
}

ScriptPluginParameterListener::~ScriptPluginParameterListener()
{
    stopTimer();
    stopListening();
}

void ScriptPluginParameterListener::processorParameterChanged (int parameterIndex, float newValue)
{
    if (callbackEntry < 0)
        return;

    // The thread id is compared directly: asking the message manager takes its lock.
    // A device callback run by the message thread (manual audio devices) queues too.
    if (juce::Thread::getCurrentThreadId() != messageThreadId || AudioThreadMark::isAudioThread())
    {
        // Only index and value are stored here; the script job is built later, off the audio
        // thread.
        pending.push ({ parameterIndex, newValue });
        return;
    }

    // Waiting changes go first to keep their order: if 0.2 is pending for a parameter and 0.8
    // arrives on the message thread, the script sees 0.2 and then 0.8.
    deliverPendingChanges();
    queueScriptJob ({ parameterIndex, newValue });
}

void ScriptPluginParameterListener::deliverPendingChanges()
{
    Change change;

    while (pending.pop (change))
        queueScriptJob (change);
}

void ScriptPluginParameterListener::queueScriptJob (const Change& change)
{
    // Tested again because changes can wait in the queue after the callback address has gone;
    // those are discarded.
    if (callbackEntry < 0)
        return;

    const auto parameterIndex = change.index;
    const auto newValue = change.value;

    // Going through the slot means that a stopped script gets no job, and that the address put
    // back afterwards is still the current one.
    owner.queueCallback (callbackEntry, { "pluginParameterChange", parameterIndex, (double) newValue },
                         [parameterIndex, newValue] (RuntimeEngine& engine, int address)
                         {
                             return engine.makeCallbackJob (address, { RuntimeEngine::CallbackArgument::integer (parameterIndex),
                                                                       RuntimeEngine::CallbackArgument::real ((double) newValue) });
                         });
}
