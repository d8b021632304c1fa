#include "midi/MultiChannelMidiEventTracker.h"

namespace
{
bool validIndex (int channelIndex, int note) noexcept
{
    return juce::isPositiveAndBelow (channelIndex, MultiChannelMidiEventTracker::numChannelIndexes)
        && juce::isPositiveAndBelow (note, 128);
}
} // namespace

void MultiChannelMidiEventTracker::clear() noexcept
{
    for (auto& ch : channels)
        ch = Channel();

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

    if (count < 1)
        return false;

    --count;
    return true;
}

void MultiChannelMidiEventTracker::sustain (int channelIndex, bool down) noexcept
{
    if (! juce::isPositiveAndBelow (channelIndex, numChannelIndexes))
        return;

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
    bool any = false;
    forEachReleaseMessage ([&any] (const juce::MidiMessage&) { any = true; });
    return any;
}

void MultiChannelMidiEventTracker::getReleaseMessages (juce::Array<juce::MidiMessage>& messages) const
{
    messages.clearQuick();
    forEachReleaseMessage ([&messages] (const juce::MidiMessage& m) { messages.add (m); });
}
