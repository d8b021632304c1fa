/*
 * Counts unmatched note-ons per note and keeps every held note within lowest..highest, so that
 * loops over held notes can skip the rest. The range widens with each note-on and is reset only
 * when nothing is held: releasing 40 while 60 is still down leaves lowest at 40.
 */
#include "script/vm/MidiEventTracker.h"

void MidiEventTracker::noteOn (int note) noexcept
{
    if (! juce::isPositiveAndBelow (note, 128))
        return;

    auto& count = counts[(size_t) note];

    // Stops at the largest 16-bit value instead of overflowing.
    if (count < 0x7fff)
        ++count;

    lowest = juce::jmin (lowest, note);
    highest = juce::jmax (highest, note);
}

void MidiEventTracker::noteOff (int note) noexcept
{
    if (juce::isPositiveAndBelow (note, 128) && counts[(size_t) note] > 0)
        --counts[(size_t) note];
}

void MidiEventTracker::noteOffAndNarrow (int note) noexcept
{
    noteOff (note);

    if (getNumHeldNotes() == 0)
    {
        lowest = 128;
        highest = 0;
    }
}

void MidiEventTracker::update (const juce::MidiMessage& message) noexcept
{
    if (message.getRawDataSize() < 3)
        return;

    const auto* data = message.getRawData();

    // Every other status is taken as a note-off for the second byte, so callers should pass note
    // messages only.
    if ((data[0] & 0xf0) == 0x90 && data[2] != 0)
        noteOn (data[1]);
    else
        noteOffAndNarrow (data[1]);
}

void MidiEventTracker::sustain (bool down) noexcept
{
    sustainCount = down ? sustainCount + 1 : juce::jmax (0, sustainCount - 1);
}

int MidiEventTracker::getCount (int note) const noexcept
{
    return juce::isPositiveAndBelow (note, 128) ? counts[(size_t) note] : 0;
}

int MidiEventTracker::getNumHeldNotes() const noexcept
{
    int held = 0;
    forEachHeldNote ([&held] (int) { ++held; });
    return held;
}

void MidiEventTracker::clear() noexcept
{
    // Counts outside the range are already 0, so clearing the range is enough.
    for (int n = juce::jmax (0, lowest); n <= juce::jmin (127, highest); ++n)
        counts[(size_t) n] = 0;

    lowest = 128;
    highest = 0;
    sustainCount = 0;
}
