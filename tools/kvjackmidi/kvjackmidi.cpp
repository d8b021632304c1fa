// kvjackmidi [--to PORT] [--from PORT] [--listen MS] [--expect N] [--until MESSAGE] [--gap MS] [--timeout MS] [MESSAGE ...]
//
// Joins the JACK server (JACK_DEFAULT_SERVER). With --to, waits up to the time-out for
// the JACK MIDI input port of that full name ("client:port") to exist, connects its
// own output to it and sends each MESSAGE (hex bytes, e.g. 903c64 or "90 3c 64") in
// order, --gap milliseconds apart (default 20) in the server's frame time, each at its own
// frame of the period it falls in. With --from, connects that JACK MIDI
// output port to its own input and prints every message that arrives, one line each
// as lower-case hex bytes ("903c64"), from the start until --listen milliseconds after
// the last message was sent (default 500), or, with --expect, until N messages have
// arrived, or, with --until, until that message has arrived (--listen then bounds the
// wait: a loaded machine answers late). Exit code 0 when done, 1 when a port never
// appeared or could not be connected (or the process callback never took the
// messages), 2 on a usage error.

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct Client
{
    jack_client_t* client = nullptr;
    jack_port_t* out = nullptr;
    jack_port_t* in = nullptr;
    jack_ringbuffer_t* toSend = nullptr;     // [size byte][bytes], main thread -> process
    jack_ringbuffer_t* received = nullptr;   // [size byte][bytes], process -> main thread

    // Set by the process callback once the graph it runs with has the port connected:
    // a message written before that reaches nobody.
    std::atomic<bool> outConnected { false }, inConnected { false };

    // The messages go out gapFrames apart in the server's frame time, each at its own
    // frame of the period it falls in: a gap does not carry the sender's sleep or the
    // period it was queued in (process callback only, after the first message).
    jack_nframes_t gapFrames = 0;
    bool firstSent = false;
    jack_nframes_t nextFrame = 0;
};

int process (jack_nframes_t frames, void* arg)
{
    auto& c = *static_cast<Client*> (arg);

    auto* outBuffer = jack_port_get_buffer (c.out, frames);
    jack_midi_clear_buffer (outBuffer);

    if (! c.outConnected.load() && jack_port_connected (c.out) > 0)
        c.outConnected = true;
    if (! c.inConnected.load() && jack_port_connected (c.in) > 0)
        c.inConnected = true;

    const auto periodStart = jack_last_frame_time (c.client);
    unsigned char size = 0;
    while (c.outConnected.load() && jack_ringbuffer_peek (c.toSend, reinterpret_cast<char*> (&size), 1) == 1
           && jack_ringbuffer_read_space (c.toSend) >= 1u + size)
    {
        // The frame of this period the message is due at; a message due in a later
        // period waits for it, one due in a period that was missed goes at once.
        jack_nframes_t offset = 0;
        if (c.firstSent)
        {
            const auto ahead = (std::int32_t) (c.nextFrame - periodStart);
            if (ahead >= (std::int32_t) frames)
                break;
            offset = ahead > 0 ? (jack_nframes_t) ahead : 0;
        }
        auto* data = jack_midi_event_reserve (outBuffer, offset, size);
        if (data == nullptr)
            break;
        jack_ringbuffer_read_advance (c.toSend, 1);
        jack_ringbuffer_read (c.toSend, reinterpret_cast<char*> (data), size);
        c.nextFrame = (c.firstSent ? c.nextFrame : periodStart) + c.gapFrames;
        c.firstSent = true;
    }

    auto* inBuffer = jack_port_get_buffer (c.in, frames);
    const auto count = jack_midi_get_event_count (inBuffer);
    for (jack_nframes_t i = 0; i < count; ++i)
    {
        jack_midi_event_t event;
        if (jack_midi_event_get (&event, inBuffer, i) != 0 || event.size == 0 || event.size > 255)
            continue;
        if (jack_ringbuffer_write_space (c.received) < 1 + event.size)
            continue;
        const auto eventSize = (unsigned char) event.size;
        jack_ringbuffer_write (c.received, reinterpret_cast<const char*> (&eventSize), 1);
        jack_ringbuffer_write (c.received, reinterpret_cast<const char*> (event.buffer), event.size);
    }

    return 0;
}

bool parseHex (const std::string& text, std::vector<unsigned char>& bytes)
{
    std::string digits;
    for (char ch : text)
        if (! std::isspace ((unsigned char) ch))
            digits += ch;

    if (digits.empty() || digits.size() % 2 != 0 || digits.size() > 2 * 255)
        return false;

    for (size_t i = 0; i < digits.size(); i += 2)
    {
        char* end = nullptr;
        const std::string pair = digits.substr (i, 2);
        const long value = std::strtol (pair.c_str(), &end, 16);
        if (end != pair.c_str() + 2)
            return false;
        bytes.push_back ((unsigned char) value);
    }
    return true;
}

bool waitForPort (jack_client_t* client, const std::string& name, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (jack_port_by_name (client, name.c_str()) != nullptr)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    return false;
}

