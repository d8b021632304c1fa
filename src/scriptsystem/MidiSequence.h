#pragma once

#include "script/vm/KVSRTBaseObject.h"
#include "internalplugins/ManualMidiSequenceHelper.h"

/*
    The run-time object behind the script type "MidiSequence": a standard MIDI file that
    a script steps through by hand (one step per call, the events of each step read per
    track or sent into MIDI In blocks). It owns its file model. Used by the thread that
    runs the script.
*/
class MidiSequence : public KVSRTBaseObject,
                     public ManualMidiSequenceHelper
{
public:
    MidiSequence() : ManualMidiSequenceHelper (&model) {}

    juce::String describe() const override          { return "MidiSequence"; }

    MidiFileManager model;

    KV_DECLARE_POOLED_ALLOCATION (MidiSequence)

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiSequence)
};
