#pragma once

#include "engine/InternalBlockPlaceholder.h"

/**
    The Scriptlet block: a script host of its own that processes MIDI.

    This is the minimal form that its own subsystem will replace: the block's name,
    description and channels, with audio and MIDI passed through.

    Threads: processBlock on the audio thread; the rest on the message thread.
*/
class ScriptletProcessor : public InternalBlockPlaceholder
{
public:
    ScriptletProcessor () : InternalBlockPlaceholder (makeKind())
    {

    }

    bool supportsSoundDesigner() override                   { return true; }
    bool wantsUnthrottledParameterUpdates (int) override     { return true; }

private:
    static Kind makeKind()
    {
        Kind k;
        k.name = "Scriptlet"; k.descriptiveName = "Scriptlet"; k.category = "MIDI Utility"; k.identifier = "424272"; k.uid = 424252; k.numOutputs = 1;
        return k;
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptletProcessor)
};
