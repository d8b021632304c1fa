// The Streaming Audio File Player streaming long files from disk, played in 64-sample
// blocks at 48 kHz paced like a sound card (the players read ahead on their own threads
// meanwhile).
//
// It prints the audio thread's time per block for 1 and for 8 players, each playing its
// own 30-second stereo file (44.1 kHz FLAC, so the players decode and resample), as p50,
// p99 and max and as a share of the 1.33 ms a block lasts, and the time from pressing
// Play to the first block that sounds (goal: the next block), with the audio-thread
// allocations.
//
// Options: --seconds <n> of playing per measurement (default 5).

#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"

#include "../support/AudioThreadBench.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

using namespace bench;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;
constexpr double blockMicroseconds = 1.0e6 * blockSize / sampleRate;

using Clock = std::chrono::steady_clock;

bool writeFlac (const juce::File& file, int seconds, float frequency)
{
    juce::FlacAudioFormat flac;
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (stream.get(), 44100.0, 2, 16, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release();
    juce::AudioBuffer<float> chunk (2, 44100);

    for (int s = 0; s < seconds; ++s)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < chunk.getNumSamples(); ++i)
                chunk.setSample (c, i, 0.2f * std::sin (6.2831853f * frequency * (float) (s * 44100 + i) / 44100.0f));

        if (! writer->writeFromAudioSampleBuffer (chunk, 0, chunk.getNumSamples()))
            return false;
    }

    return true;
}

double micros (Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::micro> (b - a).count();
}

/** Plays the players paced like a device for the seconds; the time of each block. */
std::vector<double> play (std::vector<std::unique_ptr<StreamingAudioFilePlayerProcessor>>& players, double seconds)
{
    std::vector<double> times;
    const int numBlocks = (int) (seconds * sampleRate / blockSize);
    times.reserve ((size_t) numBlocks);

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        onAudioThread = true;
        auto next = Clock::now();

        for (int b = 0; b < numBlocks; ++b)
        {
            const auto t0 = Clock::now();

            for (auto& p : players)
                p->processBlock (buffer, midi);

            times.push_back (micros (t0, Clock::now()));
            next += std::chrono::microseconds ((int) blockMicroseconds);
            std::this_thread::sleep_until (next);
        }

        onAudioThread = false;
    });

    audio.join();
    return times;
}

void report (const char* what, const std::vector<double>& times)
{
    const auto p50 = percentile (times, 0.5), p99 = percentile (times, 0.99), mx = maxOf (times);
    std::printf ("%s, %d blocks of %d at %.0f Hz (load %.2f)\n", what, (int) times.size(), blockSize, sampleRate, loadAverage());
    std::printf ("  p50 %.2f us (%.2f %%)  p99 %.2f us (%.2f %%)  max %.2f us (%.2f %%)\n",
                 p50, 100.0 * p50 / blockMicroseconds, p99, 100.0 * p99 / blockMicroseconds, mx, 100.0 * mx / blockMicroseconds);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    double seconds = 5.0;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--seconds" && i + 1 < argc)
            seconds = juce::jlimit (0.5, 600.0, juce::String (argv[++i]).getDoubleValue());
        else
        {
            std::printf ("Usage: kvbench_streaming_player [--seconds <n>]\n");
            return 2;
        }
    }

    const auto folder = juce::File::createTempFile ("kvbench-sfp");
    folder.createDirectory();
    std::vector<std::unique_ptr<StreamingAudioFilePlayerProcessor>> players;

    for (int i = 0; i < 8; ++i)
    {
        const auto file = folder.getChildFile ("track" + juce::String (i) + ".flac");

        if (! writeFlac (file, 30, 110.0f * (float) (i + 1)))
        {
            std::printf ("could not write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }

        auto player = std::make_unique<StreamingAudioFilePlayerProcessor>();
        player->getTrackList().cacheFolderSource = [folder] { return folder; };
        player->prepareToPlay (sampleRate, blockSize);

        if (! player->getTrackList().addTrack (file.getFullPathName()))
        {
            std::printf ("could not add %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }

        players.push_back (std::move (player));
    }

    // Play to first sound: the time from the Play parameter to the end of the first
    // block that is not silent, blocks paced like a device.
    {
        auto& first = *players.front();
        first.waitForReadAhead (4096);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto pressed = Clock::now();
        first.setParameterByIndex (StreamingAudioFilePlayerProcessor::playParameter, 1.0f);
        int blocks = 0;
        auto next = Clock::now();

        for (; blocks < 10000; ++blocks)
        {
            first.processBlock (buffer, midi);

            if (buffer.getMagnitude (0, 0, blockSize) > 0.0f)
                break;

            next += std::chrono::microseconds ((int) blockMicroseconds);
            std::this_thread::sleep_until (next);
        }

        std::printf ("Play to first sound: %.1f us, in block %d after the press\n", micros (pressed, Clock::now()), blocks + 1);
        first.setParameterByIndex (StreamingAudioFilePlayerProcessor::playParameter, 0.0f);
    }

    countAllocations = true;
    std::vector<std::unique_ptr<StreamingAudioFilePlayerProcessor>> one;
    one.push_back (std::move (players.front()));
    one.front()->setParameterByIndex (StreamingAudioFilePlayerProcessor::playParameter, 1.0f);
    report ("1 streaming track", play (one, seconds));
    one.front()->setParameterByIndex (StreamingAudioFilePlayerProcessor::playParameter, 0.0f);
    players.front() = std::move (one.front());

    for (auto& p : players)
        p->setParameterByIndex (StreamingAudioFilePlayerProcessor::playParameter, 1.0f);

    report ("8 streaming tracks", play (players, seconds));
    countAllocations = false;
    std::printf ("audio-thread allocations: %ld\n", audioThreadAllocations.load());

    players.clear();
    folder.deleteRecursively();
    return 0;
}
