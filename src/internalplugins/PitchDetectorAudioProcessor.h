#pragma once

#include "engine/InternalBlockPlaceholder.h"

/**
    The Pitch Detector block.

    This is the minimal form that its own subsystem will replace: the block's name,
    description and channels, with audio and MIDI passed through.

    Threads: processBlock on the audio thread; the rest on the message thread.
*/
class PitchDetectorAudioProcessor : public InternalBlockPlaceholder
{
public:
    PitchDetectorAudioProcessor () : InternalBlockPlaceholder (makeKind())
    {

    }

    /** Note names are shown with octave numbers. */
    bool showOctaveNumbers = true;

private:
    static Kind makeKind()
    {
        Kind k;
        k.name = "Pitch Detector"; k.descriptiveName = "PitchDetector"; k.category = "Pitch"; k.identifier = "4242"; k.uid = 4242; k.numInputs = 1; k.numOutputs = 1;
        return k;
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchDetectorAudioProcessor)
};
