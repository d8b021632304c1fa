#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/**
    The held notes and sustain pedals of one MIDI source: per channel index (0 for
    system messages, 1..16 for the channels) a count of held note-ons for each note,
    the lowest and highest note seen and the count of held sustain pedals; and the
    lowest and highest channel index seen.

    A plain value: it allocates nothing after construction and takes no lock (its
    owner serialises access).
*/
class MultiChannelMidiEventTracker
{
public:
    static constexpr int numChannelIndexes = 17;

    MultiChannelMidiEventTracker()   { clear(); }

    /** Forgets every held note and pedal without sending anything. */
    void clear() noexcept;

    /** A note-on of the note on the channel index: its count rises, ranges widen. */
    void noteOn (int channelIndex, int note) noexcept;

    /** A note-off: false (and nothing changes) when the note is not counted. */
    bool noteOff (int channelIndex, int note) noexcept;

    /** Sustain pressed (true) or released (false; never below 0). */
    void sustain (int channelIndex, bool down) noexcept;

    int getHeldCount (int channelIndex, int note) const noexcept;
    int getSustainCount (int channelIndex) const noexcept;

    /** True when a note or a pedal is held. */
    bool isHoldingAnything() const noexcept;

    /** Empties the list, then for every tracked channel adds a note-on of velocity 0
        for each held note (once per note) and a controller 64 of 0 when sustain is held. */
    void getReleaseMessages (juce::Array<juce::MidiMessage>& messages) const;

    /** Calls the function with each release message, as getReleaseMessages lists them
        (no allocation). */
    template <typename Function>
    void forEachReleaseMessage (Function&& f) const
    {
        if (lowestChannel > highestChannel)
            return;

        for (int c = lowestChannel; c <= highestChannel; ++c)
        {
            const auto& ch = channels[(size_t) c];
            const int midiChannel = juce::jmax (1, c);

            for (int n = ch.lowestNote; n <= ch.highestNote; ++n)
                if (ch.held[(size_t) n] > 0)
                    f (juce::MidiMessage::noteOn (midiChannel, n, (juce::uint8) 0));

            if (ch.sustainCount > 0)
                f (juce::MidiMessage::controllerEvent (midiChannel, 64, 0));
        }
    }

private:
    struct Channel
    {
        std::array<juce::uint16, 128> held {};
        int lowestNote = 127, highestNote = 0;
        int sustainCount = 0;
    };

    std::array<Channel, numChannelIndexes> channels;
    int lowestChannel = numChannelIndexes, highestChannel = -1;

    void widenChannels (int channelIndex) noexcept;
};
