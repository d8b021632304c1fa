#pragma once

#include "script/host/OSCAddressHandler.h"
#include "script/host/HostPreludes.h"
#include "script/compiler/SourceFileManager.h"
#include <juce_core/juce_core.h>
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
class KVScriptRackspace;
class KVScriptletBlock;

/*
    The base of every object that owns a KVScript program: rackspaces (of every kind),
    songs, scriptlet blocks and the gig script.

    It holds the script's source, compiles it after the owner's prelude (the built-in
    types, the constant LocalKVPort and the system functions the owner offers), loads
    the result into its own RuntimeEngine, starts it in a fixed order ("$sysinit", then
    "$timelineInit", then the initialization blocks on the script callback thread),
    fires the system callbacks (play head, transpose, beats, timeline), registers the
    script's OSC callbacks in its OSC address tables, records where compiled code came
    from so that run-time errors can name a source line, and stops, clears and
    recompiles scripts. Owners supply what differs through the virtual functions.

    Every live manager is in one process-wide set, through which all scripts are
    stopped or recompiled at once.

    Threads: compiling, clearing, the editor and the process-wide operations run on the
    message thread. The fire functions may be called from any thread but the audio
    thread: they build a job and queue it, which allocates (the gig manager hands the
    beats of the audio thread to a thread of its own). With no callback to fire they
    return at once. The run time calls getMessagePrefix,
    getScriptOwnerName, getSourceLocationText, stopScript and the rackspace lookups
    from the thread that runs the script; resetVirtualMachine may run on the script
    callback thread. Jobs that outlive the owner reach it only through its lifeline.
*/
class KVScriptManager : public OSCAddressHandler
{
public:
    /** The outcome of a compile: status 0 nothing compiled, 1 errors, 2 success; line
        and column -1 when no position is known. */
    struct CompileResult
    {
        juce::String message { "Errors found during compilation." };
        int status = 1;
        int line = -1;
        int column = -1;
    };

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

    /** The kinds of script owner, as the compiler numbers them. */
    enum EntityKind
    {
        entityUnknown = 0,
        entityRackspace = 1,
        entityGlobalRackspace = 2,
        entitySong = 4,
        entityScriptlet = 8,
        entityGigScript = 16
    };

    /** An owner with a display name (for example a rackspace's name, or "Gig") and
        the word for its kind (for example "Rackspace", or "GigScript"). */
    explicit KVScriptManager (const juce::String& displayName = {}, const juce::String& kindWord = {});

    /** Ends the script's runs (waiting for one in progress) before the engine and the
        generators go. A derived owner whose overrides a run may call should end the
        runs in its own destructor first: getRuntimeEngine().requestStop() followed by
        waitForRunToEnd(), or stopScript. */
    virtual ~KVScriptManager();

    /** The owner's engine. */
    RuntimeEngine& getRuntimeEngine() noexcept          { return *engine; }

    /** The owner's generators and their tick. */
    FunctionGeneratorManager& getFunctionGeneratorManager() noexcept     { return *generators; }

    /** The kind of owner (rackspace, global rackspace, song, scriptlet, gig script). */
    virtual int getScriptEntityKind() const             { return entityUnknown; }

    /** The display name, " (", the kind word and ") - ": the start of every error
        report of this owner. */
    virtual juce::String getMessagePrefix() const;

    /** The owner's display name. */
    virtual juce::String getScriptOwnerName() const     { return displayName; }

    /** The rackspace the script refers to: the owner itself, the rackspace that holds
        a scriptlet block, or the current rackspace for the gig script and songs;
        nullptr when there is none. */
    virtual KVScriptRackspace* getOwningRackSpace()     { return nullptr; }

    /** The scriptlet block when the owner is one, else nullptr. */
    virtual KVScriptletBlock* getScriptletBlock()       { return nullptr; }

    /** The word for the owner's kind in messages: "Rackspace", "GlobalRackspace",
        "Tuner", "Song", "GigScript", "Scriptlet". */
    virtual juce::String getScriptOwnerKindName() const;

    /** Which prelude the owner's scripts are compiled with; by default the one that
        getScriptEntityKind, else getScriptOwnerKind, names. */
    virtual HostPreludes::Kind getPreludeKind() const;

