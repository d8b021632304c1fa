#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>
#include <limits>

/**
    Adds events that come in time order to a MIDI buffer. The buffer's own insert walks
    the buffer from its start to find each event's place, so a block that takes many
    messages at once (a rackspace being left sends four controllers and a pitch wheel
    on every channel it used) costs the square of their number; here an event at or
    after the buffer's last one goes straight on the end, where that insert would put
    it too. An event earlier than the last, or anything but a channel message, goes
    through the buffer's insert: the order and the bytes are those of addEvent either
    way.

    Threads: the audio thread's; allocates only where addEvent would (the buffer's
    storage is grown before it plays).
*/
class OrderedMidiAdder
{
public:
    explicit OrderedMidiAdder (juce::MidiBuffer& b) noexcept
        : buffer (b)
    {
        if (! buffer.isEmpty())
            last = buffer.getLastEventTime();
    }

    void add (const juce::uint8* bytes, int numBytes, int samplePosition)
    {
        const int length = numBytes > 0 && bytes[0] >= 0x80 && bytes[0] < 0xf0
                               ? juce::jmin (numBytes, juce::MidiMessage::getMessageLengthFromFirstByte (bytes[0]))
                               : 0;

        if (length <= 0 || samplePosition < last)
        {
            // Taken as the last even when nothing was added: a later event that
            // falls before it only goes through the insert too.
            buffer.addEvent (bytes, numBytes, samplePosition);
            last = juce::jmax (last, samplePosition);
            return;
        }

        auto& data = buffer.data;
        const int at = data.size();
        const int itemSize = (int) (sizeof (juce::int32) + sizeof (juce::uint16)) + length;
        data.insertMultiple (at, 0, itemSize);

        auto* d = data.begin() + at;
        const auto position = (juce::int32) samplePosition;
        const auto size = (juce::uint16) length;
        std::memcpy (d, &position, sizeof (position));
        std::memcpy (d + sizeof (position), &size, sizeof (size));
        std::memcpy (d + sizeof (position) + sizeof (size), bytes, (size_t) length);
        last = samplePosition;
    }

    /** Adds every event of `from` (a MIDI buffer, so in time order) at the position
        `place` gives its own (a function that never puts a later event before an
        earlier one), as adding them one by one would: into an empty buffer, all the
        events' bytes are copied at once and each position rewritten where it lies (the
        messages a rackspace being left sends come in one block of eighty). Into a
        buffer that holds events, one by one. */
    template <typename Place>
    void addAll (const juce::MidiBuffer& from, Place&& place)
    {
        if (! buffer.isEmpty())
        {
            for (const auto meta : from)
                add (meta.data, meta.numBytes, place (meta.samplePosition));

            return;
        }

        // A MIDI buffer's events lie side by side: a position, a size and the bytes.
        constexpr int header = (int) (sizeof (juce::int32) + sizeof (juce::uint16));
        const int size = from.data.size();

        if (size <= 0)
            return;

        auto& data = buffer.data;
        data.insertMultiple (0, 0, size);
        auto* d = data.begin();
        std::memcpy (d, from.data.begin(), (size_t) size);

        for (auto* end = d + size; d + header <= end;)
        {
            juce::int32 position;
            juce::uint16 numBytes;
            std::memcpy (&position, d, sizeof (position));
            std::memcpy (&numBytes, d + sizeof (position), sizeof (numBytes));
            position = (juce::int32) place ((int) position);
            std::memcpy (d, &position, sizeof (position));
            last = (int) position;
            d += header + numBytes;
        }
    }

private:
    juce::MidiBuffer& buffer;
    int last = std::numeric_limits<int>::min();
};
