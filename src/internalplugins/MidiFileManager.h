#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/*
    The model of a standard MIDI file that the MIDI file player steps through: the file,
    its resolution and tracks, and the position of the last advance.

    This is the minimal form that the MIDI file player replaces: it reads the file and
    keeps the numbers that scripts read back; it does not yet step through events.

    Threads: the thread that owns it.
*/
class MidiFileManager
{
public:
    MidiFileManager() = default;
    virtual ~MidiFileManager() = default;

    /** Reads a standard MIDI file from the path (or from stored data when given);
        0 on success, negative on failure. */
    int loadMidiFile (const juce::String& path, const juce::MemoryBlock* storedData = nullptr);

    /** Back to the start of the file. */
    void rewind()                                       { lastTick = 0; endOfSong = false; }

    /** Advances to the tick (mode 1: collect the events up to it). */
    void advanceTo (juce::uint64 tick, int mode);

    /** Ticks per quarter note (0 before a file is loaded). */
    int getResolution() const noexcept                  { return resolution; }
    int getNumTracks() const noexcept                   { return file.getNumTracks(); }
    juce::uint64 getLastTick() const noexcept           { return lastTick; }
    bool isAtEndOfSong() const noexcept                 { return endOfSong; }

    /** Quantisation of the stepping: the step in ticks, half of it, and the value. */
    void setQuantisation (int stepTicks, int quantiseValue) noexcept
    {
        quantiseStep = stepTicks;
        quantiseHalfStep = stepTicks / 2;
        quantise = quantiseValue;
    }

    int quantiseStep = 0, quantiseHalfStep = 0, quantise = 0;

private:
    juce::MidiFile file;
    int resolution = 0;
    juce::uint64 lastTick = 0;
    bool endOfSong = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiFileManager)
};
