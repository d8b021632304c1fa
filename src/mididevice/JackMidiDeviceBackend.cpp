#include "mididevice/JackMidiDeviceBackend.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <semaphore.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

namespace
{
/** What goes through the rings in front of each message's bytes. */
struct EventHeader
{
    double timeStamp;      // seconds (incoming) or unused (outgoing)
    juce::uint64 order;    // outgoing: the port's order number; unused incoming
    juce::uint32 size;     // bytes that follow
    juce::uint8 port;
};

constexpr size_t ringBytes = 1 << 18;
constexpr juce::uint32 maxMessageBytes = 32768;

/** A message the audio thread queued for an output port: its bytes and the JACK frame
    it is due at. */
constexpr int audioMessageBytes = 48;
constexpr size_t audioCellsPerPort = 2048;   // a power of two

struct AudioCell
{
    std::atomic<juce::uint64> turn { 0 };
    juce::uint64 order = 0;
    jack_nframes_t frame = 0;
    juce::uint32 size = 0;
    juce::uint8 bytes[audioMessageBytes] {};
};

/** The audio thread's messages of one output port: a bounded queue of fixed cells that
    any number of threads add to without a lock (each claims the next cell with one
    compare-and-swap; a full queue refuses) and one thread takes from (JACK's process
    thread; while the client is inactive, the thread that opens it). */
class AudioCellQueue
{
public:
    AudioCellQueue() : cells (new AudioCell[audioCellsPerPort])
    {
        for (size_t i = 0; i < audioCellsPerPort; ++i)
            cells[i].turn.store (i, std::memory_order_relaxed);
    }

    bool push (juce::uint64 order, jack_nframes_t frame, const juce::uint8* data, int size) noexcept
    {
        auto pos = enqueuePos.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& cell = cells[pos & (audioCellsPerPort - 1)];
            const auto turn = cell.turn.load (std::memory_order_acquire);
            const auto ahead = (juce::int64) (turn - pos);

            if (ahead == 0)
            {
                if (enqueuePos.compare_exchange_weak (pos, pos + 1, std::memory_order_relaxed))
                {
                    cell.order = order;
                    cell.frame = frame;
                    cell.size = (juce::uint32) size;
                    std::memcpy (cell.bytes, data, (size_t) size);
                    cell.turn.store (pos + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (ahead < 0)
            {
                return false;   // full
            }
            else
            {
                pos = enqueuePos.load (std::memory_order_relaxed);
            }
        }
    }

    /** The oldest message, or null. The taking thread only. */
    const AudioCell* front() const noexcept
    {
        const auto& cell = cells[dequeuePos & (audioCellsPerPort - 1)];
        return cell.turn.load (std::memory_order_acquire) == dequeuePos + 1 ? &cell : nullptr;
    }

    void pop() noexcept
    {
        cells[dequeuePos & (audioCellsPerPort - 1)].turn.store (dequeuePos + audioCellsPerPort, std::memory_order_release);
        ++dequeuePos;
    }

private:
    std::unique_ptr<AudioCell[]> cells;
    std::atomic<juce::uint64> enqueuePos { 0 };
    juce::uint64 dequeuePos = 0;
};

juce::String inputName (int port)    { return "JACK MIDI In " + juce::String (port + 1); }
juce::String outputName (int port)   { return "JACK MIDI Out " + juce::String (port + 1); }
} // namespace

//==============================================================================
struct JackMidiDeviceBackend::Core
{
    explicit Core (JackMidiDeviceBackend& b) : owner (&b)
    {
        sem_init (&wake, 0, 0);
        incoming = jack_ringbuffer_create (ringBytes);
        for (auto& ring : outgoing)
            ring = jack_ringbuffer_create (ringBytes);

        if (incoming != nullptr)
            jack_ringbuffer_mlock (incoming);
    }

    ~Core()
    {
        close();
        jack_ringbuffer_free (incoming);
        for (auto* ring : outgoing)
            jack_ringbuffer_free (ring);
        sem_destroy (&wake);
    }