    /** The compiler's number of the owner's kind (entityRackspace ...), from
        getScriptEntityKind, else from getScriptOwnerKind. */
    int getCompilerEntityKind() const;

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

    /** Stores the text as the script's source and forgets the compiled script; true
        when the text is not only white space. */
    bool setSource (const juce::String& text);

    /** The source as last set. */
    juce::String getSource() const;

    /** Whether the source holds more than white space. */
    bool hasScript() const;

    /** The compiled-script document of the last successful compile, else empty. */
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
    // job with the callback's arguments on the script callback thread and records it
    // in the callback journal (owner + ": $beatchanged 1 2" ...). Nothing happens when
    // the script has no such callback, while the same callback is being fired on
    // another thread, or while the journal is marked stopped. The timeline callback
    // fires only on beats with an entry, or on every beat with the every-beat flag.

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

    //==============================================================================
    // Every live manager.

    /** Stops every script (scripting stays enabled, nothing is logged). Message
        thread. */
    static void stopAllScripts();

    /** Recompiles every script on the message thread (unless forced, only when the
        option "recompileafterglobalchanges" is on) and waits until that is done. Any
        thread. */
    static void recompileScriptsOnMessageThread (bool forced);

    /** The recompile of every script: the current rackspace last. Message thread. */
    static void recompileAllScriptsJob (bool forced, bool& done);

    /** Recompiles one script, with lines in the script log. Message thread. */
    static void recompileScriptWithLog (KVScriptManager& manager);

    /** The live managers, ordered by address. Message thread. */
    static std::vector<KVScriptManager*> getAllScriptManagers();

    /** Whether the manager is alive. */
    static bool isLive (KVScriptManager* manager);

    //==============================================================================
    /** Records that the statement at the code address comes from that line of that
        source; nothing is recorded unless line information is kept at run time. */
    void addSourceLineInfo (int codeAddress, const juce::String& sourceName, int line);

    /** "Error near line " + line + " in file: " + source for the statement that
        contains the code address, or "No source information available - check
        KVScript options" when no records were kept. */
    juce::String getSourceLocationText (int codeAddress) const;

    /** Forgets the source line records (before a recompile). */
    void clearSourceLineInfo();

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
    virtual void stopScript (bool keepScriptingEnabled);

    /** Clears the owner's engine: program freed, SP, FP and base addresses 0. */
    virtual void resetVirtualMachine();

    /** Stops the generator tick when it runs. */
    void stopGeneratorTimer();

    /** Releases what the script is bound to; the base clears the generators. */
    virtual void releaseEventSources();

    /** False once a run-time error (or a stop without keeping scripting enabled)
        has disabled the owner's scripting. */
    bool isScriptingEnabled() const noexcept            { return scriptingEnabled; }

    //==============================================================================
    // What the rackspace engine uses of every owner. Queued callbacks are also
    // recorded in a process-wide journal, in queue order, with the hold that a
    // variation switch puts on them; it keeps the most recent lines only.

    /** Looks the owner's own callbacks up in the compiled program. */
    virtual void resolveOwnerCallbacks() {}

    /** Forgets the owner's own callbacks. */
    virtual void clearOwnerCallbacks() {}

    /** The kind of owner: rackspace 0, global rackspace 1, gig script 2, song 3, scriptlet 4. */
    virtual int getScriptOwnerKind() const   { return 0; }

    /** Removes the OSC handlers the script registered. Any thread. */
    void unregisterOSCHandlers();

    /** Queues the callback at the address on the script callback thread when the
        owner's program is runnable, and records it in the journal (nothing for -1). */
    void queueCallback (int address, const juce::String& description);

    /** Runs the callback at the address on the calling thread when the owner's
        program is runnable, and records it (nothing for -1). */
    void runCallbackNow (int address, const juce::String& description);

    /** Makes the job that runs the callback at the address with its arguments. */
    using CallbackJobMaker = std::function<std::function<void()> (RuntimeEngine&, int address)>;

    /** Queues the callback held in the slot, as queueCallback does, with the job that
        makeJob builds (none: the callback without arguments). The slot's address is
        parked while the job is handed over, so that the callback cannot be queued
        twice at once, and is given back only when the slot was not stored meanwhile
        (a recompile keeps the new program's address). Any thread. */
    void queueCallback (CallbackSlot& slot, const juce::String& description, const CallbackJobMaker& makeJob = {});

