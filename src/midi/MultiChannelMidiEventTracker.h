#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/**
    The held notes and sustain pedals of one MIDI source: per channel index (0 for
    system messages, 1..16 for the channels) a count of held note-ons for each note,
    the lowest and highest note seen and the count of held sustain pedals; and the
    lowest and highest channel index seen.

    A plain value: it allocates nothing after construction and takes no lock (its
    owner serialises access). Copies are independent.

    handleMessage dispatches a message by its status byte through one shared table of
    handlers: note-offs (and note-ons of velocity 0) end a note, note-ons start one,
    controller 64 presses (any value above 0) and releases (0) the pedal; every other
    message is ignored.
*/
class MultiChannelMidiEventTracker
{
public:
    static constexpr int numChannelIndexes = 17;

    MultiChannelMidiEventTracker()   { clear(); }

    /** Forgets every held note and pedal without sending anything. */
    void clear() noexcept;

    /** Counts the message as the handler table says (see the class comment). */
    void handleMessage (const juce::MidiMessage& message) noexcept;

    /** Calls onNote (note, channelIndex) once per held count of every note, then
        onSustain (channelIndex) once per held pedal, channel by channel; every count ends
        at 0 and the ranges stay as they are (so later note-ons count from 0). */
    template <typename NoteFunction, typename SustainFunction>
    void releaseAll (NoteFunction&& onNote, SustainFunction&& onSustain)
    {
        for (int c = lowestChannel; c <= highestChannel; ++c)
        {
            auto& ch = channels[(size_t) c];

            for (int n = ch.lowestNote; n <= ch.highestNote; ++n)
                for (; ch.held[(size_t) n] > 0; --ch.held[(size_t) n])
                    onNote (n, c);

            for (; ch.sustainCount > 0; --ch.sustainCount)
                onSustain (c);
        }
    }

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

    using Handler = void (*) (MultiChannelMidiEventTracker&, const juce::MidiMessage&) noexcept;
    static const std::array<Handler, 256>& handlerTable() noexcept;

    std::array<Channel, numChannelIndexes> channels;
    int lowestChannel = numChannelIndexes, highestChannel = -1;

    void widenChannels (int channelIndex) noexcept;
};
