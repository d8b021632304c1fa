#pragma once

#include "scripthost/KVScriptManager.h"
#include "script/compiler/KVScriptCompiler.h"
#include "script/compiler/DevelopmentScriptRunner.h"
#include "script/compiler/SourceFileManager.h"

#include <juce_osc/juce_osc.h>
#include <map>

/**
    A stand-in script owner of any kind, for the developer tool (kvsc) and the tests,
    until the real owners (rackspaces, songs, scriptlet blocks, the gig script) exist.

    It gives the compiler a small prelude (ScriptDevelopmentPrelude: the scope pragmas, a
    few system functions and the built-in object types; a scriptlet also declares
    "this"). It compiles a source, loads the compiled program into its engine, and either runs the script's code on the calling thread (tests) or starts
    it as an owner does, its callbacks queued on the script callback thread and its
    OSC callbacks registered in the host's own OSC resolution table.

    Message thread (compiling, loading, starting, stopping); handleOSCMessage from any
    thread; the engine's own rules for runs.
*/
class DevelopmentScriptHost : public KVScriptManager
{
public:
    /** An owner of the kind, with its kind's display name ("Gig" for the gig script)
        unless a name is given. */
    explicit DevelopmentScriptHost (ScriptOwnerKind kind, const juce::String& displayName = {});
    ~DevelopmentScriptHost() override;

    /** The owner's kind. */
    ScriptOwnerKind getScriptOwnerKind() const override         { return ownerKind; }

    /** Compile with the owner kind's real prelude (every system function of the
        catalogue that the kind offers) instead of the small stand-in one. */
    void setUseOwnerPrelude (bool shouldUse) noexcept           { useOwnerPrelude = shouldUse; }

    /** The text put before the user's script (ScriptDevelopmentPrelude). */
    juce::String getScriptPrelude() const                       { return runner.getPrelude(); }

    /** The owner's include resolution. */
    SourceFileManager& getSourceFileManager() noexcept          { return runner.getSourceFileManager(); }

    /** Compiles the source with the owner's prelude; on success loads the result into
        the engine (replacing the previous script) and keeps the document. A load
        failure (a system function that does not exist) becomes an error result. */
    KVScriptCompiler::Result compile (const juce::String& source);

    /** The compiled-script document of the last successful compile, or nullptr. */
    const juce::XmlElement* getCompiledDocument() const noexcept  { return runner.getCompiledDocument(); }

    /** Runs "$sysinit" and "$timelineInit", then every "$initialization" entry in order,
        each to its end on the calling thread. False when nothing is loaded. */
    bool runInitialization()                                    { return runner.runInitialization(); }

    /** Runs one callback of the table to its end on the calling thread; false when the
        table has no such callback. */
    bool runCallback (const juce::String& name)                 { return runner.runCallback (name); }

    /** Runs "$sysclean". */
    void runCleanup()                                           { runner.runCleanup(); }

    /** Starts the loaded script as an owner does: "$sysinit" and "$timelineInit" run on
        the calling thread, the "$initialization" entries are queued in order on the
        script callback thread (which must exist), and the script's OSC addresses enter
        its OSC resolution table. Waits up to initializationWaitMs for the queued entries to
        have run. False when nothing is loaded. */
    bool start (int initializationWaitMs = 10000);

    /** Stops a started script: the OSC handlers go, "$sysclean" runs on the calling
        thread, and the script is stopped (its queued callbacks dropped). */
    void stop();

    /** Hands the message to the handler that the owner's real-time OSC table holds for
        its address: the script's callback is queued on the script callback thread, with
        the address's position in the callback's list and the message. False when no
        callback matches. Any thread. */
    bool handleOSCMessage (const juce::OSCMessage& message);

    /** The OSC addresses of the script's callbacks in the real-time table. */
    juce::StringArray getOSCAddresses() const;

private:
    ScriptOwnerKind ownerKind;
    bool useOwnerPrelude = false;
    DevelopmentScriptRunner runner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DevelopmentScriptHost)
};
