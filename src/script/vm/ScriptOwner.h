#pragma once

#include "script/vm/ScriptOwnerKind.h"
#include <juce_core/juce_core.h>
#include <map>
#include <memory>
#include <mutex>

class RuntimeEngine;
class FunctionGeneratorManager;
class KVScriptRackspace;
class KVScriptletBlock;

/*
    What the script run time needs of the object that owns a script: exactly what the
    engine, the generators and the script callback thread ask of it. The script host
    base (KVScriptManager) implements it for every real owner; tests implement it
    directly.

    The owner owns its RuntimeEngine and its FunctionGeneratorManager. The engine calls
    the owner from the thread that runs the script (the message thread for synchronous
    runs, "KVScriptRT" for callbacks): for the message prefix and the name in its
    reports, for the rackspace and scriptlet block that system opcodes reach, for the
    generators and the timeline that the script creates, and to stop the script when a
    run fails (possibly from inside that run, possibly twice for one error).

    Jobs that outlive the owner reach it through its lifeline only.
*/
class ScriptOwner
{
public:
    /**
        A handle through which jobs reach the owner safely: call() runs the function
        with the owner while it exists, and does nothing after the lifeline was cut.
    */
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

        /** call() for an owner known to be of the derived class. */
        template <typename OwnerClass, typename Fn>
        void callAs (Fn&& fn)
        {
            call ([&fn] (ScriptOwner& o) { fn (static_cast<OwnerClass&> (o)); });
        }

    private:
        friend class ScriptOwner;
        std::recursive_mutex lock;
        ScriptOwner* owner = nullptr;
    };

    ScriptOwner();

    /** Cuts the lifeline if the derived owner has not done so. */
    virtual ~ScriptOwner();

    //==============================================================================
    /** The kind of owner. */
    virtual ScriptOwnerKind getScriptOwnerKind() const = 0;

    /** The owner's display name (a rackspace's name, "Gig" for the gig script ...). */
    virtual juce::String getScriptOwnerName() const = 0;

    /** The start of every error report of this owner: the display name, " (", the
        word for its kind and ") - ". */
    virtual juce::String getMessagePrefix() const = 0;

    /** The rackspace the script refers to: the owner itself, the rackspace that holds
        a scriptlet block, or the current rackspace for the gig script and songs;
        nullptr when there is none. */
    virtual KVScriptRackspace* getOwningRackSpace() = 0;

    /** The scriptlet block when the owner is one, else nullptr. */
    virtual KVScriptletBlock* getScriptletBlock() = 0;

    /** The owner's engine and generators. */
    virtual RuntimeEngine& getRuntimeEngine() = 0;
    virtual FunctionGeneratorManager& getFunctionGeneratorManager() = 0;

    /** Replaces the timeline table (event key -> action code address) and the
        every-beat flag (the opcode CreateTimeline). */
    virtual void setTimeline (bool everyBeat, const std::map<int, int>& table) = 0;

    /** Stops the script; keepScriptingEnabled false leaves it disabled until it is
        compiled again. The run time calls it with false when a run fails. */
    virtual void stopScript (bool keepScriptingEnabled) = 0;

    /** Clears the owner's engine and what is bound to the loaded program (the stop job
        of the script callback thread calls it). */
    virtual void resetVirtualMachine() = 0;

    //==============================================================================
    std::shared_ptr<Lifeline> getLifeline() const noexcept     { return lifeline; }

    /** Cuts the lifeline: waits for a job that is using the owner through it, and lets
        no job reach the owner afterwards. A derived owner whose overrides such a job
        may call cuts it first in its own destructor. Any thread but the one running
        such a job. */
    void detachLifeline();

private:
    std::shared_ptr<Lifeline> lifeline;

    JUCE_DECLARE_NON_COPYABLE (ScriptOwner)
};
