#pragma once

#include "script/vm/AutoSustainer.h"

class KVScriptRackspace;

/*
    The auto-sustainer of rackspace scripts (the global rackspace included), which
    plays into a MIDI In block of the rackspace (its target, none at first: then it
    sends nothing and keeps what it sustains). With respectParameters a message enters
    the block as if it had arrived there (its filters apply), otherwise it leaves the
    block as it is. See AutoSustainer.

    The MIDI In blocks live above the script core: the layer that has them installs
    the sender, which sends nothing to a block the rackspace no longer holds.
*/
class RackspaceAutoSustainer : public AutoSustainer
{
public:
    RackspaceAutoSustainer() = default;
    ~RackspaceAutoSustainer() override = default;

    void releaseSustained() override;
    void play (const juce::MidiMessage& message) override;
    juce::String describe() const override      { return "AutoSustainer"; }

    /** Plays into the block (a graph node of the rackspace); a null node clears it. */
    void setTarget (KVScriptRackspace* rackspaceOfTarget, const void* node) noexcept;
    bool hasTarget() const noexcept             { return target != nullptr && rackspace != nullptr; }

    bool respectParameters = false;

    /** How a message reaches a MIDI In block: false when the node is not one (any more). */
    using Sender = bool (*) (KVScriptRackspace& rackspace, const void* node, const juce::MidiMessage& message,
                             bool respectParameters);
    static void setSender (Sender sender) noexcept;

    /** Sends the message to the block through the installed sender. */
    static bool sendToBlock (KVScriptRackspace* rackspace, const void* node, const juce::MidiMessage& message,
                             bool respectParameters);

    KV_DECLARE_POOLED_ALLOCATION (RackspaceAutoSustainer)

private:
    KVScriptRackspace* rackspace = nullptr;
    const void* target = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackspaceAutoSustainer)
};
