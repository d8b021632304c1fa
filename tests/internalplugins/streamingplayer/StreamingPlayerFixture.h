#pragma once

#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"
#include "internalplugins/streamingplayer/actions/MarkerActionRegistry.h"
#include "MessagePump.h"
#include "TempFolder.h"

#include <functional>
#include <mutex>
#include <vector>

namespace kvtest
{

/** Writes a sound file with a JUCE writer; value (channel, frame) gives each sample. */
inline bool writeSoundFile (juce::AudioFormat& format, const juce::File& file, double rate, int channels, int frames,
                            std::function<float (int, int)> value, int bits = 16)
{
    file.deleteFile();
    auto out = std::make_unique<juce::FileOutputStream> (file);

    if (! out->openedOk())
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (out.get(), rate, (unsigned int) channels, bits, {}, 0));

    if (writer == nullptr)
        return false;

    out.release();
    juce::AudioBuffer<float> buffer (channels, frames);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, value (c, i));

    return writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

inline bool writeWavFile (const juce::File& file, double rate, int channels, int frames, std::function<float (int, int)> value)
{
    juce::WavAudioFormat wav;
    return writeSoundFile (wav, file, rate, channels, frames, std::move (value), 32);
}

/** The same value on every frame of a channel. */
inline std::function<float (int, int)> constant (std::vector<float> perChannel)
{
    return [perChannel] (int c, int) { return perChannel[(size_t) c]; };
}

/** A sine of the amplitude and frequency. */
inline std::function<float (int, int)> sine (float amplitude, double hz, double rate)
{
    return [=] (int, int i) { return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate); };
}

/** Encodes a WAV file to MP3 with Debian's command-line encoder; false without it. */
inline bool encodeMp3 (const juce::File& wav, const juce::File& mp3)
{
    juce::ChildProcess lame;

    if (! lame.start (juce::StringArray { "lame", "--silent", "-b", "192", wav.getFullPathName(), mp3.getFullPathName() }))
        return false;

    lame.waitForProcessToFinish (20000);
    return lame.getExitCode() == 0 && mp3.existsAsFile();
}

/** A player prepared at a rate, rendered block by block as a device would, each block
    after the reader has caught up, so the output is the same on every run. */
struct StreamRig
{
    explicit StreamRig (double rate = 48000.0, int block = 256) : blockSize (block)
    {
        player.getTrackList().cacheFolderSource = [this] { return cacheFolder.get(); };
        player.prepareToPlay (rate, block);
        out.setSize (2, block);
    }

    /** Renders n samples; rendered keeps them. */
    void render (int n)
    {
        rendered.setSize (2, n);
        rendered.clear();

        for (int done = 0; done < n;)
        {
            const int size = juce::jmin (blockSize, n - done);
            player.waitForWorker();
            player.waitForReadAhead (size);
            juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), 2, size);
            player.processBlock (block, midi);

            for (int c = 0; c < 2; ++c)
                rendered.copyFrom (c, done, block, c, 0, size);

            done += size;
        }

        player.waitForWorker();
    }

    void set (int index, float value)   { player.setParameterByIndex (index, value); }
    float get (int index) const          { return player.getParameterValue (index); }
    void play()                          { set (StreamingAudioFilePlayerProcessor::playParameter, 1.0f); }
    void stop()                          { set (StreamingAudioFilePlayerProcessor::playParameter, 0.0f); }
    float peak (int channel, int start, int length) const   { return rendered.getMagnitude (channel, start, length); }

    TempFolder cacheFolder;
    StreamingAudioFilePlayerProcessor player;
    int blockSize;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> out, rendered;
};

/** A marker action registry whose kinds record what they were asked to do instead of
    doing it (replacing the kinds of the given names). */
struct RecordingActions
{
    explicit RecordingActions (juce::StringArray names = { "Display Message" })
    {
        for (const auto& name : names)
            registry.registerKind (name, [this, name] (EngineContext*, MarkerActionRegistry::Values& values)
            {
                const std::lock_guard<std::mutex> lock (mutex);
                executed.push_back (name + ":" + values["Display"].toString());
            });
    }

    std::vector<juce::String> taken()
    {
        registry.waitUntilIdle (2000);
        const std::lock_guard<std::mutex> lock (mutex);
        return executed;
    }

    MarkerActionRegistry registry;
    std::mutex mutex;
    std::vector<juce::String> executed;
};

} // namespace kvtest
