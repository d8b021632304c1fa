#pragma once

#include "engine/InternalBlockPlaceholder.h"

/**
    The Auto Sampler Generator block.

    This is the minimal form that its own subsystem will replace: the block's name,
    description and channels, with audio and MIDI passed through.

    Threads: processBlock on the audio thread; the rest on the message thread.
*/
class AutoSampleGeneratorProcessor : public InternalBlockPlaceholder
{
public:
    AutoSampleGeneratorProcessor () : InternalBlockPlaceholder (makeKind())
    {
        bypassable = false;
    }


private:
    static Kind makeKind()
    {
        Kind k;
        k.name = "Auto Sampler Generator"; k.descriptiveName = "AutoSampleGeneratorPlugin"; k.category = "System and Miscellaneous"; k.identifier = "4245518"; k.uid = 4245628;
        return k;
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoSampleGeneratorProcessor)
};
