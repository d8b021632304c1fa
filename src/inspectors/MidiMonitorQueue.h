#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/**
    The hand-over of monitored MIDI messages from the threads that receive or send them
    to the message thread that lists them.

    A ring of bytes allocated once: each record holds the time, whether the message
    went out, the source name (cut to maxSourceBytes of UTF-8) and the message's bytes.
    A message that does not fit is counted and dropped, never waited for.

    Threads: push from any MIDI input, MIDI sending or audio thread; it neither
    allocates nor takes a lock that the reader takes (writers share a spin lock among
    themselves for the few copies of one record). drain and getNumDropped on one
    reading thread (the message thread).
*/
class MidiMonitorQueue
{
public:
    explicit MidiMonitorQueue (int capacityBytes = 1 << 18);

    static constexpr int maxSourceBytes = 127;

    /** Queues a message; false (and counted) when the ring is full. */
    bool push (const juce::String& source, const juce::MidiMessage& message, double timeMs, bool outgoing) noexcept;

    /** Takes every queued record out, oldest first, calling
        fn (const juce::String& source, bool outgoing, juce::MidiMessage&& message)
        with the message stamped with its time. Returns the number taken. */
    template <typename Fn>
    int drain (Fn&& fn)
    {
        int taken = 0;
        Header header;

        while (fifo.getNumReady() >= (int) sizeof (Header))
        {
            peek (&header, sizeof (Header), 0);
            const int total = (int) sizeof (Header) + header.sourceBytes + header.messageBytes;
            if (fifo.getNumReady() < total)
                break;

            scratch.ensureSize ((size_t) (header.sourceBytes + header.messageBytes) + 1);
            auto* bytes = static_cast<char*> (scratch.getData());
            peek (bytes, header.sourceBytes + header.messageBytes, (int) sizeof (Header));
            fifo.finishedRead (total);

            const auto source = juce::String::fromUTF8 (bytes, header.sourceBytes);
            juce::MidiMessage message (bytes + header.sourceBytes, header.messageBytes, header.timeMs);
            fn (source, header.outgoing != 0, std::move (message));
            ++taken;
        }

        return taken;
    }

    /** Messages dropped because the ring was full, since the last call. */
    int getNumDropped() noexcept   { return dropped.exchange (0); }

private:
    struct Header
    {
        double timeMs;
        int sourceBytes;
        int messageBytes;
        int outgoing;
    };

    void write (const void* data, int size, int& start1, int& size1, int& start2) noexcept;
    void peek (void* dest, int size, int offset) const noexcept;

    juce::AbstractFifo fifo;
    juce::HeapBlock<char> ring;
    juce::SpinLock writers;
    std::atomic<int> dropped { 0 };
    juce::MemoryBlock scratch;

    JUCE_DECLARE_NON_COPYABLE (MidiMonitorQueue)
};
