#pragma once

#include "scripthost/OSCAddressHandler.h"
#include "scripthost/HostPreludes.h"
#include "scripthost/ScriptCallbackDescription.h"
#include "script/compiler/KVScriptCompiler.h"
#include "script/compiler/SourceFileManager.h"
#include "script/vm/ScriptOwner.h"
#include "base/FixedRecordQueue.h"
#include "plugins/ProcessorParameterListener.h"
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

class RuntimeEngine;
class ScriptEditorWindow;
class FunctionGeneratorManager;

/*
    The base of every object that owns a KVScript program: rackspaces (of every kind),
    songs, scriptlet blocks and the gig script.

    It holds the script's source, compiles it after the owner's prelude (the built-in
    types, the constant LocalKVPort and the system functions the owner offers), loads
    the result into its own RuntimeEngine, starts it in a fixed order ("$sysinit", then
    "$timelineInit", then the initialization blocks on the script callback thread),
    fires the system callbacks (play head, transpose, beats, timeline), registers the
    script's OSC callbacks in an OSC resolution table (its own, or the one of the
    rackspace it belongs to, handed over when it is made), records where compiled code came
    from so that run-time errors can name a source line, and stops, clears and
    recompiles scripts. Owners supply what differs through the virtual functions.

    Every live manager is in the process-wide ScriptOwnerRegistry, through which all
    scripts are stopped or recompiled at once.

    Threads: compiling, clearing, the editor and the process-wide operations run on the
    message thread. The fire functions may be called from any thread but the audio
    thread: they build a job and queue it, which allocates (the gig manager hands the
    beats of the audio thread to a thread of its own). With no callback to fire they
    return at once. The run time calls getMessagePrefix,
    getScriptOwnerName, getSourceLocationText, stopScript and the rackspace lookups
    from the thread that runs the script; resetVirtualMachine may run on the script
    callback thread. Jobs that outlive the owner reach it only through its lifeline.
*/
class KVScriptManager : public ScriptOwner
{
public:
    /** The outcome of a compile (line and column -1 when no position is known). */
    using CompileResult = KVScriptCompiler::Result;

    /** The ten system callbacks, in the order of systemCallbacks. */
    enum SystemCallback
    {
        sysinitCallbackIndex,
        syscleanCallbackIndex,
        activateCallbackIndex,
        deactivateCallbackIndex,
        playheadCallbackIndex,
        globalTransposeCallbackIndex,
        beatChangedCallbackIndex,
        beatChangedSyncedCallbackIndex,
        timelineCallbackIndex,
        timelineInitCallbackIndex,
        numSystemCallbacks
    };

    /** The callback name of each system callback ("$sysinit" ...). */
    static juce::String getSystemCallbackName (int index);

    /**
        The code address of one callback, guarded for firing from any thread: a firing
        takes the address (leaving -1, so that a second firing meanwhile is dropped) and
        gives it back afterwards, unless the script was rebound in between (a new
        program, a reset): every store carries a new generation, and the address is
        only given back into the generation it was taken from.
    */
    class CallbackSlot
    {
    public:
        CallbackSlot() noexcept                                 { set (-1); }

        /** The address, -1 when absent or being fired. */
        operator int() const noexcept                           { return addressOf (bits.load()); }

        /** Stores an address (or -1) under a new generation. */
        CallbackSlot& operator= (int address) noexcept          { set (address); return *this; }
        void set (int address) noexcept;

        /** Takes the address for one firing; false when absent or being fired. */
        bool take (int& address, std::uint64_t& token) noexcept;

        /** Gives the address taken with the token back, unless the slot was stored
            meanwhile. */
        void restore (std::uint64_t token) noexcept;

    private:
        static int addressOf (std::uint64_t v) noexcept        { return (int) (std::int32_t) (std::uint32_t) (v & 0xffffffffu); }
        std::atomic<std::uint64_t> bits { 0 };

        JUCE_DECLARE_NON_COPYABLE (CallbackSlot)
    };

    /** An owner with a display name (for example a rackspace's name, or "Gig") and
        the word for its kind (for example "Rackspace", or "GigScript"). */
    explicit KVScriptManager (const juce::String& displayName = {}, const juce::String& kindWord = {});

