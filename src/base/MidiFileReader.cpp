#include "base/MidiFileReader.h"

#include <algorithm>
#include <array>

namespace
{
    const char* const notMidi = "This is not a standard MIDI file.";

    juce::String tooManyEvents (int maxEvents)
    {
        return "The file holds more than " + juce::String (maxEvents) + " MIDI events, far more than a song has.";
    }

    // A big-endian number of 2 or 4 bytes, taken off the front of what remains.
    template <typename Number>
    bool readBigEndian (const juce::uint8*& data, size_t& remaining, Number& value) noexcept
    {
        static_assert (sizeof (Number) == 2 || sizeof (Number) == 4);

        if (remaining < sizeof (Number))
            return false;

        if constexpr (sizeof (Number) == 4)
            value = juce::ByteOrder::bigEndianInt (data);
        else
            value = juce::ByteOrder::bigEndianShort (data);

        data += sizeof (Number);
        remaining -= sizeof (Number);
        return true;
    }

    bool readUint32 (const juce::uint8*& data, size_t& remaining, juce::uint32& value) noexcept   { return readBigEndian (data, remaining, value); }
    bool readUint16 (const juce::uint8*& data, size_t& remaining, juce::uint16& value) noexcept   { return readBigEndian (data, remaining, value); }

    struct Header
    {
        short fileType = 0, numberOfTracks = 0, timeFormat = 0;
    };

    /** The header chunk ("MThd", perhaps after a RIFF wrapper of up to eight words). Its
        declared length is checked against the data but not skipped: its six bytes are
        read and the first track's chunk is expected next, as the library reads it. */
    bool readHeader (const juce::uint8*& data, size_t& remaining, Header& header) noexcept
    {
        juce::uint32 chunk = 0;

        if (! readUint32 (data, remaining, chunk))
            return false;

        if (chunk != juce::ByteOrder::bigEndianInt ("MThd"))
        {
            if (chunk != juce::ByteOrder::bigEndianInt ("RIFF"))
                return false;

            bool found = false;

            for (int i = 0; i < 8 && ! found; ++i)
            {
                if (! readUint32 (data, remaining, chunk))
                    return false;

                found = chunk == juce::ByteOrder::bigEndianInt ("MThd");
            }

            if (! found)
                return false;
        }

        juce::uint32 length = 0;
        juce::uint16 fileType = 0, tracks = 0, timeFormat = 0;

        if (! readUint32 (data, remaining, length) || length > remaining
             || ! readUint16 (data, remaining, fileType) || fileType > 2
             || ! readUint16 (data, remaining, tracks) || (fileType == 0 && tracks != 1)
             || ! readUint16 (data, remaining, timeFormat))
            return false;

        header.fileType = (short) fileType;
        header.numberOfTracks = (short) tracks;
        header.timeFormat = (short) timeFormat;
        return true;
    }

    /** One track's events in file order, as the library parses them (running status,
        system exclusive with its length, meta events); reading ends at the first event
        that does not parse. False when the events so far pass the budget. */
    bool readTrackEvents (const juce::uint8* data, int size, std::vector<juce::MidiMessage>& events, int& budget)
    {
        double time = 0;
        juce::uint8 lastStatusByte = 0;

        while (size > 0)
        {
            const auto delay = juce::MidiMessage::readVariableLengthValue (data, size);

            if (! delay.isValid())
                break;

            data += delay.bytesUsed;
            size -= delay.bytesUsed;
            time += delay.value;

            if (size <= 0)
                break;

            int used = 0;
            juce::MidiMessage message (data, size, used, lastStatusByte, time);

            if (used <= 0)
                break;

            size -= used;
            data += used;

            if (--budget < 0)
                return false;

            const auto first = *message.getRawData();

            if ((first & 0xf0) != 0xf0)
                lastStatusByte = first;

            events.push_back (std::move (message));
        }

        return true;
    }

