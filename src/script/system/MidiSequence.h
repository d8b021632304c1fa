#pragma once

#include "script/vm/KVSRTBaseObject.h"
#include "internalplugins/ManualMidiSequenceHelper.h"

/*
    The run-time object behind the script type "MidiSequence": a standard MIDI file that
    a script steps through by hand (collect the events up to the next step, rewind,
    quantise). Used by the thread that runs the script.
*/
class MidiSequence : public KVSRTBaseObject,
                     public ManualMidiSequenceHelper
{
public:
    MidiSequence() = default;

    juce::String describe() const override          { return "MidiSequence"; }

    KV_DECLARE_POOLED_ALLOCATION (MidiSequence)

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiSequence)
};