    /** The same, registering the script's OSC callbacks in the table given (a
        rackspace's, which outlives the manager) instead of a table of its own. */
    KVScriptManager (OSCAddressHandler& sharedOSCTable, const juce::String& displayName, const juce::String& kindWord);

    /** Ends the script's runs (waiting for one in progress) before the engine and the
        generators go. A derived owner whose overrides a run may call should end the
        runs in its own destructor first: getRuntimeEngine().requestStop() followed by
        waitForRunToEnd(), or stopScript. */
    virtual ~KVScriptManager();

    /** The owner's engine. */
    RuntimeEngine& getRuntimeEngine() noexcept override     { return *engine; }

    /** The owner's generators and their tick. */
    FunctionGeneratorManager& getFunctionGeneratorManager() noexcept override     { return *generators; }

    /** The kind of owner; a rackspace unless the owner says otherwise. */
    ScriptOwnerKind getScriptOwnerKind() const override     { return ScriptOwnerKind::rackspace; }

    /** The display name, " (", the kind word and ") - ": the start of every error
        report of this owner. */
    juce::String getMessagePrefix() const override;

    /** The owner's display name. */
    juce::String getScriptOwnerName() const override        { return displayName; }

    /** The rackspace the script refers to: the owner itself, the rackspace that holds
        a scriptlet block, or the current rackspace for the gig script and songs;
        nullptr when there is none. */
    KVScriptRackspace* getOwningRackSpace() override        { return nullptr; }

    /** The scriptlet block when the owner is one, else nullptr. */
    KVScriptletBlock* getScriptletBlock() override          { return nullptr; }

    /** The word for the owner's kind in messages: the word given at construction
        ("Tuner" ...), else the kind's own ("Rackspace", "GlobalRackspace", "Song",
        "GigScript", "Scriptlet"). */
    juce::String getScriptOwnerKindName() const;

    //==============================================================================
    // Owner operations: what each kind of owner does at each step of a script's life.

    /** The first step of every compile; the base clears every callback binding. */
    virtual void prepareForCompile()                    { clearCallbackBindings(); }

    /** Connects the owner's blocks, widgets, devices and messages to a freshly loaded
        script (the first step of starting it). */
    virtual void bindEventSources()                     {}

    /** Called when "$sysinit" and "$timelineInit" have run; the base resolves the
        generators' callbacks. */
    virtual void scriptStarted();

    /** Called on the message thread after the initialization blocks have run. */
    virtual void applyStoredParameterValues()           {}

    /** Marks the document that holds the script changed. */
    virtual void markOwnerChanged()                     {}

    /** Builds the owner's prelude: registers its system functions in the engine and
        in its class's declaration table, and returns the text put before the
        script. */
    virtual juce::String getScriptPrelude();

    /** The size of the owner class's declaration table (the last prelude built for
        any owner of the class). */
    virtual int getNumBuiltinDeclarations();

    /** Entry i of that table. */
    virtual SystemFunctionInfo getBuiltinDeclaration (int index);

    /** The script handles the owner declares for its scripts: (name, symbol type
        number) pairs; empty by default. */
    virtual std::vector<std::pair<juce::String, int>> getHandleDeclarations()     { return {}; }

    /** A state the owner keeps across a recompile of all scripts (a scriptlet's
        parameters), and giving it back afterwards. */
    virtual juce::MemoryBlock captureStateForRecompile()                          { return {}; }
    virtual void restoreStateAfterRecompile (const juce::MemoryBlock&)           {}

    //==============================================================================
    // Source and compiling.

    /** Stores the text as the script's source and forgets the compiled script; an open
        editor's live tab shows it. True when the text is not only white space. */
    bool setSource (const juce::String& text);

    /** The source as last set. */
    juce::String getSource() const;

    /** The source a saved document holds: the text of the editor's live tab while the
        editor exists (typed edits are kept even before they are compiled), else the
        source. Message thread. */
    juce::String getSourceForDocument() const;

    /** Whether the source holds more than white space. */
    bool hasScript() const;

