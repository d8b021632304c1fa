#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/**
    The held notes of one MIDI channel as a script's note trackers count them: per note
    number how many note-ons are still unmatched, the lowest and highest note counted
    since the tracker was last empty (128 and 0 while empty), and the held sustain
    presses.

    A plain value; it allocates nothing and takes no lock (the thread that runs the
    script uses it).
*/
class MidiEventTracker
{
public:
    MidiEventTracker() noexcept = default;

    /** A note-on of the note: its count rises and the range widens (notes outside
        0..127 are not counted). */
    void noteOn (int note) noexcept;

    /** A note-off: the count falls, never below 0. */
    void noteOff (int note) noexcept;

    /** A note-off that also forgets the range when nothing is held any more. */
    void noteOffAndNarrow (int note) noexcept;

    /** Counts a note message: a note-on with a velocity counts the note, anything else
        (a note-off, a note-on of velocity 0) is a note-off that forgets the range once
        nothing is held. */
    void update (const juce::MidiMessage& message) noexcept;

    /** Sustain pressed (true) or released (false, never below 0). */
    void sustain (bool down) noexcept;

    int getCount (int note) const noexcept;
    bool isHeld (int note) const noexcept       { return getCount (note) > 0; }

    /** The number of different notes held. */
    int getNumHeldNotes() const noexcept;

    /** Calls f (note) once for every held note, ascending. */
    template <typename Function>
    void forEachHeldNote (Function&& f) const
    {
        for (int n = juce::jmax (0, lowest); n <= juce::jmin (127, highest); ++n)
            if (counts[(size_t) n] > 0)
                f (n);
    }

    /** Calls onNote (note) once per held unit of every note, ascending, then onSustain ()
        once per held sustain press; every count ends at 0, the note range stays. */
    template <typename NoteFunction, typename SustainFunction>
    void releaseAll (NoteFunction&& onNote, SustainFunction&& onSustain)
    {
        for (int n = juce::jmax (0, lowest); n <= juce::jmin (127, highest); ++n)
            for (; counts[(size_t) n] > 0; --counts[(size_t) n])
                onNote (n);

        for (; sustainCount > 0; --sustainCount)
            onSustain();
    }

    /** Forgets every held note and sustain press without sending anything. */
    void clear() noexcept;

    int getLowest() const noexcept          { return lowest; }
    int getHighest() const noexcept         { return highest; }
    int getSustainCount() const noexcept    { return sustainCount; }

private:
    std::array<juce::int16, 128> counts {};
    int lowest = 128, highest = 0;
    int sustainCount = 0;
};