    /** Runs the callback held in the slot on the calling thread, as runCallbackNow
        does; the slot's address is parked while it runs, so that it cannot start
        itself again. */
    void runCallbackNow (CallbackSlot& slot, const juce::String& description);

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

    /** While held, queued callbacks wait on a side queue (a variation is applied);
        the script callback thread holds its jobs as well. */
    static void holdCallbacks();

    /** Ends the hold: callbacks queued from now on go to the main queue again, while
        the held ones keep waiting. */
    static void endCallbackHold();

    /** Appends the held callbacks, in order, to the main queue (and the script
        callback thread's held jobs behind its waiting ones). */
    static void releaseHeldCallbacks();

    /** Drops the callbacks still waiting (the script callback thread's queues too);
        markStopped also drops whatever is queued afterwards in the journal until
        clearStoppedMark. The journal keeps what was queued before. */
    static void clearCallbackQueues (bool markStopped);
    static void markStopped();
    static void clearStoppedMark();

    /** How many lines each journal keeps: the oldest are dropped first. */
    static constexpr int callbackJournalCapacity = 2048;

    /** The callbacks queued so far (owner + ": " + description), in run order; the
        held ones are not in it yet. At most callbackJournalCapacity, the most recent. */
    static juce::StringArray getCallbackJournal();

    /** The callbacks run at once on a caller's thread, in order (the most recent). */
    static juce::StringArray getImmediateCallbackJournal();

    /** Empties both journals. */
    static void clearCallbackJournal();

    /** Replaces the timeline table (event key -> action code address) and the
        every-beat flag. */
    void setTimeline (bool everyBeat, const std::map<int, int>& table);

    /** The timeline table and flag. */
    std::map<int, int> getTimelineTable() const;
    bool isTimelineEveryBeat() const;

    //==============================================================================
    /** A handle through which jobs reach the owner safely: call() runs the function
        with the owner while it exists, and does nothing after it was destroyed. */
    class Lifeline
    {
    public:
        template <typename Fn>
        void call (Fn&& fn)
        {
            std::lock_guard<std::recursive_mutex> l (lock);

            if (owner != nullptr)
                fn (*owner);
        }

    private:
        friend class KVScriptManager;
        std::recursive_mutex lock;
        KVScriptManager* owner = nullptr;
    };

    std::shared_ptr<Lifeline> getLifeline() const noexcept     { return lifeline; }

    /** Cuts the lifeline: waits for a job that is using the owner through it, and lets
        no job reach the owner afterwards. The base destructor does it, but by then the
        derived parts are gone while such a job may still call their overrides: a
        derived owner calls it first in its own destructor. Any thread but the one
        running such a job. */
    void detachLifeline();

protected:
    juce::String displayName, kindWord;
    std::atomic<bool> scriptingEnabled { true };

private:
    bool compileSource();
    void fireSystemCallback (int index, const juce::String& description, const CallbackJobMaker& makeJob);
    bool findTimelineEntry (int key, int& entry) const;
    void runSynchronously (int index);
    void tearDownProgram();

    struct SourceLine
    {
        int codeAddress;
        int line;
        juce::String sourceName;
    };

    std::shared_ptr<Lifeline> lifeline;
    std::unique_ptr<RuntimeEngine> engine;
    std::unique_ptr<FunctionGeneratorManager> generators;

    juce::Array<SourceLine> sourceLines;
    mutable juce::CriticalSection sourceLinesLock;

    mutable juce::CriticalSection scriptLock;
    juce::String scriptSource, compiledScript;
    SourceFileManager sourceFiles;
    juce::Array<int> initializationCallbacks;
    std::atomic<int> oscRegistrationId { -1 };
    std::unique_ptr<ScriptEditorWindow> scriptEditorWindow;

    std::map<int, int> timelineTable;
    bool timelineEveryBeat = false;
    mutable juce::CriticalSection timelineLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVScriptManager)
};

/**
    Tells the rackspace script about changes of one block's parameters.

    This is the minimal form that the script hosts will replace.
*/
class ScriptPluginParameterListener
{
public:
    explicit ScriptPluginParameterListener (const juce::String& handleName) : handle (handleName) {}
    const juce::String handle;
};