    bool open()
    {
        if (client != nullptr)
            return true;

        if (incoming == nullptr)
            return false;

        // The client is published (for senders and the audio thread) only once it runs.
        jack_status_t status {};
        auto* c = jack_client_open (clientName, JackNoStartServer, &status);
        if (c == nullptr)
            return false;

        for (int i = 0; i < numPorts; ++i)
        {
            inPorts[(size_t) i] = jack_port_register (c, ("in_" + juce::String (i + 1)).toRawUTF8(),
                                                      JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
            outPorts[(size_t) i] = jack_port_register (c, ("out_" + juce::String (i + 1)).toRawUTF8(),
                                                       JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        }

        // What a closed client left unsent is dropped, not sent late.
        for (int port = 0; port < numPorts; ++port)
        {
            while (audioQueues[(size_t) port].front() != nullptr)
                audioQueues[(size_t) port].pop();

            const std::lock_guard<std::mutex> l (sendLocks[(size_t) port]);
            jack_ringbuffer_reset (outgoing[(size_t) port]);
        }

        period = jack_get_buffer_size (c);
        processClient = c;
        jack_set_process_callback (c, processCallback, this);

        running = true;
        delivery = std::thread ([this] { deliveryLoop(); });

        if (jack_activate (c) != 0)
        {
            client = c;
            close();
            return false;
        }

        client = c;
        return true;
    }

    void close()
    {
        if (auto* c = client.exchange (nullptr))
        {
            // The audio thread asks the client for the cycle's frame time: wait until no
            // audio thread is between its look at the client and that call.
            while (audioThreadsInside.load() > 0)
                std::this_thread::yield();

            jack_deactivate (c);
            processClient = nullptr;
            jack_client_close (c);
        }

        if (delivery.joinable())
        {
            running = false;
            sem_post (&wake);
            delivery.join();
        }

        for (auto& port : inPorts)
            port = nullptr;
        for (auto& port : outPorts)
            port = nullptr;
    }

    //==============================================================================
    // JACK's process thread: copies only.
    static int processCallback (jack_nframes_t frames, void* arg)
    {
        static_cast<Core*> (arg)->process (frames);
        return 0;
    }

    void process (jack_nframes_t frames)
    {
        auto* const client = processClient;
        const auto periodStartFrames = jack_last_frame_time (client);
        period.store (frames, std::memory_order_relaxed);
        const auto nowMicros = jack_get_time();
        const double nowSeconds = juce::Time::getMillisecondCounterHiRes() * 0.001;
        bool any = false;

        for (int port = 0; port < numPorts; ++port)
        {
            auto* buffer = jack_port_get_buffer (inPorts[(size_t) port], frames);
            if (buffer == nullptr || ! inputOpen[(size_t) port].load (std::memory_order_relaxed))
                continue;

            const auto count = jack_midi_get_event_count (buffer);
            for (jack_nframes_t i = 0; i < count; ++i)
            {
                jack_midi_event_t event;
                if (jack_midi_event_get (&event, buffer, i) != 0 || event.size == 0)
                    continue;

                if (event.size > maxMessageBytes
                    || jack_ringbuffer_write_space (incoming) < sizeof (EventHeader) + event.size)
                {
                    dropped.fetch_add (1, std::memory_order_relaxed);
                    continue;
                }

                // The event's JACK frame time, as seconds on the system's MIDI clock.
                const auto eventMicros = jack_frames_to_time (client, periodStartFrames + event.time);
                EventHeader header { nowSeconds + ((double) eventMicros - (double) nowMicros) * 1.0e-6, 0,
                                     (juce::uint32) event.size, (juce::uint8) port };

                jack_ringbuffer_write (incoming, reinterpret_cast<const char*> (&header), sizeof (header));
                jack_ringbuffer_write (incoming, reinterpret_cast<const char*> (event.buffer), event.size);
                any = true;
            }
        }

        if (any)
            sem_post (&wake);

        for (int port = 0; port < numPorts; ++port)
            writeOutput (port, periodStartFrames, frames);
    }

    /** Fills an output port's buffer for this period from its two queues, merged by
        order number: the audio thread's messages at their frame (each is due one
        period after the block that sent it, so every one keeps its place in time),
        the other threads' as early as the order allows. A message that is not due yet
        holds back everything queued after it; what does not fit the port's buffer
        waits for the next period. */
    void writeOutput (int port, jack_nframes_t periodStart, jack_nframes_t frames)
    {
        auto* buffer = jack_port_get_buffer (outPorts[(size_t) port], frames);
        if (buffer == nullptr || frames == 0)
            return;

        jack_midi_clear_buffer (buffer);
        auto* ring = outgoing[(size_t) port];
        auto& cells = audioQueues[(size_t) port];
        jack_nframes_t lastFrame = 0;

        for (;;)
        {
            const auto* cell = cells.front();
            EventHeader header;
            const bool haveOther = jack_ringbuffer_peek (ring, reinterpret_cast<char*> (&header), sizeof (header)) == sizeof (header)
                                   && jack_ringbuffer_read_space (ring) >= sizeof (header) + header.size;

            if (cell != nullptr && (! haveOther || cell->order < header.order))
            {
                const auto due = (juce::int32) (cell->frame - periodStart);   // wraps with the frame counter
                if (due >= (juce::int32) frames)
                    return;

                const auto frame = (jack_nframes_t) juce::jlimit ((juce::int32) lastFrame, (juce::int32) frames - 1, due);
                auto* data = jack_midi_event_reserve (buffer, frame, cell->size);
                if (data == nullptr)
                    return;

                std::memcpy (data, cell->bytes, cell->size);
                lastFrame = frame;
                cells.pop();
            }
            else if (haveOther)
            {
                auto* data = jack_midi_event_reserve (buffer, lastFrame, header.size);
                if (data == nullptr)
                    return;

                jack_ringbuffer_read_advance (ring, sizeof (header));
                jack_ringbuffer_read (ring, reinterpret_cast<char*> (data), header.size);
            }
            else
            {
                return;
            }
        }
    }

    //==============================================================================
    // The delivery thread: hands incoming events to the device layer.
    void deliveryLoop()
    {
        juce::Thread::setCurrentThreadName ("KV JACK MIDI In");
        juce::HeapBlock<juce::uint8> bytes (maxMessageBytes);

        while (running.load())
        {
            timespec until {};
            clock_gettime (CLOCK_REALTIME, &until);
            until.tv_nsec += 200 * 1000 * 1000;
            if (until.tv_nsec >= 1000 * 1000 * 1000)
            {
                until.tv_nsec -= 1000 * 1000 * 1000;
                ++until.tv_sec;
            }
            sem_timedwait (&wake, &until);

            EventHeader header;
            while (jack_ringbuffer_read_space (incoming) >= sizeof (header))
            {
                jack_ringbuffer_read (incoming, reinterpret_cast<char*> (&header), sizeof (header));
                jack_ringbuffer_read (incoming, reinterpret_cast<char*> (bytes.get()), header.size);

                if (! inputOpen[header.port].load())
                    continue;

                const juce::MidiMessage message (bytes.get(), (int) header.size, header.timeStamp);
                const std::lock_guard<std::mutex> l (ownerLock);
                if (owner != nullptr)
                    owner->deliver (inputName (header.port), message);
            }
        }
    }

    //==============================================================================
    // Any sending thread but JACK's.
    void send (int port, const juce::MidiMessage& message)
    {
        const auto size = (juce::uint32) message.getRawDataSize();
        if (size == 0 || size > maxMessageBytes || client == nullptr)
            return;

        const std::lock_guard<std::mutex> l (sendLocks[(size_t) port]);
        auto* ring = outgoing[(size_t) port];
        if (jack_ringbuffer_write_space (ring) < sizeof (EventHeader) + size)
            return;

        EventHeader header { 0.0, order[(size_t) port].fetch_add (1), size, (juce::uint8) port };
        jack_ringbuffer_write (ring, reinterpret_cast<const char*> (&header), sizeof (header));
        jack_ringbuffer_write (ring, reinterpret_cast<const char*> (message.getRawData()), size);
    }

    //==============================================================================
    // The audio thread: the message is due at its sample of the device's block, one
    // period later (the audio device's and this client's process callbacks run in
    // the same JACK cycle, in either order or at once, so the cycle after is the first
    // one whose buffer is surely written after the message was queued).
    bool sendFromAudioThread (int port, const juce::uint8* data, int size, int sampleInBlock) noexcept
    {
        if (size <= 0 || size > audioMessageBytes)
            return false;

        struct Inside
        {
            explicit Inside (std::atomic<int>& c) noexcept : count (c)   { count.fetch_add (1); }
            ~Inside()                                                   { count.fetch_sub (1); }
            std::atomic<int>& count;
        } inside (audioThreadsInside);

        auto* c = client.load();
        if (c == nullptr)
            return false;

        const auto frame = jack_last_frame_time (c) + period.load (std::memory_order_relaxed)
                         + (jack_nframes_t) juce::jmax (0, sampleInBlock);
        return audioQueues[(size_t) port].push (order[(size_t) port].fetch_add (1), frame, data, size);
    }

    std::mutex ownerLock;                 // the delivery thread and the backend going away
    JackMidiDeviceBackend* owner;         // guarded by ownerLock
    std::atomic<jack_client_t*> client { nullptr };
    std::array<jack_port_t*, numPorts> inPorts {}, outPorts {};
    std::array<std::atomic<bool>, numPorts> inputOpen {};
    std::array<std::mutex, numPorts> sendLocks;
    std::array<std::atomic<juce::uint64>, numPorts> order {};   // one count per output port, both queues
    std::array<AudioCellQueue, numPorts> audioQueues;
    std::atomic<int> audioThreadsInside { 0 };
    std::atomic<jack_nframes_t> period { 0 };
    jack_client_t* processClient = nullptr;   // JACK's thread; set while the client is active
    jack_ringbuffer_t* incoming = nullptr;
    std::array<jack_ringbuffer_t*, numPorts> outgoing {};
    sem_t wake;
    std::atomic<bool> running { false };
    std::atomic<int> dropped { 0 };
    std::thread delivery;
};

//==============================================================================
namespace
{
class JackMidiOutput : public KVMidiOutput
{
public:
    JackMidiOutput (std::shared_ptr<JackMidiDeviceBackend::Core> c, int p) : core (std::move (c)), port (p) {}

    juce::String getName() const override                      { return outputName (port); }
    void sendMessageNow (const juce::MidiMessage& m) override   { core->send (port, m); }
    bool takesMessagesFromAudioThread() const noexcept override { return true; }

    bool sendFromAudioThread (const juce::uint8* data, int numBytes, int sampleInDeviceBlock) noexcept override
    {
        return core->sendFromAudioThread (port, data, numBytes, sampleInDeviceBlock);
    }

private:
    std::shared_ptr<JackMidiDeviceBackend::Core> core;
    const int port;
};
} // namespace

JackMidiDeviceBackend::JackMidiDeviceBackend() : core (std::make_shared<Core> (*this)) {}

JackMidiDeviceBackend::~JackMidiDeviceBackend()
{
    close();
    const std::lock_guard<std::mutex> l (core->ownerLock);
    core->owner = nullptr;
}

bool JackMidiDeviceBackend::open()              { return core->open(); }
void JackMidiDeviceBackend::close()             { core->close(); }
bool JackMidiDeviceBackend::isOpen() const noexcept   { return core->client.load() != nullptr; }
int JackMidiDeviceBackend::getNumDroppedEvents() const noexcept   { return core->dropped.load(); }

juce::StringArray JackMidiDeviceBackend::getInputDeviceNames()
{
    juce::StringArray names;
    if (isOpen())
        for (int i = 0; i < numPorts; ++i)
            names.add (inputName (i));
    return names;
}

juce::StringArray JackMidiDeviceBackend::getOutputDeviceNames()
{
    juce::StringArray names;
    if (isOpen())
        for (int i = 0; i < numPorts; ++i)
            names.add (outputName (i));
    return names;
}

bool JackMidiDeviceBackend::setInputOpen (const juce::String& name, bool shouldBeOpen)
{
    const int port = getInputDeviceNames().indexOf (name);
    if (port < 0)
        return ! shouldBeOpen;

    core->inputOpen[(size_t) port] = shouldBeOpen;
    return true;
}

bool JackMidiDeviceBackend::isInputOpen (const juce::String& name) const
{
    for (int i = 0; i < numPorts; ++i)
        if (name == inputName (i))
            return core->inputOpen[(size_t) i].load();
    return false;
}

std::unique_ptr<KVMidiOutput> JackMidiDeviceBackend::openOutput (int index)
{
    if (! isOpen() || ! juce::isPositiveAndBelow (index, numPorts))
        return {};

    return std::make_unique<JackMidiOutput> (core, index);
}
