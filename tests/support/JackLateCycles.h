#pragma once

#include <juce_core/juce_core.h>
#include <jack/jack.h>

#include <atomic>

namespace kvtest
{

/** Counts the cycles the JACK server reports late (its xruns: a client that did not
    finish in time, whose cycle it or the clients after it then miss), from a client
    of the test's own on the server JACK_DEFAULT_SERVER names. A timing a test measures
    across the server's cycles says nothing while the count moves. */
class JackLateCycles
{
public:
    JackLateCycles()
    {
        jack_status_t status {};
        client = jack_client_open ("kvxruns", JackNoStartServer, &status);
        if (client == nullptr)
            return;

        jack_set_xrun_callback (client, [] (void* counter) { static_cast<std::atomic<int>*> (counter)->fetch_add (1); return 0; }, &count);
        jack_set_process_callback (client, [] (jack_nframes_t, void* self) { static_cast<JackLateCycles*> (self)->noteLag(); return 0; }, this);
        if (jack_activate (client) != 0)
        {
            jack_client_close (client);
            client = nullptr;
        }
    }

    ~JackLateCycles()
    {
        if (client != nullptr)
        {
            jack_deactivate (client);
            jack_client_close (client);
        }
    }

    bool isWatching() const noexcept   { return client != nullptr; }
    int get() const noexcept           { return count.load(); }

    /** The most a cycle's start ran behind the server's clock since the watch began (or
        since forgetLag), in seconds: the time of a cycle's first frame as the server's
        clock has it, against the time its clients ran. A loaded machine wakes the
        dummy backend late without a late cycle being reported, and the clock follows
        smoothly: a cycle's frames then carry earlier times than the moment they run. */
    double largestLag() const noexcept   { return (double) lagMicros.load() * 1.0e-6; }
    void forgetLag() noexcept            { lagMicros = 0; }

    /** The length of a frame in seconds as the server's clock now has it (JACK turns
        frames into time with it). A loaded machine runs the dummy backend's cycles late
        and the clock follows: a frame then lasts longer than 1 / the sample rate. */
    double secondsPerFrame() const noexcept
    {
        if (client == nullptr)
            return 0.0;

        constexpr jack_nframes_t span = 48000;
        const auto now = jack_frame_time (client);
        return (double) (jack_frames_to_time (client, now + span) - jack_frames_to_time (client, now)) * 1.0e-6 / (double) span;
    }

private:
    jack_client_t* client = nullptr;
    std::atomic<int> count { 0 };
    std::atomic<jack_time_t> lagMicros { 0 };

    void noteLag() noexcept
    {
        const auto now = jack_get_time();
        const auto start = jack_frames_to_time (client, jack_last_frame_time (client));
        if (now > start && now - start > lagMicros.load (std::memory_order_relaxed))
            lagMicros.store (now - start, std::memory_order_relaxed);
    }

    JUCE_DECLARE_NON_COPYABLE (JackLateCycles)
};

} // namespace kvtest