    /** The compiled-script document of the last successful compile as text, else
        empty. */
    juce::String getCompiledScript() const;

    /** While false, compile never runs the compiler (an owner being restored from a
        file sets it false until its source is in place). */
    std::atomic<bool> compileEnabled { true };

    void setCompileEnabled (bool shouldCompile) noexcept        { compileEnabled = shouldCompile; }
    bool isCompileEnabled() const noexcept                      { return compileEnabled.load(); }

    /** The whole compile cycle: drops every queued script callback, runs "$sysclean" of
        the previous program, unloads it, compiles the source after the prelude, loads
        it and, when asked, starts it. Compile errors end up in the result; other
        exceptions pass on. An owner may add its own steps around the base's. Message
        thread. */
    virtual CompileResult& compile (CompileResult& result, bool runInitialization);

    /** The owner's include resolution (Scripts folder and rig). */
    SourceFileManager& getSourceFileManager() noexcept          { return sourceFiles; }

    /** Starts a freshly loaded script: binds the event sources, resolves the system
        callbacks (registering the OSC callbacks), runs "$sysinit" and "$timelineInit"
        here, then queues the initialization blocks (run here for a scriptlet), queues
        the stored parameter values, and resolves the owner's callbacks. */
    void runInitialization();

    /** Looks the ten system callbacks and the initialization blocks up in the loaded
        program, then registers the OSC callbacks. */
    void resolveSystemCallbacks();

    /** Removes every message subscription, sets every system callback to -1, forgets
        the initialization blocks and the owner's callbacks, unregisters the OSC
        callbacks and empties the timeline. */
    void clearCallbackBindings();

    /** Empties the source and unloads the script; hides the editor. Message thread. */
    virtual void clearScript();

    /** Shows the script editor (created on first use); hides it. Message thread. */
    void showScriptEditor();
    void hideScriptEditor();
    ScriptEditorWindow* getScriptEditorWindow() const noexcept  { return scriptEditorWindow.get(); }

    /** The editor window's placement, saved with the owner. */
    juce::String scriptWindowState;

    /** The code address of a system callback, -1 when absent. */
    int getSystemCallbackAddress (int index) const noexcept;

    /** The code addresses of the initialization blocks, in order. */
    juce::Array<int> getInitializationCallbacks() const;

    //==============================================================================
    // Firing system callbacks; any thread but the audio thread: each queues a
    // job with the callback's arguments on the script callback thread (and shows it
    // to the callback observer, when there is one: "$beatchanged 1 2" ...). Nothing
    // happens when the script has no such callback, while the same callback is being
    // fired on another thread, or while the owners' callbacks are stopped. The
    // timeline callback fires only on beats with an entry, or on every beat with the
    // every-beat flag.

    void firePlayheadEvent (double value);
    void fireGlobalTransposeEvent (int value);
    void fireBeatChanged (int bar, int beat);
    void fireBeatChangedSynced (int bar, int beat);
    void fireTimelineEvent (int bar, int beat);

    //==============================================================================
    // OSC callbacks of the script.

    /** Registers a real-time handler for every "OscMessageReceived$" callback of the
        loaded program, under a new registration id. */
    void registerOSCCallbacks();

    /** The registration id of the script's OSC handlers, -1 when none. */
    int getOSCRegistrationId() const noexcept                   { return oscRegistrationId.load(); }

    /** The OSC resolution table the script's callbacks are registered in. */
    OSCAddressHandler& getOSCTable() const noexcept             { return *oscTable; }

    /** Whether an address of that table starts with "/" + handle + "/" (false for an
        empty handle). */
    bool isHandleInUse (const juce::String& handle) const       { return oscTable->isHandleInUse (handle); }

    //==============================================================================
    // Every live manager (ScriptOwnerRegistry).

    /** Stops every script (scripting stays enabled, nothing is logged). Message
        thread. */
    static void stopAllScripts();

    /** Recompiles every script on the message thread (unless forced, only when the
        option "recompileafterglobalchanges" is on) and waits until that is done. Any
        thread. */
    static void recompileScriptsOnMessageThread (bool forced);

