#pragma once

#include "engine/InternalBlockPlaceholder.h"

/**
    The MIDI Monitor block.

    This is the minimal form that its own subsystem will replace: the block's name,
    description and channels, with audio and MIDI passed through.

    Threads: processBlock on the audio thread; the rest on the message thread.
*/
class MIDIMonitorProcessor : public InternalBlockPlaceholder
{
public:
    MIDIMonitorProcessor () : InternalBlockPlaceholder (makeKind())
    {

    }


private:
    static Kind makeKind()
    {
        Kind k;
        k.name = "MIDI Monitor"; k.descriptiveName = "MIDI Monitor"; k.category = "MIDI Utility"; k.identifier = "424262"; k.uid = 424252; k.numOutputs = 1;
        return k;
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMonitorProcessor)
};
