#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <vector>

class KVScriptManager;

/*
    Every live script owner of the process, through which all scripts are stopped or
    recompiled at once. An owner enters at construction and leaves at destruction
    (KVScriptManager does both).

    Threads: add, remove, getAll and isLive from any thread (one lock); stopping and
    recompiling on the message thread, except recompileAllOnMessageThread, which any
    thread may call.
*/
class ScriptOwnerRegistry
{
public:
    static void add (KVScriptManager& owner);
    static void remove (KVScriptManager& owner);

    /** The live owners, ordered by address. */
    static std::vector<KVScriptManager*> getAll();

    /** Whether the owner is alive. */
    static bool isLive (const KVScriptManager* owner);

    /** Stops every script (scripting stays enabled, nothing is logged). Message
        thread. */
    static void stopAll();

    /** Recompiles, with lines in the script log, the script of every live owner that
        has one, the owner that findLast gives (the current rackspace) last. Unless
        forced by the performer, the status line says where the details are. Message
        thread. */
    static void recompileAll (const std::function<KVScriptManager*()>& findLast, bool forced);

    /** recompileAll on the message thread, waiting until it is done. Any thread. */
    static void recompileAllOnMessageThread (std::function<KVScriptManager*()> findLast, bool forced);

    /** Recompiles one script with lines in the script log ("   Compiling <name>", then
        "   Done " or the error). Message thread. */
    static void recompileWithLog (KVScriptManager& owner);
};
