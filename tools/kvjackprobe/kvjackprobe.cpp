// kvjackprobe <client> <milliseconds> [timeout ms] [blocks file]
//
// Joins the JACK server (JACK_DEFAULT_SERVER), waits up to the time-out for the named
// client to have audio ports, plays a 440 Hz sine at -6 dBFS into every input port of
// that client, listens to every output port of it for the given time and prints
// "peak <value> xruns <n>" (the largest absolute sample heard, 0 for silence, and the
// number of xruns the server reported while listening). With a blocks file it also
// writes the loudest sample of every block it listened to, one line per block, in
// order; a block heard after the server reported an xrun (the report comes from
// another thread, so up to some blocks after the cycles that missed) ends with " xrun".
// "<blocks file>.listening" is created once it listens, for a caller that acts then.
// Exit code 0 when it measured, 1 when the client or its ports never appeared,
// 2 on a usage error.

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct Probe
{
    jack_port_t* out = nullptr;
    std::vector<jack_port_t*> ins;
    std::atomic<float> peak { 0.0f };
    std::atomic<bool> listening { false };
    std::atomic<bool> connected { false };   // the graph the callback runs with has every wire
    bool feeds = true;                        // the target has inputs for the sine
    std::atomic<int> xruns { 0 };
    std::atomic<bool> xrunReported { false };
    double phase = 0.0, increment = 0.0;

    // The peak of each block listened to (sized before the client starts).
    std::vector<float> blockPeaks;
    std::vector<char> blockAfterXrun;
    std::atomic<size_t> numBlocks { 0 };
};

int process (jack_nframes_t frames, void* arg)
{
    auto& p = *static_cast<Probe*> (arg);
    auto* out = static_cast<float*> (jack_port_get_buffer (p.out, frames));

    if (! p.connected.load())
    {
        bool all = ! p.feeds || jack_port_connected (p.out) > 0;
        for (auto* port : p.ins)
            all = all && jack_port_connected (port) > 0;
        p.connected = all;
    }

    for (jack_nframes_t i = 0; i < frames; ++i)
    {
        out[i] = 0.5f * (float) std::sin (p.phase);
        p.phase = std::fmod (p.phase + p.increment, 2.0 * M_PI);
    }

    if (p.listening.load())
    {
        float blockPeak = 0.0f;

        for (auto* port : p.ins)
        {
            auto* in = static_cast<const float*> (jack_port_get_buffer (port, frames));
            for (jack_nframes_t i = 0; i < frames; ++i)
                blockPeak = std::max (blockPeak, std::fabs (in[i]));
        }

        p.peak.store (std::max (p.peak.load(), blockPeak));

        const auto n = p.numBlocks.load();
        if (n < p.blockPeaks.size())
        {
            p.blockPeaks[n] = blockPeak;
            p.blockAfterXrun[n] = p.xrunReported.exchange (false) ? 1 : 0;
            p.numBlocks.store (n + 1);
        }
    }

    return 0;
}

int countXrun (void* arg)
{
    auto& p = *static_cast<Probe*> (arg);
    if (p.listening.load())
    {
        ++p.xruns;
        p.xrunReported = true;
    }
    return 0;
}

std::vector<std::string> portsOf (jack_client_t* client, const std::string& owner, unsigned long flags)
{
    std::vector<std::string> names;
    const auto pattern = "^" + owner + ":";

    if (auto** ports = jack_get_ports (client, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, flags))
    {
        for (int i = 0; ports[i] != nullptr; ++i)
            names.push_back (ports[i]);
        jack_free (ports);
    }

    return names;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: kvjackprobe <client> <milliseconds> [timeout ms] [blocks file]\n");
        return 2;
    }

    const std::string target = argv[1];
    const int listenMs = std::atoi (argv[2]);
    const int timeoutMs = argc > 3 ? std::atoi (argv[3]) : 10000;
    const std::string blocksFile = argc > 4 ? argv[4] : "";

    jack_status_t status;
    auto* client = jack_client_open ("kvjackprobe", JackNoStartServer, &status);

    if (client == nullptr)
    {
        std::fprintf (stderr, "kvjackprobe: no JACK server\n");
        return 1;
    }

    Probe probe;
    probe.increment = 2.0 * M_PI * 440.0 / (double) jack_get_sample_rate (client);
    probe.blockPeaks.assign ((size_t) std::max (0, listenMs) * jack_get_sample_rate (client) / 1000 / 16 + 16, 0.0f);
    probe.blockAfterXrun.assign (probe.blockPeaks.size(), 0);
    probe.out = jack_port_register (client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);

    std::vector<std::string> targetIns, targetOuts;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (std::chrono::steady_clock::now() < deadline)
    {
        targetIns = portsOf (client, target, JackPortIsInput);
        targetOuts = portsOf (client, target, JackPortIsOutput);

        if (! targetOuts.empty())
            break;

        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    if (targetOuts.empty())
    {
        std::fprintf (stderr, "kvjackprobe: client %s has no output ports\n", target.c_str());
        jack_client_close (client);
        return 1;
    }

    for (size_t i = 0; i < targetOuts.size(); ++i)
        probe.ins.push_back (jack_port_register (client, ("in_" + std::to_string (i + 1)).c_str(),
                                                 JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));

    probe.feeds = ! targetIns.empty();
    jack_set_process_callback (client, process, &probe);
    jack_set_xrun_callback (client, countXrun, &probe);

    if (jack_activate (client) != 0)
    {
        jack_client_close (client);
        return 1;
    }

    for (auto& in : targetIns)
        jack_connect (client, jack_port_name (probe.out), in.c_str());

    for (size_t i = 0; i < targetOuts.size(); ++i)
        jack_connect (client, targetOuts[i].c_str(), jack_port_name (probe.ins[i]));

    // The wires take effect in a later cycle than jack_connect returns (later still on a
    // loaded server); then the signal travels through the other client before listening.
    const auto connectedBy = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! probe.connected.load() && std::chrono::steady_clock::now() < connectedBy)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    probe.listening = true;
    if (! blocksFile.empty())
        std::ofstream (blocksFile + ".listening") << "listening\n";
    std::this_thread::sleep_for (std::chrono::milliseconds (listenMs));
    probe.listening = false;

    jack_deactivate (client);
    std::printf ("peak %.6f xruns %d\n", (double) probe.peak.load(), probe.xruns.load());

    if (! blocksFile.empty())
    {
        std::ofstream out (blocksFile);
        for (size_t i = 0; i < probe.numBlocks.load(); ++i)
            out << probe.blockPeaks[i] << (probe.blockAfterXrun[i] != 0 ? " xrun\n" : "\n");
    }

    jack_client_close (client);
    return 0;
}
