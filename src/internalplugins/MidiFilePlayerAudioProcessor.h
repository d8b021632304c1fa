#pragma once

#include "engine/InternalBlockPlaceholder.h"

/**
    The MIDI File Player block.

    This is the minimal form that its own subsystem will replace: the block's name,
    description and channels, with audio and MIDI passed through.

    Threads: processBlock on the audio thread; the rest on the message thread.
*/
class MidiFilePlayerAudioProcessor : public InternalBlockPlaceholder
{
public:
    explicit MidiFilePlayerAudioProcessor (bool createSongSlots) : InternalBlockPlaceholder (makeKind())
    {
        juce::ignoreUnused (createSongSlots);
    }

    bool wantsUnthrottledParameterUpdates (int) override     { return true; }

private:
    static Kind makeKind()
    {
        Kind k;
        k.name = "MIDI File Player"; k.descriptiveName = "MIDI File Player"; k.category = "Media Player"; k.identifier = "424261"; k.uid = 424251; k.numOutputs = 1;
        return k;
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiFilePlayerAudioProcessor)
};
