#pragma once

#include "internalplugins/MidiFileManager.h"
#include <memory>

/*
    The stepping state of a MIDI file read by hand: the tick up to which the next
    collection runs, the ticks each collection adds, and the file model. Shared by the
    script type MidiSequence and by the finger-tap sequencer of the MIDI file player.

    Threads: the thread that owns it.
*/
class ManualMidiSequenceHelper
{
public:
    ManualMidiSequenceHelper() : fileManager (std::make_unique<MidiFileManager>()) {}
    virtual ~ManualMidiSequenceHelper() = default;

    virtual juce::String describe() const           { return "ManualMidiSequenceHelper"; }

    /** Loads the file: the step becomes the file's resolution when it has at least one
        track, else 1. Returns the loader's result (negative on failure). */
    int loadMidiFile (const juce::String& path);

    /** Advances the file to the position (collecting its events), then moves the
        position on by one step. The position wraps like an unsigned 32-bit number. */
    void collectEventsNow();

    /** Sets the position to the largest 32-bit value and rewinds the file. */
    void resetToStart();

    /** q <= 0: step 1, no quantisation; otherwise step = resolution / q. */
    void quantize (int q);

    std::int32_t position = 0;
    std::int32_t step = 1;
    std::unique_ptr<MidiFileManager> fileManager;
};