    /** The track as the library keeps it: note-offs before note-ons of the same tick,
        a note-off added before a key struck again while it sounds, each note-on linked
        to the note-off that ends it. False when the added note-offs pass the budget. */
    bool buildSequence (std::vector<juce::MidiMessage>& events, juce::MidiMessageSequence& sequence, int& budget)
    {
        std::stable_sort (events.begin(), events.end(), [] (const juce::MidiMessage& a, const juce::MidiMessage& b)
        {
            const auto t1 = a.getTimeStamp();
            const auto t2 = b.getTimeStamp();

            if (t1 < t2)  return true;
            if (t2 < t1)  return false;

            return a.isNoteOff() && b.isNoteOn();
        });

        // The open note-on of each channel and key, as an index into the output (a damaged
        // file's "key" may be any byte).
        std::array<int, 16 * 256> open;
        open.fill (-1);
        std::vector<std::pair<int, int>> pairs;
        std::vector<const juce::MidiMessage*> order;
        std::vector<juce::MidiMessage> added;
        order.reserve (events.size());

        // Added note-offs are kept apart so that the pointers into 'events' stay valid.
        size_t addedCount = 0;

        for (const auto& m : events)
            if (m.isNoteOn())
                ++addedCount;

        added.reserve (addedCount);

        for (const auto& m : events)
        {
            const int channel = m.getChannel();

            if (channel >= 1 && (m.isNoteOn() || m.isNoteOff()))
            {
                auto& slot = open[(size_t) ((channel - 1) * 256 + (m.getNoteNumber() & 0xff))];

                if (m.isNoteOn())
                {
                    if (slot >= 0)
                    {
                        if (--budget < 0)
                            return false;

                        added.push_back (juce::MidiMessage::noteOff (channel, m.getNoteNumber()));
                        added.back().setTimeStamp (m.getTimeStamp());
                        pairs.emplace_back (slot, (int) order.size());
                        order.push_back (&added.back());
                    }

                    slot = (int) order.size();
                }
                else if (slot >= 0)
                {
                    pairs.emplace_back (slot, (int) order.size());
                    slot = -1;
                }
            }

            order.push_back (&m);
        }

        sequence.clear();

        // In tick order every event goes to the end of the list.
        for (auto* m : order)
            sequence.addEvent (*m);

        for (auto [on, off] : pairs)
            sequence.getEventPointer (on)->noteOffObject = sequence.getEventPointer (off);

        return true;
    }
}

bool MidiFileReader::read (const void* bytes, size_t numBytes, Contents& contents, juce::String& problem, int maxEvents)
{
    contents = {};
    auto* data = static_cast<const juce::uint8*> (bytes);
    size_t remaining = numBytes;
    Header header;

    if (data == nullptr || numBytes == 0 || ! readHeader (data, remaining, header))
    {
        problem = notMidi;
        return false;
    }

    int budget = juce::jmax (0, maxEvents);
    std::vector<std::vector<juce::MidiMessage>> trackEvents;

    // Every event is counted before any is kept for playing.
    for (int track = 0; track < header.numberOfTracks; ++track)
    {
        juce::uint32 kind = 0, chunkSize = 0;

        if (! readUint32 (data, remaining, kind) || ! readUint32 (data, remaining, chunkSize) || remaining < chunkSize)
        {
            problem = notMidi;
            return false;
        }

        if (kind == juce::ByteOrder::bigEndianInt ("MTrk"))
        {
            trackEvents.emplace_back();

            if (! readTrackEvents (data, (int) chunkSize, trackEvents.back(), budget))
            {
                problem = tooManyEvents (maxEvents);
                return false;
            }
        }

        remaining -= chunkSize;
        data += chunkSize;
    }

    // Bytes after the last track the header names: not a file the library reads.
    if (remaining != 0)
    {
        problem = notMidi;
        return false;
    }

    std::vector<std::unique_ptr<juce::MidiMessageSequence>> tracks;

    for (auto& events : trackEvents)
    {
        auto sequence = std::make_unique<juce::MidiMessageSequence>();

        if (! buildSequence (events, *sequence, budget))
        {
            problem = tooManyEvents (maxEvents);
            return false;
        }

        events = {};
        tracks.push_back (std::move (sequence));
    }

    contents.fileType = header.fileType;
    contents.timeFormat = header.timeFormat;
    contents.tracks = std::move (tracks);
    problem.clear();
    return true;
}