    //==============================================================================
    /** "Error near line " + line + " in file: " + source for the statement that
        contains the code address, or "No source information available - check
        KVScript options" when the loaded program has no line records (they are kept
        only while the option "kvscriptkeeplineinfoatruntime" is on at compile time). */
    juce::String getSourceLocationText (int codeAddress) const;

    /** The process-wide option "kvscriptkeeplineinfoatruntime"
        (RuntimeFlags::kvscriptKeepLineInfoAtRuntime): keep source line records for
        run-time error reports. Any thread. */
    static void setKeepLineInfoAtRuntime (bool shouldKeep) noexcept;
    static bool getKeepLineInfoAtRuntime() noexcept;

    //==============================================================================
    /** Stops the owner's script: the generator timer stops, the callback queues are
        emptied, the generators are released, and the engine is reset on the script
        callback thread (synchronously when called on the message thread). With
        keepScriptingEnabled false the script stays disabled until it is compiled
        again. The run time calls it with false when a run-time error stops the
        script, possibly from inside a run (which ends right after) and possibly twice
        for one error. */
    void stopScript (bool keepScriptingEnabled) override;

    /** Clears the owner's engine: program freed, SP, FP and base addresses 0. */
    void resetVirtualMachine() override;

    /** Stops the generator tick when it runs. */
    void stopGeneratorTimer();

    /** Releases what the script is bound to; the base clears the generators. */
    virtual void releaseEventSources();

    /** False once a run-time error (or a stop without keeping scripting enabled)
        has disabled the owner's scripting. */
    bool isScriptingEnabled() const noexcept            { return scriptingEnabled; }

    //==============================================================================
    // What the rackspace engine uses of every owner. While a variation switch holds
    // the script callbacks, the ones queued wait on the scheduler's side queue.

    /** Looks the owner's own callbacks up in the compiled program. */
    virtual void resolveOwnerCallbacks() {}

    /** Forgets the owner's own callbacks. */
    virtual void clearOwnerCallbacks() {}

    /** Removes the OSC handlers the script registered. Any thread. */
    void unregisterOSCHandlers();

    /** Queues the callback at the address on the script callback thread when the
        owner's program is runnable, and shows it to the callback observer (nothing for
        -1, nothing while the owners' callbacks are stopped). */
    void queueCallback (int address, const ScriptCallbackDescription& description);

    /** Runs the callback at the address on the calling thread when the owner's
        program is runnable, and shows it to the callback observer (nothing for -1). */
    void runCallbackNow (int address, const ScriptCallbackDescription& description);

    /** Makes the job that runs the callback at the address with its arguments. */
    using CallbackJobMaker = std::function<std::function<void()> (RuntimeEngine&, int address)>;

    /** Queues the callback held in the slot, as queueCallback does, with the job that
        makeJob builds (none: the callback without arguments). The slot's address is
        parked while the job is handed over, so that the callback cannot be queued
        twice at once, and is given back only when the slot was not stored meanwhile
        (a recompile keeps the new program's address). Any thread. */
    void queueCallback (CallbackSlot& slot, const ScriptCallbackDescription& description, const CallbackJobMaker& makeJob = {});

    /** Runs the callback held in the slot on the calling thread, as runCallbackNow
        does; the slot's address is parked while it runs, so that it cannot start
        itself again. */
    void runCallbackNow (CallbackSlot& slot, const ScriptCallbackDescription& description);

    /** The system callbacks' code addresses (-1: none), in the order of
        SystemCallback, and three of them by name. */
    CallbackSlot systemCallbacks[numSystemCallbacks];
    CallbackSlot& activateCallback = systemCallbacks[activateCallbackIndex];
    CallbackSlot& deactivateCallback = systemCallbacks[deactivateCallbackIndex];
    CallbackSlot& sysCleanCallback = systemCallbacks[syscleanCallbackIndex];
    CallbackSlot& playheadCallback = systemCallbacks[playheadCallbackIndex];
    CallbackSlot& globalTransposeCallback = systemCallbacks[globalTransposeCallbackIndex];
    CallbackSlot& beatChangedCallback = systemCallbacks[beatChangedCallbackIndex];
    CallbackSlot& beatChangedSyncedCallback = systemCallbacks[beatChangedSyncedCallbackIndex];
    CallbackSlot& timelineCallback = systemCallbacks[timelineCallbackIndex];

