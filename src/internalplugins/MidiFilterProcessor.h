#pragma once

#include "engine/InternalBlockPlaceholder.h"

/**
    The MIDI Filter block.

    This is the minimal form that its own subsystem will replace: the block's name,
    description and channels, with audio and MIDI passed through.

    Threads: processBlock on the audio thread; the rest on the message thread.
*/
class MidiFilterProcessor : public InternalBlockPlaceholder
{
public:
    MidiFilterProcessor () : InternalBlockPlaceholder (makeKind())
    {

    }

    /** Its MIDI goes only into the graph. */
    bool mayRestWhenFaded() const noexcept override   { return true; }


private:
    static Kind makeKind()
    {
        Kind k;
        k.name = "MIDI Filter"; k.descriptiveName = "MIDI Filter"; k.category = "MIDI Utility"; k.identifier = "424261"; k.uid = 424251; k.numOutputs = 1;
        return k;
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiFilterProcessor)
};
