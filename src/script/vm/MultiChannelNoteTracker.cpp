/*
 * Spreads held notes and sustain presses over one MidiEventTracker per channel index and keeps
 * lowestChannel..highestChannel around the channels in use. Messages enter in two ways:
 * handleMessage also counts the sustain pedal and leaves a channel's note range alone on a
 * note-off, while update hands the message to the channel's own tracker, which forgets its note
 * range once nothing is held. Both widen the channel range, and clearChannel and clear shrink it.
 */
#include "script/vm/MultiChannelNoteTracker.h"
#include "script/vm/NoteTracker.h"

int MultiChannelNoteTracker::channelIndexOf (const juce::MidiMessage& message) noexcept
{
    // Status 0x93 gives 3 + 1 = 4, while a system message such as 0xf8 has no channel and gives 0.
    // The message must hold at least one byte, which the callers here ensure with their size
    // check.
    const auto status = message.getRawData()[0];
    return status >= 0xf0 ? 0 : (status & 0x0f) + 1;
}

juce::MidiMessage MultiChannelNoteTracker::makeNoteOff (int note, int channel)
{
    return NoteTracker::makeNoteOff (note, channel);
}

void MultiChannelNoteTracker::widen (int channel) noexcept
{
    lowestChannel = juce::jmin (lowestChannel, channel);
    highestChannel = juce::jmax (highestChannel, channel);
}

MidiEventTracker* MultiChannelNoteTracker::getChannel (int channel) noexcept
{
    return juce::isPositiveAndBelow (channel, numChannelIndexes) ? &channels[(size_t) channel] : nullptr;
}

const MidiEventTracker* MultiChannelNoteTracker::getChannel (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, numChannelIndexes) ? &channels[(size_t) channel] : nullptr;
}

void MultiChannelNoteTracker::noteOn (int note, int channel) noexcept
{
    if (auto* c = getChannel (channel))
    {
        c->noteOn (note);
        widen (channel);
    }
}

void MultiChannelNoteTracker::noteOff (int note, int channel) noexcept
{
    if (auto* c = getChannel (channel))
        c->noteOff (note);
}

void MultiChannelNoteTracker::handleMessage (const juce::MidiMessage& message) noexcept
{
    if (message.getRawDataSize() < 3)
        return;

    const auto* data = message.getRawData();
    const int channel = channelIndexOf (message);

    switch (data[0] & 0xf0)
    {
        case 0x90:
            if (data[2] != 0)
                noteOn (data[1], channel);
            else
                noteOff (data[1], channel);
            break;

        case 0x80:
            noteOff (data[1], channel);
            break;

        case 0xb0:
            // Controller 64 is the sustain pedal. Any value except 0 counts as one more press, so
            // two such messages in a row need two releases.
            if (data[1] == 64)
            {
                channels[(size_t) channel].sustain (data[2] != 0);

                if (data[2] != 0)
                    widen (channel);
            }
            break;

        default:
            break;
    }
}

void MultiChannelNoteTracker::update (const juce::MidiMessage& message) noexcept
{
    if (message.getRawDataSize() < 3)
        return;

    const int channel = channelIndexOf (message);
    channels[(size_t) channel].update (message);

    // Tested after the update, so a note-off that empties the channel does not widen the range.
    if (channels[(size_t) channel].getNumHeldNotes() > 0)
        widen (channel);
}

int MultiChannelNoteTracker::getPendingNoteCount (int channel) const noexcept
{
    // Index 0, used for system messages, is valid in getChannel but reports no pending notes here.
    return channel >= 1 && channel < numChannelIndexes ? channels[(size_t) channel].getNumHeldNotes() : 0;
}

void MultiChannelNoteTracker::clearChannel (int channel) noexcept
{
    if (channel < 1 || channel >= numChannelIndexes)
        return;

    channels[(size_t) channel].clear();

    // Moves the matching end by one channel, not to the next one with notes, so the range may
    // still contain empty channels. If 5 is both lowest and highest, lowest becomes 6 and highest
    // stays 5, which is an empty range.
    if (channel == lowestChannel)
        lowestChannel = channel + 1;
    else if (channel == highestChannel)
        highestChannel = channel - 1;
}

void MultiChannelNoteTracker::clear() noexcept
{
    for (auto& c : channels)
        c.clear();

    // With the lowest above the highest the range is empty, and the next widen sets both ends to
    // its channel.
    lowestChannel = numChannelIndexes;
    highestChannel = 0;
}

juce::String MultiChannelNoteTracker::describe() const
{
    juce::StringArray lines { "MultiChannelNoteTracker: NotesPendingCount" };

    for (int c = 1; c < numChannelIndexes; ++c)
        lines.add ("  Channel " + juce::String (c) + ": " + juce::String (getPendingNoteCount (c)));

    return lines.joinIntoString ("\n");
}
