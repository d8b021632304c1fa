#pragma once

#include "engine/InternalBlockPlaceholder.h"

/**
    The Audio File Player block: sample lanes and a click lane.

    This is the minimal form that its own subsystem will replace: the block's name,
    description and channels, with audio and MIDI passed through.

    Threads: processBlock on the audio thread; the rest on the message thread.
*/
class AudioFilePlayerAudioProcessor : public InternalBlockPlaceholder
{
public:
    explicit AudioFilePlayerAudioProcessor (bool headless) : InternalBlockPlaceholder (makeKind())
    {
        juce::ignoreUnused (headless);
        unloadable = true;
    }

    bool wantsUnthrottledParameterUpdates (int) override     { return true; }

private:
    static Kind makeKind()
    {
        Kind k;
        k.name = "Audio File Player"; k.descriptiveName = "Audio File Player"; k.category = "Media Player"; k.identifier = "424270"; k.uid = 424270; k.instrument = true; k.numOutputs = 8;
        return k;
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFilePlayerAudioProcessor)
};
