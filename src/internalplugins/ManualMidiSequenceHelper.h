#pragma once

#include "internalplugins/MidiFileManager.h"
#include <functional>

/*
    A MIDI file played step by step by hand: the tick handed to the file model's step
    clock at the next step, the ticks each step adds, and a visit of the messages a step
    produced, track by track. The script type MidiSequence owns its file model; the
    MIDI file player's finger tap steps a song slot's model.

    Threads: the thread that owns it.
*/
class ManualMidiSequenceHelper
{
public:
    /** Over a file model that the owner keeps. */
    explicit ManualMidiSequenceHelper (MidiFileManager* model = nullptr) : manager (model) {}
    virtual ~ManualMidiSequenceHelper() = default;

    virtual juce::String describe() const           { return "ManualMidiSequenceHelper"; }

    /** stepPosition back to the value after which every step is due, the model rewound. */
    void reset();

    /** One step of the model's clock at stepPosition (widened with its sign, read as an
        unsigned tick; channel messages only), then stepPosition moves on by stepSize
        with 32-bit wrap-around. */
    void step();

    /** Calls the function with every message of the track's last step, in order. A
        track outside the file shows "Invalid track number: " and the number as a status
        error and calls nothing. */
    void forEachTrackEvent (int track, const std::function<void (const juce::MidiMessage&)>& function) const;

    static constexpr std::int32_t positionAfterReset = 2147483647;

    std::int32_t stepPosition = positionAfterReset;
    std::int32_t stepSize = 1;
    MidiFileManager* manager = nullptr;
};
