#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/**
    The hand-over of monitored MIDI messages from the threads that receive or send them
    to the message thread that lists them.

    Two rings of bytes allocated once, each record holding the time, whether the
    message went out, the source name (cut to maxSourceBytes of UTF-8) and the message's
    bytes: one for the audio thread alone (a single producer: it never waits for
    anything), one that the MIDI input and sending threads share (they take turns
    through a spin lock among themselves, which the audio thread and the reader never
    take). A message that does not fit is counted and dropped, never waited for. Each
    producer's order is kept; the reader takes the shared ring's records, then the
    audio thread's.

    Threads: push from any MIDI input, MIDI sending or audio thread; it neither
    allocates nor takes a lock the reader takes. drain and getNumDropped on one reading
    thread (the message thread).
*/
class MidiMonitorQueue
{
public:
    explicit MidiMonitorQueue (int capacityBytes = 1 << 18);

    static constexpr int maxSourceBytes = 127;

    /** Queues a message; false (and counted) when its ring is full. The audio thread
        (as AudioThreadMark tells) writes its own ring without any lock. */
    bool push (const juce::String& source, const juce::MidiMessage& message, double timeMs, bool outgoing) noexcept;

    /** The same for a message given by its bytes (as a MIDI buffer holds them). */
    bool push (const juce::String& source, const juce::uint8* data, int size, double timeMs, bool outgoing) noexcept;

    /** Takes every queued record out, each producer's oldest first, calling
        fn (const juce::String& source, bool outgoing, juce::MidiMessage&& message)
        with the message stamped with its time. Returns the number taken. */
    template <typename Fn>
    int drain (Fn&& fn)
    {
        const int fromShared = shared.drain (fn, scratch);
        return fromShared + audio.drain (fn, scratch);
    }

    /** Messages dropped because a ring was full, since the last call. */
    int getNumDropped() noexcept   { return dropped.exchange (0); }

private:
    struct Header
    {
        double timeMs;
        int sourceBytes;
        int messageBytes;
        int outgoing;
    };

    /** One single-producer ring. */
    class Ring
    {
    public:
        explicit Ring (int capacityBytes);

        /** The caller is the ring's only producer at this moment. */
        bool write (const Header& header, const char* name, const juce::uint8* data) noexcept;

        template <typename Fn>
        int drain (Fn& fn, juce::MemoryBlock& scratch)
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

    private:
        void copyIn (const void* data, int size, int& start1, int& size1, int& start2) noexcept;
        void peek (void* dest, int size, int offset) const noexcept;

        juce::AbstractFifo fifo;
        juce::HeapBlock<char> bytes;
    };

    Ring shared, audio;
    juce::SpinLock sharedWriters;
    std::atomic<int> dropped { 0 };
    juce::MemoryBlock scratch;

    JUCE_DECLARE_NON_COPYABLE (MidiMonitorQueue)
};
