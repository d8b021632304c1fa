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
// Then the editor, on the message thread: the time of one repaint of the waveform band
// (overview, waveform, ruler, markers and cursor) of a 5-minute track at 1920 pixels
// (goal: under 8 ms) - the first one once the track is read and the view opened, then
// the same view again, a new span each time (panning), and a view finer than the
// thumbnail - elapsed and as the message thread's CPU time. The waveform's pictures are
// made on their own threads: the first repaint is measured as a performer meets it,
// once the view's pictures are there (the time they took is printed: the window paints
// at its next frame, 16.7 ms at 60 Hz), and also as it is when the window paints before
// them. Also the time the editor takes to open and to have the track's whole overview
// (both thumbnails fully read and their pictures made), and the cache worker to build
// the audio cache of a 5-minute FLAC track for its first marker.
//
// Options: --seconds <n> of playing per measurement (default 5).

#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"
#include "internalplugins/streamingplayer/editor/StreamingAudioFilePlayerProcessorEditor.h"


#include "../support/AudioThreadBench.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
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

/** The calling thread's CPU time so far. */
double threadCpuMicros()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1.0e6 + (double) t.tv_nsec / 1000.0;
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
/** Runs the message loop until the condition holds or the time-out passes. */
template <typename Condition>
bool runUntil (Condition&& condition, double timeoutSeconds)
{
    const auto end = Clock::now() + std::chrono::milliseconds ((int) (timeoutSeconds * 1000.0));

    while (! condition())
    {
        if (Clock::now() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

/** The editor of a player holding one 5-minute track: the repaint of the waveform band at
    1920 pixels, the first full overview, and the cache worker's first marker on FLAC. */
int benchEditor (const juce::File& folder)
{
    const auto wav = folder.getChildFile ("five-minutes.wav");
    const auto flac = folder.getChildFile ("five-minutes.flac");

    {
        juce::WavAudioFormat format;
        wav.deleteFile();
        auto stream = wav.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (stream != nullptr ? format.createWriterFor (stream.get(), 48000.0, 2, 16, {}, 0) : nullptr);

        if (writer == nullptr)
            return 1;

        stream.release();
        juce::AudioBuffer<float> chunk (2, 48000);

        for (int s = 0; s < 300; ++s)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < chunk.getNumSamples(); ++i)
                    chunk.setSample (c, i, (0.2f + 0.6f * (float) (s % 7) / 7.0f) * std::sin (6.2831853f * 220.0f * (float) i / 48000.0f));

            writer->writeFromAudioSampleBuffer (chunk, 0, chunk.getNumSamples());
        }
    }

    if (! writeFlac (flac, 300, 330.0f))
        return 1;

    StreamingAudioFilePlayerProcessor player;
    player.getTrackList().cacheFolderSource = [folder] { return folder; };
    player.prepareToPlay (sampleRate, 512);
    player.getTrackList().addTrack (wav.getFullPathName());
    player.getTrackList().addTrack (flac.getFullPathName());

    const auto opening = Clock::now();
    std::unique_ptr<juce::AudioProcessorEditor> created (player.createEditorIfNeeded());
    std::printf ("editor opening (its glyphs prepared): %.1f ms\n", micros (opening, Clock::now()) / 1000.0);
    auto* editor = dynamic_cast<StreamingAudioFilePlayerProcessorEditor*> (created.get());

    if (editor == nullptr)
        return 1;

    editor->setSize (1920, 1000);
    auto& band = editor->waveform;

    // The window's image, which the window keeps from one repaint to the next (it lets
    // it go after 3 s without one; the repaint into a new one is measured too). The
    // window shows the editor when it opens, before a track is chosen.
    juce::Image window (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    {
        juce::Graphics g (window);
        const auto start = Clock::now();
        editor->paintEntireComponent (g, true);
        std::printf ("the editor's first paint at 1920 x 1000 px, no track yet: %.1f ms\n", micros (start, Clock::now()) / 1000.0);
    }

    // The first full overview: from selecting the track until both thumbnails are read
    // and the pictures of all they read are made.
    const auto selected = Clock::now();
    player.getTrackList().selectTrack (0, false);
    const bool loaded = runUntil ([&] { return band.wavForm.getThumbnail().isFullyLoaded()
                                            && band.smallWavForm.getThumbnail().isFullyLoaded()
                                            && band.wavForm.getThumbnail().getNumChannels() > 0; }, 60.0);
    const auto read = Clock::now();
    const bool pictured = runUntil ([&] { return band.wavForm.isPictureCurrent() && band.smallWavForm.isPictureCurrent(); }, 10.0);
    std::printf ("first full overview of a 5-minute track: %.1f ms (thumbnails read after %.1f ms)%s\n", micros (selected, Clock::now()) / 1000.0,
                 micros (selected, read) / 1000.0, loaded && pictured ? "" : " (timed out)");

    auto* track = player.getTrackList().getCurrentTrack();

    for (int i = 0; i < 12; ++i)
        track->addMarker (10.0f + 20.0f * (float) i, i == 4 || i == 6 ? Marker::loopStart : Marker::cueMarker, 0xffa8a8a8, "Marker " + juce::String (i));

    runUntil ([] { return false; }, 0.2);

    // The band's repaints as its window makes them: into the window's image, at the
    // component's place in it and clipped to it; what the components make for
    // themselves (their pictures' images included) is inside the measured time. Each
    // is measured as elapsed time and as the message thread's own CPU time (the
    // machine may be busy with other work meanwhile).
    std::vector<double> cpu;
    const auto paintInto = [&] (juce::Image& image, juce::Component& c)
    {
        juce::Graphics g (image);
        const auto area = image.getWidth() == editor->getWidth() ? editor->getLocalArea (&c, c.getLocalBounds()) : c.getLocalBounds();
        g.reduceClipRegion (area);
        g.setOrigin (area.getPosition());
        c.paintEntireComponent (g, true);
    };
    const auto paintTimed = [&] (juce::Component& c, std::vector<double>& times)
    {
        const auto cpu0 = threadCpuMicros();
        const auto start = Clock::now();
        paintInto (window, c);
        times.push_back (micros (start, Clock::now()));
        cpu.push_back (threadCpuMicros() - cpu0);
        return times.back();
    };
    const auto print = [&] (const char* what, const std::vector<double>& times)
    {
        std::printf ("  %s: p50 %.2f ms  max %.2f ms  (CPU p50 %.2f ms  max %.2f ms)\n", what, percentile (times, 0.5) / 1000.0,
                     maxOf (times) / 1000.0, percentile (cpu, 0.5) / 1000.0, maxOf (cpu) / 1000.0);
        cpu.clear();
    };

    // The view opened on the whole track: its pictures are asked for as the view
    // changes, and the window paints at its next frame.
    std::vector<double> times;
    const auto opened = Clock::now();
    editor->viewRange.setRange (150.0f, 150.0f, 300.0f);    // the whole track in view
    band.overlay.refresh();
    const bool ready = runUntil ([&] { return band.wavForm.isPictureCurrent() && band.smallWavForm.isPictureCurrent(); }, 10.0);
    const double readyAfter = micros (opened, Clock::now());
    const double first = paintTimed (band, times);
    std::printf ("waveform band repaint, 5-minute track at %d x %d px (goal under 8 ms): first %.2f ms (CPU %.2f ms), "
                 "its pictures ready %.2f ms after the view was opened%s\n",
                 band.getWidth(), band.getHeight(), first / 1000.0, cpu.back() / 1000.0, readyAfter / 1000.0, ready ? "" : " (timed out)");
    times.clear();
    cpu.clear();

    // The same repaint into a new window image, as after 3 s without a repaint.
    {
        juce::Image fresh (juce::Image::ARGB, band.getWidth(), band.getHeight(), true);
        const auto cpu0 = threadCpuMicros();
        const auto start = Clock::now();
        paintInto (fresh, band);
        std::printf ("  the same repaint into a new window image (the window makes one after 3 s without a repaint): %.2f ms (CPU %.2f ms)\n",
                     micros (start, Clock::now()) / 1000.0, (threadCpuMicros() - cpu0) / 1000.0);
    }

    // The same, had the window painted before the pictures were there: the previous
    // picture (the opening 20 s view) is shown until they are.
    {
        editor->viewRange.setRange (10.0f, 10.0f, 300.0f);
        runUntil ([&] { return band.wavForm.isPictureCurrent(); }, 10.0);
        editor->viewRange.setRange (150.0f, 150.0f, 300.0f);
        band.overlay.refresh();
        const bool wasReady = band.wavForm.isPictureCurrent();
        const auto cpu0 = threadCpuMicros();
        const auto start = Clock::now();
        paintInto (window, band);
        std::printf ("  the first repaint had the window painted before its pictures were made: %.2f ms (CPU %.2f ms)%s\n",
                     micros (start, Clock::now()) / 1000.0, (threadCpuMicros() - cpu0) / 1000.0,
                     wasReady ? " (the picture was ready already)" : "");
        runUntil ([&] { return band.wavForm.isPictureCurrent() && band.smallWavForm.isPictureCurrent(); }, 10.0);
    }

    for (int i = 0; i < 60; ++i)
    {
        band.overlay.refresh();
        paintTimed (band, times);
    }

    print ("the same view again (the cursor's repaints)", times);

    // Panning: each repaint shows a new span, as while the waveform is dragged or the
    // view follows the play position.
    times.clear();
    int covered = 0;

    for (int i = 0; i < 60; ++i)
    {
        // A drag's mouse events come a frame or so apart; the pictures are made meanwhile.
        runUntil ([] { return false; }, 0.01);
        editor->viewRange.setRange (60.0f + (float) i, 30.0f, 300.0f);
        covered += band.wavForm.isPictureCurrent() ? 1 : 0;
        paintTimed (band, times);
    }

    print ("a new span each time (panning a 60 s view)", times);
    std::printf ("    of which %d of 60 found the span's picture ready\n", covered);

    // A zoom step (1.5 times) painted before its picture is made: the last picture
    // stretched.
    {
        runUntil ([&] { return band.wavForm.isPictureCurrent(); }, 10.0);
        editor->viewRange.setRange (119.0f, 20.0f, 300.0f);
        const bool wasReady = band.wavForm.isPictureCurrent();
        times.clear();
        const double stepped = paintTimed (band, times);
        std::printf ("  a zoom step (1.5 times) painted before its picture is made (the last one stretched): %.2f ms (CPU %.2f ms)%s\n",
                     stepped / 1000.0, cpu.back() / 1000.0, wasReady ? " (the picture was ready already)" : "");
        cpu.clear();
    }

    // Zoomed in past the thumbnail's resolution: painted before its picture is made, it
    // shows the background (the last picture is far too coarse to stretch); the
    // thumbnail's levels follow from the picture maker's thread, then the exact ones.
    editor->viewRange.setRange (100.0f, 0.2f, 300.0f);
    times.clear();
    const double zoomedFirst = paintTimed (band, times);
    const auto asked = Clock::now();
    const bool exact = runUntil ([&] { return band.wavForm.isPictureCurrent() && band.wavForm.isShowingExactLevels(); }, 10.0);
    const double exactWait = micros (asked, Clock::now());
    std::printf ("  zoomed in to 0.4 s: first, before its picture is made (the background), %.2f ms (CPU %.2f ms), exact levels after %.1f ms%s\n", zoomedFirst / 1000.0,
                 cpu.back() / 1000.0, exactWait / 1000.0, exact ? "" : " (timed out)");
    times.clear();
    cpu.clear();

    for (int i = 0; i < 20; ++i)
    {
        band.overlay.refresh();
        paintTimed (band, times);
    }

    print ("zoomed in, the same view again", times);
    times.clear();

    for (int i = 0; i < 60; ++i)
    {
        runUntil ([] { return false; }, 0.01);
        editor->viewRange.setRange (60.0f + (float) i, 30.0f, 300.0f);
        paintTimed (band.wavForm, times);
    }

    print ("of which the waveform alone, panning", times);
    editor->viewRange.setRange (150.0f, 150.0f, 300.0f);

    // The cache worker: the first marker on a FLAC track builds its WAV cache off the
    // message thread; the message loop keeps running meanwhile.
    player.getTrackList().selectTrack (1, false);
    runUntil ([] { return false; }, 0.1);
    auto* compressed = player.getTrackList().getCurrentTrack();
    const auto pressed = Clock::now();
    double longestTurn = 0.0;
    band.overlay.addMarkerAtPlayhead (Marker::cueMarker, 0xffa8a8a8);

    while (compressed->markers.isEmpty() && micros (pressed, Clock::now()) < 120.0e6)
    {
        const auto turn = Clock::now();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        longestTurn = std::max (longestTurn, micros (turn, Clock::now()) - 5000.0);
    }

    std::printf ("cache worker, first marker on a 5-minute FLAC track: %.1f ms (longest message-loop stall %.2f ms)\n",
                 micros (pressed, Clock::now()) / 1000.0, std::max (0.0, longestTurn) / 1000.0);

    runUntil ([&] { return ! band.overlay.isBuildingCache(); }, 10.0);
    created.reset();
    return 0;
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
    const int editorResult = benchEditor (folder);
    folder.deleteRecursively();
    return editorResult;
}
