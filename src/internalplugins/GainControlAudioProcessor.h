#pragma once

#include "engine/InternalBlockPlaceholder.h"

/**
    The Gain Control block: variant 0 mono, 1 mono to stereo, 2 stereo (gain and
    balance).

    This is the minimal form that the utility plug-ins will replace: the block's name,
    description and channels at unity gain (audio passes, the mono-to-stereo variant
    copies its input to both outputs).

    Threads: processBlock on the audio thread; the rest on the message thread.
*/
class GainControlAudioProcessor : public InternalBlockPlaceholder
{
public:
    explicit GainControlAudioProcessor (int variant)
        : InternalBlockPlaceholder (makeKind (variant)), variant (variant)
    {
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        if (variant == 1 && buffer.getNumChannels() >= 2)
            buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());

        InternalBlockPlaceholder::processBlock (buffer, midi);

        if (variant == 1 && buffer.getNumChannels() >= 2)
            buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
    }

    using InternalBlockPlaceholder::processBlock;

    bool mayRestWhenFaded() const noexcept override   { return true; }

    int getVariant() const noexcept   { return variant; }

private:
    static Kind makeKind (int variant)
    {
        Kind k;
        k.name = variant == 0 ? "Gain Control (mono)"
               : variant == 1 ? "Gain and Balance Control (mono to stereo)"
                              : "Gain and Balance Control";
        k.descriptiveName = "Gain";
        k.category = "Gain Control";
        k.identifier = "4242";
        k.uid = 4242;
        k.numInputs = variant == 2 ? 2 : 1;
        k.numOutputs = variant == 0 ? 1 : 2;
        return k;
    }

    const int variant;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainControlAudioProcessor)
};
