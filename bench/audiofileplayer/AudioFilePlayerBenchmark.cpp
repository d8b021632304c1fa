// The Audio File Player with eight looping stereo lanes and its MIDI click on, played in
// 64-sample blocks at 48 kHz.
//
// It prints the audio thread's time per block (p50, p99, max, and each as a share of
// the 1.33 ms a block lasts; goal: p99 under 5 %), then plays the same block paced like
// a sound card while the message thread loads a 60-second FLAC file into lane 8 in
// place of its loop, and prints the longest block then (goal: under the 1.33 ms
// deadline) and how often the audio thread allocated.
//
// Options: --blocks <n> (default 20000).

#include "internalplugins/audiofileplayer/AudioFilePlayerAudioProcessor.h"

#include "../support/AudioThreadBench.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

using namespace bench;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;
constexpr double blockMicroseconds = 1.0e6 * blockSize / sampleRate;

using Clock = std::chrono::steady_clock;

bool writeSound (juce::AudioFormat& format, const juce::File& file, int seconds, float frequency)
{
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate, 2, 16, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release();
    juce::AudioBuffer<float> chunk (2, 48000);

    for (int s = 0; s < seconds; ++s)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < chunk.getNumSamples(); ++i)
                chunk.setSample (c, i, 0.2f * std::sin (6.2831853f * frequency * (float) (s * 48000 + i) / (float) sampleRate));

        if (! writer->writeFromAudioSampleBuffer (chunk, 0, chunk.getNumSamples()))
            return false;
    }

    return true;
}

double micros (Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::micro> (b - a).count();
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    int numBlocks = 20000;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--blocks" && i + 1 < argc)
            numBlocks = juce::jlimit (100, 10000000, juce::String (argv[++i]).getIntValue());
        else
        {
            std::printf ("Usage: kvbench_audiofileplayer [--blocks <n>]\n");
            return 2;
        }
    }

    const auto folder = juce::File::createTempFile ("kvbench-afp");
    folder.createDirectory();
    juce::WavAudioFormat wav;
    juce::FlacAudioFormat flac;
    const auto longFlac = folder.getChildFile ("long.flac");

    AudioFilePlayerAudioProcessor player (false);
    player.prepareToPlay (sampleRate, blockSize);
    player.setParameter (AudioFilePlayerAudioProcessor::playModeParameter, 0.0f);

    for (int lane = 0; lane < 8; ++lane)
    {
        const auto file = folder.getChildFile ("lane" + juce::String (lane) + ".wav");

        if (! writeSound (wav, file, 4 + lane, 110.0f * (float) (lane + 1)) || ! player.loadLaneFile (lane, file.getFullPathName(), file))
        {
            std::printf ("could not prepare lane %d\n", lane + 1);
            return 1;
        }
    }

    if (! writeSound (flac, longFlac, 60, 330.0f))
    {
        std::printf ("could not write the FLAC file\n");
        return 1;
    }

    player.setParameter (AudioFilePlayerAudioProcessor::clickParameter, 1.0f);
    player.setParameter (AudioFilePlayerAudioProcessor::playStopParameter, 1.0f);

    juce::AudioBuffer<float> buffer (8, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    std::vector<double> times;
    times.reserve ((size_t) numBlocks);

    onAudioThread = true;
    countAllocations = true;

    for (int b = 0; b < numBlocks; ++b)
    {
        const auto t0 = Clock::now();
        player.processBlock (buffer, midi);
        times.push_back (micros (t0, Clock::now()));
    }

    onAudioThread = false;

    const auto p50 = percentile (times, 0.5), p99 = percentile (times, 0.99), mx = maxOf (times);
    std::printf ("eight looping stereo lanes with click, %d blocks of %d at %.0f Hz (load %.2f)\n",
                 numBlocks, blockSize, sampleRate, loadAverage());
    std::printf ("  p50 %.2f us (%.2f %%)  p99 %.2f us (%.2f %%, goal < 5 %%)  max %.2f us (%.2f %%)\n",
                 p50, 100.0 * p50 / blockMicroseconds, p99, 100.0 * p99 / blockMicroseconds,
                 mx, 100.0 * mx / blockMicroseconds);

    // The same, paced like a device, while a long file loads on this (the message) thread.
    std::atomic<bool> running { true };
    std::atomic<double> longest { 0.0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> out (8, blockSize);
        juce::MidiBuffer events;
        events.ensureSize (8192);
        onAudioThread = true;
        auto next = Clock::now();

        while (running.load())
        {
            const auto t0 = Clock::now();
            player.processBlock (out, events);
            const auto took = micros (t0, Clock::now());

            if (took > longest.load())
                longest = took;

            next += std::chrono::microseconds ((int) blockMicroseconds);
            std::this_thread::sleep_until (next);
        }
    });

    const auto loadStart = Clock::now();
    const bool loaded = player.loadLaneFile (7, longFlac.getFullPathName(), longFlac);
    const auto loadTime = micros (loadStart, Clock::now()) / 1000.0;
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    running = false;
    audio.join();
    countAllocations = false;

    std::printf ("loading a 60 s FLAC file (%s, %.0f ms): longest block %.2f us (%.2f %% of the %.0f us deadline)\n",
                 loaded ? "loaded" : "FAILED", loadTime, longest.load(), 100.0 * longest.load() / blockMicroseconds, blockMicroseconds);
    std::printf ("audio-thread allocations: %ld\n", audioThreadAllocations.load());

    folder.deleteRecursively();
    return loaded ? 0 : 1;
}