    /** Replaces the timeline table (event key -> action code address) and the
        every-beat flag. */
    void setTimeline (bool everyBeat, const std::map<int, int>& table) override;

    /** The timeline table and flag. */
    std::map<int, int> getTimelineTable() const;
    bool isTimelineEveryBeat() const;

protected:
    juce::String displayName, kindWord;
    std::atomic<bool> scriptingEnabled { true };

private:
    KVScriptManager (OSCAddressHandler* sharedOSCTable, const juce::String& displayName, const juce::String& kindWord);

    bool compileSource();
    void fireSystemCallback (int index, const ScriptCallbackDescription& description, const CallbackJobMaker& makeJob);
    /** The two beat callbacks (plain and synced): bar, beat and 0 for the callback at index. */
    void fireBeatCallback (int index, const char* name, int bar, int beat);
    void enqueueCallback (std::function<void()> job, const ScriptCallbackDescription& description);
    bool findTimelineEntry (int key, int& entry) const;
    void runSynchronously (int index);
    void tearDownProgram();

    std::unique_ptr<RuntimeEngine> engine;
    std::unique_ptr<FunctionGeneratorManager> generators;

    mutable juce::CriticalSection scriptLock;
    juce::String scriptSource;
    std::shared_ptr<const juce::XmlElement> compiledDocument;
    SourceFileManager sourceFiles;
    juce::Array<int> initializationCallbacks;
    std::atomic<int> oscRegistrationId { -1 };
    std::unique_ptr<OSCAddressHandler> ownOSCTable;   ///< null when registering in a shared table
    OSCAddressHandler* oscTable = nullptr;
    std::unique_ptr<ScriptEditorWindow> scriptEditorWindow;

    std::map<int, int> timelineTable;
    bool timelineEveryBeat = false;
    mutable juce::CriticalSection timelineLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVScriptManager)
};

/**
    Tells the rackspace script about changes of one block's parameters: each change
    queues the script's "<handle>_pluginParameterChange" callback with the parameter
    index and the value, once and in the order reported.

    Plug-ins report on whatever thread changes a parameter, mostly the audio thread.
    A report from any thread but the message thread (or from a device callback the
    message thread runs) only puts the index and the value
    into a fixed-record lock-free queue (no allocation, no lock); a timer on the
    message thread takes them out and queues the script's jobs. A report on the message
    thread first delivers what is waiting, then queues its own job at once. A change
    that finds the queue full is counted as dropped.

    Made by the rackspace when its compiled script has the callback, owned by the
    rackspace, and removed from the processor when destroyed (before the processor).

    Threads: parameter changes arrive on any thread; made, delivered and destroyed on
    the message thread.
*/
class ScriptPluginParameterListener : private ProcessorParameterListener,
                                      private juce::Timer
{
public:
    ScriptPluginParameterListener (KVScriptManager& owner, juce::AudioProcessor& processor, int callbackAddress);
    ~ScriptPluginParameterListener() override;

    /** Queues or runs the callback for one change (what a parameter report runs). */
    void processorParameterChanged (int parameterIndex, float newValue) override;

    int getCallbackAddress() const noexcept     { return callbackEntry; }

    /** Queues the script jobs of every change reported so far (the timer does it
        otherwise). Message thread. */
    void deliverPendingChanges();

    /** Changes lost because the queue was full, since creation. */
    juce::int64 getNumDroppedChanges() const noexcept   { return pending.getNumDropped(); }

    /** How often the changes reported on other threads are delivered. */
    static constexpr int deliveryIntervalMs = 10;

private:
    struct Change
    {
        int index = 0;
        float value = 0.0f;
    };

    void timerCallback() override   { deliverPendingChanges(); }
    void queueScriptJob (const Change&);

    KVScriptManager& owner;
    juce::AudioProcessor& processor;
    KVScriptManager::CallbackSlot callbackEntry;
    const juce::Thread::ThreadID messageThreadId;
    FixedRecordQueue<Change, 1024> pending;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptPluginParameterListener)
};