/** A message as it is printed: lower-case hex bytes, nothing between them. */
std::string hexOf (const unsigned char* bytes, size_t size)
{
    std::string text;
    for (size_t i = 0; i < size; ++i)
    {
        char pair[3];
        std::snprintf (pair, sizeof (pair), "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

int printReceived (Client& c, const std::string& until, bool& heard)
{
    int printed = 0;
    unsigned char size = 0;
    while (jack_ringbuffer_peek (c.received, reinterpret_cast<char*> (&size), 1) == 1
           && jack_ringbuffer_read_space (c.received) >= 1u + size)
    {
        unsigned char bytes[256];
        jack_ringbuffer_read_advance (c.received, 1);
        jack_ringbuffer_read (c.received, reinterpret_cast<char*> (bytes), size);

        const auto line = hexOf (bytes, size);
        std::printf ("%s\n", line.c_str());
        heard = heard || line == until;
        std::fflush (stdout);
        ++printed;
    }

    return printed;
}
} // namespace

int main (int argc, char** argv)
{
    std::string to, from, until;
    bool heardUntil = false;
    int listenMs = 500, gapMs = 20, timeoutMs = 10000, expected = -1, received = 0;
    std::vector<std::vector<unsigned char>> messages;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;

        if (arg == "--to" && hasValue)              to = argv[++i];
        else if (arg == "--from" && hasValue)       from = argv[++i];
        else if (arg == "--listen" && hasValue)     listenMs = std::atoi (argv[++i]);
        else if (arg == "--expect" && hasValue)     expected = std::atoi (argv[++i]);
        else if (arg == "--until" && hasValue)
        {
            std::vector<unsigned char> bytes;
            if (! parseHex (argv[++i], bytes))
            {
                std::fprintf (stderr, "kvjackmidi: not a message: %s\n", argv[i]);
                return 2;
            }
            until = hexOf (bytes.data(), bytes.size());
        }
        else if (arg == "--gap" && hasValue)        gapMs = std::atoi (argv[++i]);
        else if (arg == "--timeout" && hasValue)    timeoutMs = std::atoi (argv[++i]);
        else
        {
            std::vector<unsigned char> bytes;
            if (! parseHex (arg, bytes))
            {
                std::fprintf (stderr, "kvjackmidi: not a message: %s\n", arg.c_str());
                return 2;
            }
            messages.push_back (bytes);
        }
    }

    if (to.empty() && from.empty())
    {
        std::fprintf (stderr, "usage: kvjackmidi [--to PORT] [--from PORT] [--listen MS] [--expect N] [--until MESSAGE] [--gap MS] [--timeout MS] [MESSAGE ...]\n");
        return 2;
    }

    jack_status_t status;
    auto* client = jack_client_open ("kvjackmidi", JackNoStartServer, &status);
    if (client == nullptr)
    {
        std::fprintf (stderr, "kvjackmidi: no JACK server\n");
        return 1;
    }

    Client c;
    c.client = client;
    c.gapFrames = (jack_nframes_t) ((long long) gapMs * (long long) jack_get_sample_rate (client) / 1000);
    c.toSend = jack_ringbuffer_create (1 << 16);
    c.received = jack_ringbuffer_create (1 << 16);
    c.out = jack_port_register (client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    c.in = jack_port_register (client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback (client, process, &c);

    int result = 0;
    if (jack_activate (client) != 0)
    {
        std::fprintf (stderr, "kvjackmidi: cannot activate\n");
        result = 1;
    }

    if (result == 0 && ! from.empty())
    {
        if (! waitForPort (client, from, timeoutMs) || jack_connect (client, from.c_str(), jack_port_name (c.in)) != 0)
        {
            std::fprintf (stderr, "kvjackmidi: cannot listen to %s\n", from.c_str());
            result = 1;
        }
    }

    if (result == 0 && ! to.empty())
    {
        if (! waitForPort (client, to, timeoutMs) || jack_connect (client, jack_port_name (c.out), to.c_str()) != 0)
        {
            std::fprintf (stderr, "kvjackmidi: cannot send to %s\n", to.c_str());
            result = 1;
        }
        else
        {
            // The first message waits until the connections are in the graph the process
            // callback runs with (on a loaded server that takes a while after
            // jack_connect), so that none is lost and the gaps stay as asked.
            const auto connectedBy = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
            while ((! c.outConnected.load() || (! from.empty() && ! c.inConnected.load()))
                   && std::chrono::steady_clock::now() < connectedBy)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            if (! c.outConnected.load())
            {
                std::fprintf (stderr, "kvjackmidi: the connection to %s never took effect\n", to.c_str());
                result = 1;
                messages.clear();
            }

            // All are queued at once: the process callback sends each at its frame.
            for (auto& m : messages)
            {
                while (jack_ringbuffer_write_space (c.toSend) < 1 + m.size())
                {
                    received += printReceived (c, until, heardUntil);
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                }

                const auto size = (unsigned char) m.size();
                jack_ringbuffer_write (c.toSend, reinterpret_cast<const char*> (&size), 1);
                jack_ringbuffer_write (c.toSend, reinterpret_cast<const char*> (m.data()), m.size());
            }

            // Wait until the process callback has taken everything (the gaps take their
            // time; on a loaded machine it may not have run for a while), and for the
            // period that sends the last one to end, before the client goes.
            const auto sendingMs = (long long) gapMs * (long long) messages.size();
            const auto drainedBy = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs + sendingMs);
            while (jack_ringbuffer_read_space (c.toSend) > 0 && std::chrono::steady_clock::now() < drainedBy)
            {
                received += printReceived (c, until, heardUntil);
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (50));

            if (jack_ringbuffer_read_space (c.toSend) > 0)
            {
                std::fprintf (stderr, "kvjackmidi: the messages were not all sent\n");
                result = 1;
            }
        }
    }

    if (result == 0 && ! from.empty())
    {
        const auto listenedBy = std::chrono::steady_clock::now() + std::chrono::milliseconds (listenMs);
        while (std::chrono::steady_clock::now() < listenedBy && (expected < 0 || received < expected)
               && ! (heardUntil && ! until.empty()))
        {
            received += printReceived (c, until, heardUntil);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        printReceived (c, until, heardUntil);
    }

    jack_deactivate (client);
    jack_client_close (client);
    jack_ringbuffer_free (c.toSend);
    jack_ringbuffer_free (c.received);
    return result;
}
