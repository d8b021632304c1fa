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
    juce::uint32 size;     // bytes that follow
    juce::uint8 port;
};

constexpr size_t ringBytes = 1 << 18;
constexpr juce::uint32 maxMessageBytes = 32768;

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

        jack_status_t status {};
        client = jack_client_open (clientName, JackNoStartServer, &status);
        if (client == nullptr)
            return false;

        for (int i = 0; i < numPorts; ++i)
        {
            inPorts[(size_t) i] = jack_port_register (client, ("in_" + juce::String (i + 1)).toRawUTF8(),
                                                      JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
            outPorts[(size_t) i] = jack_port_register (client, ("out_" + juce::String (i + 1)).toRawUTF8(),
                                                       JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        }

        jack_set_process_callback (client, processCallback, this);

        running = true;
        delivery = std::thread ([this] { deliveryLoop(); });

        if (jack_activate (client) != 0)
        {
            close();
            return false;
        }

        return true;
    }

    void close()
    {
        if (client != nullptr)
        {
            jack_deactivate (client);
            jack_client_close (client);
            client = nullptr;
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
        const auto periodStartFrames = jack_last_frame_time (client);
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
                EventHeader header { nowSeconds + ((double) eventMicros - (double) nowMicros) * 1.0e-6,
                                     (juce::uint32) event.size, (juce::uint8) port };

                jack_ringbuffer_write (incoming, reinterpret_cast<const char*> (&header), sizeof (header));
                jack_ringbuffer_write (incoming, reinterpret_cast<const char*> (event.buffer), event.size);
                any = true;
            }
        }

        if (any)
            sem_post (&wake);

        for (int port = 0; port < numPorts; ++port)
        {
            auto* buffer = jack_port_get_buffer (outPorts[(size_t) port], frames);
            if (buffer == nullptr)
                continue;

            jack_midi_clear_buffer (buffer);
            auto* ring = outgoing[(size_t) port];

            EventHeader header;
            while (jack_ringbuffer_peek (ring, reinterpret_cast<char*> (&header), sizeof (header)) == sizeof (header)
                   && jack_ringbuffer_read_space (ring) >= sizeof (header) + header.size)
            {
                auto* data = jack_midi_event_reserve (buffer, frames > 0 ? frames - 1 : 0, header.size);
                if (data == nullptr)
                    break;   // the port buffer is full: the rest waits for the next period

                jack_ringbuffer_read_advance (ring, sizeof (header));
                jack_ringbuffer_read (ring, reinterpret_cast<char*> (data), header.size);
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

        EventHeader header { 0.0, size, (juce::uint8) port };
        jack_ringbuffer_write (ring, reinterpret_cast<const char*> (&header), sizeof (header));
        jack_ringbuffer_write (ring, reinterpret_cast<const char*> (message.getRawData()), size);
    }

    std::mutex ownerLock;                 // the delivery thread and the backend going away
    JackMidiDeviceBackend* owner;         // guarded by ownerLock
    std::atomic<jack_client_t*> client { nullptr };
    std::array<jack_port_t*, numPorts> inPorts {}, outPorts {};
    std::array<std::atomic<bool>, numPorts> inputOpen {};
    std::array<std::mutex, numPorts> sendLocks;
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
