#pragma once

#include "engine/InternalBlockPlaceholder.h"

/**
    The Auto Sampler Recorder block.

    This is the minimal form that its own subsystem will replace: the block's name,
    description and channels, with audio and MIDI passed through.

    Threads: processBlock on the audio thread; the rest on the message thread.
*/
class AutoSampleRecorderProcessor : public InternalBlockPlaceholder
{
public:
    AutoSampleRecorderProcessor () : InternalBlockPlaceholder (makeKind())
    {
        bypassable = false;
    }

    bool supportsUserPresets() override                     { return false; }

private:
    static Kind makeKind()
    {
        Kind k;
        k.name = "Auto Sampler Recorder"; k.descriptiveName = "AutoSampleRecorderPlugin"; k.category = "System and Miscellaneous"; k.identifier = "4245519"; k.uid = 4245628; k.numInputs = 2; k.numOutputs = 2;
        return k;
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoSampleRecorderProcessor)
};
