#pragma once

#include "engine/InternalBlockPlaceholder.h"

/**
    The System Actions block: widgets bound to it trigger system actions.

    This is the minimal form that its own subsystem will replace: the block's name,
    description and channels, with audio and MIDI passed through.

    Threads: processBlock on the audio thread; the rest on the message thread.
*/
class KVSystemControlProcessor : public InternalBlockPlaceholder
{
public:
    KVSystemControlProcessor () : InternalBlockPlaceholder (makeKind())
    {
        bypassable = false;
    }

    bool isWidgetDrivenParameter (int) override              { return true; }
    bool wantsUnthrottledParameterUpdates (int) override     { return true; }

private:
    static Kind makeKind()
    {
        Kind k;
        k.name = "System Actions"; k.descriptiveName = "System Actions"; k.category = "System and Miscellaneous"; k.identifier = "4245628"; k.uid = 4245628; k.numOutputs = 1;
        return k;
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVSystemControlProcessor)
};
