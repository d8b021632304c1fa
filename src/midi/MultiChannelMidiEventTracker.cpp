/*
 * Keeps the counts of held notes and pedals that tell which releases a source still owes. A
 * message goes through the table to noteOn, noteOff or sustain; note-ons and pedal presses also
 * widen the ranges that bound the loops over channels and notes. The ranges grow until clear
 * resets them, and a count of 0 inside them is skipped. Nothing here locks, so calls on one
 * tracker must not overlap.
 */
#include "midi/MultiChannelMidiEventTracker.h"

namespace
{
bool validIndex (int channelIndex, int note) noexcept
{
    return juce::isPositiveAndBelow (channelIndex, MultiChannelMidiEventTracker::numChannelIndexes)
        && juce::isPositiveAndBelow (note, 128);
}
} // namespace

// Built once, at the first call. It has 256 entries so that a status byte needs no range check,
// and the entries without a job do nothing instead of being null.
const std::array<MultiChannelMidiEventTracker::Handler, 256>& MultiChannelMidiEventTracker::handlerTable() noexcept
{
    static const auto table = []
    {
        std::array<Handler, 256> t {};

        for (auto& h : t)
            h = [] (MultiChannelMidiEventTracker&, const juce::MidiMessage&) noexcept {};

        const auto noteOff = [] (MultiChannelMidiEventTracker& tracker, const juce::MidiMessage& m) noexcept
        {
            if (m.getRawDataSize() >= 2)
                tracker.noteOff ((m.getRawData()[0] & 0x0f) + 1, m.getRawData()[1]);
        };

        const auto noteOn = [] (MultiChannelMidiEventTracker& tracker, const juce::MidiMessage& m) noexcept
        {
            if (m.getRawDataSize() < 3)
                return;

            // The low four bits count channels from 0, so status 0x93 gives index 4. Index 0 is
            // left for system messages.
            const int c = (m.getRawData()[0] & 0x0f) + 1;

            if (m.getRawData()[2] == 0)
                tracker.noteOff (c, m.getRawData()[1]);
            else
                tracker.noteOn (c, m.getRawData()[1]);
        };

        const auto controller = [] (MultiChannelMidiEventTracker& tracker, const juce::MidiMessage& m) noexcept
        {
            if (m.getRawDataSize() >= 3 && m.getRawData()[1] == 64)
                tracker.sustain ((m.getRawData()[0] & 0x0f) + 1, m.getRawData()[2] != 0);
        };

        for (int c = 0; c < 16; ++c)
        {
            t[(size_t) (0x80 + c)] = noteOff;
            t[(size_t) (0x90 + c)] = noteOn;
            t[(size_t) (0xb0 + c)] = controller;
        }

        return t;
    }();

    return table;
}

void MultiChannelMidiEventTracker::handleMessage (const juce::MidiMessage& message) noexcept
{
    if (message.getRawDataSize() > 0)
        handlerTable()[message.getRawData()[0]] (*this, message);
}

void MultiChannelMidiEventTracker::clear() noexcept
{
    for (auto& ch : channels)
        ch = Channel();

    // A lowest above the highest marks an empty range, so the loops over channels do not run.
    lowestChannel = numChannelIndexes;
    highestChannel = -1;
}

void MultiChannelMidiEventTracker::widenChannels (int channelIndex) noexcept
{
    lowestChannel = juce::jmin (lowestChannel, channelIndex);
    highestChannel = juce::jmax (highestChannel, channelIndex);
}

void MultiChannelMidiEventTracker::noteOn (int channelIndex, int note) noexcept
{
    if (! validIndex (channelIndex, note))
        return;

    auto& ch = channels[(size_t) channelIndex];
    auto& count = ch.held[(size_t) note];

    // The count stops at 65535; wrapping to 0 would make a held note look released.
    if (count < 0xffff)
        ++count;

    ch.lowestNote = juce::jmin (ch.lowestNote, note);
    ch.highestNote = juce::jmax (ch.highestNote, note);
    widenChannels (channelIndex);
}

bool MultiChannelMidiEventTracker::noteOff (int channelIndex, int note) noexcept
{
    if (! validIndex (channelIndex, note))
        return false;

    auto& count = channels[(size_t) channelIndex].held[(size_t) note];

    // The result tells the caller whether this note-off ends a note-on that was counted.
    if (count < 1)
        return false;

    --count;
    return true;
}

void MultiChannelMidiEventTracker::sustain (int channelIndex, bool down) noexcept
{
    if (! juce::isPositiveAndBelow (channelIndex, numChannelIndexes))
        return;

    // Presses add up, so two presses need two releases. A release widens nothing, as it cannot
    // create a pedal to let go of.
    auto& count = channels[(size_t) channelIndex].sustainCount;

    if (down)
    {
        ++count;
        widenChannels (channelIndex);
    }
    else
    {
        count = juce::jmax (0, count - 1);
    }
}

int MultiChannelMidiEventTracker::getHeldCount (int channelIndex, int note) const noexcept
{
    return validIndex (channelIndex, note) ? channels[(size_t) channelIndex].held[(size_t) note] : 0;
}

int MultiChannelMidiEventTracker::getSustainCount (int channelIndex) const noexcept
{
    return juce::isPositiveAndBelow (channelIndex, numChannelIndexes) ? channels[(size_t) channelIndex].sustainCount : 0;
}

bool MultiChannelMidiEventTracker::isHoldingAnything() const noexcept
{
    // Runs through the release list itself, so the answer agrees with getReleaseMessages.
    bool any = false;
    forEachReleaseMessage ([&any] (const juce::MidiMessage&) { any = true; });
    return any;
}

void MultiChannelMidiEventTracker::getReleaseMessages (juce::Array<juce::MidiMessage>& messages) const
{
    // The counts stay untouched, so a second call lists the same messages.
    messages.clearQuick();
    forEachReleaseMessage ([&messages] (const juce::MidiMessage& m) { messages.add (m); });
}
