#pragma once

#include <juce_core/juce_core.h>
#include <map>
#include <memory>
#include <mutex>

class RuntimeEngine;
class FunctionGeneratorManager;
class KVScriptRackspace;
class KVScriptletBlock;

/*
    The owner of a script: the base of rackspaces, songs, scriptlet blocks and the
    gig script. It owns one RuntimeEngine and one FunctionGeneratorManager and gives
    the run time what it needs: the owner's message prefix and display name, the
    source line records that turn a code address into a location, the stop operation,
    the rackspace and scriptlet block its script refers to, and the timeline table.

    This is the minimal form that the script-host subsystem replaces with the full
    owner (compiling with the owner's prelude, starting, callbacks, OSC handlers). The
    virtual functions are the points where owner kinds differ; real owners override
    them, and tests override them with doubles.

    Threads: the run time calls getMessagePrefix, getScriptOwnerName,
    getSourceLocationText, stopScript and the rackspace lookups from the thread that
    runs the script; the timeline table is guarded by its own lock. Jobs that outlive
    the owner reach it only through its lifeline.
*/
class KVScriptManager
{
public:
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

    //==============================================================================
    /** The outcome of a compile: status 0 nothing compiled, 1 errors, 2 success; line
        and column -1 when no position is known. */
    struct CompileResult
    {
        juce::String message;
        int status = 0;
        int line = -1;
        int column = -1;
    };

    /** Stores the source text; true when it is not blank. */
    bool setSource (const juce::String& text);

    /** True when the source is not blank. */
    bool hasScript() const   { return scriptSource.trim().isNotEmpty(); }

    /** Compiles the source (never while compileEnabled is false). This stand-in
        compiles nothing: status 0, with a message for a source that is not empty. */
    virtual CompileResult& compile (CompileResult& result, bool runInitialization);

    /** Empties the source and resets the engine. */
    virtual void clearScript();

    /** The source text as last set. */
    juce::String scriptSource;

    /** While false, compile never runs the compiler. */
    bool compileEnabled = true;

    /** The script editor window's position and size (a JUCE window-state string). */
    juce::String scriptWindowState;

    /** Stops the generator tick when it runs. */
    void stopGeneratorTimer();

    /** Releases what the script is bound to; the base clears the generators. */
    virtual void releaseEventSources();

    /** False once a run-time error (or a stop without keeping scripting enabled)
        has disabled the owner's scripting. */
    bool isScriptingEnabled() const noexcept            { return scriptingEnabled; }

    //==============================================================================
    // What the rackspace engine uses of every owner. Until the full hosts exist,
    // queued callbacks are also recorded in a process-wide journal, in queue order,
    // with the hold that a variation switch puts on them.

    /** Looks the owner's own callbacks up in the compiled program. */
    virtual void resolveOwnerCallbacks() {}

    /** Forgets the owner's own callbacks. */
    virtual void clearOwnerCallbacks() {}

    /** The kind of owner: rackspace 0, global rackspace 1, gig script 2, song 3, scriptlet 4. */
    virtual int getScriptOwnerKind() const   { return 0; }

    /** Removes the OSC handlers the script registered. */
    void unregisterOSCHandlers();

    /** Queues the callback at the address on the script callback thread when the
        owner's program is runnable, and records it in the journal (nothing for -1). */
    void queueCallback (int address, const juce::String& description);

    /** Runs the callback at the address on the calling thread when the owner's
        program is runnable, and records it (nothing for -1). */
    void runCallbackNow (int address, const juce::String& description);

    /** The callback addresses of the owner's system events (-1: none). */
    int activateCallback = -1;
    int deactivateCallback = -1;
    int sysCleanCallback = -1;
    int beatChangedCallback = -1;          ///< "$beatchanged"
    int beatChangedSyncedCallback = -1;    ///< "$beatchangedsynced"
    int timelineCallback = -1;             ///< "$timeline"
    int playheadCallback = -1;             ///< "$sysEvent_Playhead"
    int globalTransposeCallback = -1;      ///< "$sysEvent_GlobalTranspose"

    /** Queue the owner's beat, timeline, play-head and transpose callbacks (nothing
        when the script has none). Any thread, the audio thread included: nothing is
        run here. While one is being queued its address is parked, so a second firing
        of the same callback meanwhile is dropped. */
    void fireBeatChanged (int bar, int beat);
    void fireBeatChangedSynced (int bar, int beat);
    void fireTimelineEvent (int bar, int beat);
    void firePlayheadEvent (double value);
    void fireGlobalTransposeEvent (int value);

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

    /** The callbacks queued so far (owner + ": " + description), in run order; the
        held ones are not in it yet. */
    static juce::StringArray getCallbackJournal();

    /** The callbacks run at once on a caller's thread, in order. */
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

protected:
    juce::String displayName, kindWord;
    std::atomic<bool> scriptingEnabled { true };

private:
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
