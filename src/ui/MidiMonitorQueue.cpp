/*
 * Packs each message into one byte record (header, source name, message bytes) and puts it into
 * the ring that belongs to the calling thread's kind. Both push overloads end in the same
 * Ring::write, which stores a record whole or not at all. drain reads the records back through
 * peek, so write and peek must agree on the layout.
 */
#include "ui/MidiMonitorQueue.h"

#include "base/AudioThreadMark.h"

MidiMonitorQueue::MidiMonitorQueue (int capacityBytes)
    : shared (capacityBytes), audio (capacityBytes)
{
}

bool MidiMonitorQueue::push (const juce::String& source, const juce::MidiMessage& message, double timeMs, bool outgoing) noexcept
{
    return push (source, message.getRawData(), message.getRawDataSize(), timeMs, outgoing);
}

bool MidiMonitorQueue::push (const juce::String& source, const juce::uint8* data, int size, double timeMs, bool outgoing) noexcept
{
    char name[maxSourceBytes + 1];
    // copyToUTF8 counts the terminator it writes, so a name fills at most 127 bytes here.
    const int nameBytes = (int) source.copyToUTF8 (name, sizeof (name)) - 1;   // without the terminator

    const Header header { timeMs, juce::jmax (0, nameBytes), juce::jmax (0, size), outgoing ? 1 : 0 };
    bool written = false;

    if (AudioThreadMark::isAudioThread())
    {
        written = audio.write (header, name, data);
    }
    else
    {
        // The fifo allows one writer at a time; the lock makes the sharing threads take turns as
        // that writer.
        const juce::SpinLock::ScopedLockType sl (sharedWriters);
        written = shared.write (header, name, data);
    }

    if (! written)
        dropped.fetch_add (1);

    return written;
}

//==============================================================================
MidiMonitorQueue::Ring::Ring (int capacityBytes)
    : fifo (capacityBytes), bytes ((size_t) capacityBytes, true)
{
}

bool MidiMonitorQueue::Ring::write (const Header& header, const char* name, const juce::uint8* data) noexcept
{
    const int total = (int) sizeof (Header) + header.sourceBytes + header.messageBytes;

    // Checking the full size first keeps partial records out of the ring. The fifo keeps one byte
    // free, so a record must be smaller than the capacity.
    if (fifo.getFreeSpace() < total)
        return false;

    int start1, size1, start2, size2;
    fifo.prepareToWrite (total, start1, size1, start2, size2);

    copyIn (&header, (int) sizeof (Header), start1, size1, start2);
    copyIn (name, header.sourceBytes, start1, size1, start2);
    copyIn (data, header.messageBytes, start1, size1, start2);

    // Publishes the record in one step, after its bytes are in place.
    fifo.finishedWrite (total);
    return true;
}

// Copies into the two blocks the fifo gave, advancing through them.
void MidiMonitorQueue::Ring::copyIn (const void* data, int size, int& start1, int& size1, int& start2) noexcept
{
    auto* src = static_cast<const char*> (data);
    // With 4 bytes left in the first block, a 10-byte piece puts 4 there and 6 into the second,
    // where the next piece carries on.
    const int first = juce::jmin (size, size1);

    if (first > 0)
    {
        memcpy (bytes + start1, src, (size_t) first);
        start1 += first;
        size1 -= first;
    }

    if (size > first)
    {
        memcpy (bytes + start2, src + first, (size_t) (size - first));
        start2 += size - first;
    }
}

// Reads without consuming, from offset bytes past the read position.
void MidiMonitorQueue::Ring::peek (void* dest, int size, int offset) const noexcept
{
    int start1, size1, start2, size2;
    // The blocks start at the read position, so the offset is included in the request; the caller
    // has checked that this many bytes are ready.
    fifo.prepareToRead (offset + size, start1, size1, start2, size2);

    auto* out = static_cast<char*> (dest);
    for (int i = 0; i < size; ++i)
    {
        const int at = offset + i;
        out[i] = at < size1 ? bytes[start1 + at] : bytes[start2 + (at - size1)];
    }
}
