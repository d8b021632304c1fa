#pragma once

#include "scripthost/KVScriptManager.h"

class RackSpace;

/**
    The owner of a rackspace's script: the script manager of one rackspace (every kind,
    the global one too), held by the rackspace as a member. It holds the source, the
    compiled program, the engine and the callbacks, and answers the script system's
    questions about its owner from the rackspace: its name, its kind, the handles its
    blocks and widgets declare, and what the script binds to when it starts and lets
    go of when it stops.

    The rackspace builds it before any other part and destroys it after all of them,
    and cuts its lifeline first in its destructor.

    Threads: as KVScriptManager.
*/
class RackSpaceScriptOwner : public KVScriptManager
{
public:
    /** The owner of the rackspace's script, shown under the name given. */
    RackSpaceScriptOwner (RackSpace& owner, const juce::String& displayName);
    ~RackSpaceScriptOwner() override;

    /** The rackspace that owns the script. */
    RackSpace& getRackSpace() const noexcept   { return rackspace; }

    /** The global rackspace's owner says so, and the word its error reports use (its
        constructor, before any script runs). */
    void setOwnerKind (ScriptOwnerKind newKind, const juce::String& word)   { kind = newKind; kindWord = word; }
    ScriptOwnerKind getScriptOwnerKind() const override    { return kind; }

    /** The name at the start of the script's error reports (a rackspace read from a
        file takes its name). */
    void setDisplayName (const juce::String& newName)   { displayName = newName; }

    juce::String getScriptOwnerName() const override;
    KVScriptRackspace* getOwningRackSpace() override;

    /** Marks the rackspace and the gig changed. */
    void markOwnerChanged() override;

    /** Every block enabled for scripting that has a handle, in graph order, then every
        widget with a handle, panel by panel. */
    std::vector<std::pair<juce::String, int>> getHandleDeclarations() override;

    /** Binds (releases) the script callbacks of the blocks and widgets. */
    void bindEventSources() override;
    void releaseEventSources() override;

    /** The rackspace's own callbacks ("$variation", "$tempochanged", and for the
        global rackspace "$rackspace"). */
    void resolveOwnerCallbacks() override;
    void clearOwnerCallbacks() override;

private:
    RackSpace& rackspace;
    ScriptOwnerKind kind = ScriptOwnerKind::rackspace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackSpaceScriptOwner)
};
