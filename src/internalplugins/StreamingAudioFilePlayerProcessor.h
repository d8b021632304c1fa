#pragma once

#include "engine/InternalBlockPlaceholder.h"

/**
    The Streaming Audio File Player block.

    This is the minimal form that its own subsystem will replace: the block's name,
    description and channels, with audio and MIDI passed through.

    Threads: processBlock on the audio thread; the rest on the message thread.
*/
class StreamingAudioFilePlayerProcessor : public InternalBlockPlaceholder
{
public:
    StreamingAudioFilePlayerProcessor () : InternalBlockPlaceholder (makeKind())
    {

    }

    int getNumPrograms() override                            { return 1; }
    const juce::String getProgramName (int) override         { return {}; }
    void setCurrentProgram (int) override                    {}
    bool wantsUnthrottledParameterUpdates (int) override     { return true; }

private:
    static Kind makeKind()
    {
        Kind k;
        k.name = "Streaming Audio File Player"; k.descriptiveName = "Streaming Audio Fie Player"; k.category = "Media Player"; k.identifier = "424362"; k.uid = 424251; k.numOutputs = 1;
        return k;
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StreamingAudioFilePlayerProcessor)
};
