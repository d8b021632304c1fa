/*
 * Writes small sound files whose every sample is known, plays them through the block without a
 * host, and records what comes out. A test writes a file, loads it into a lane and calls render(),
 * which feeds the block in host-sized pieces and gathers its audio and MIDI. The audio is replaced
 * with each render, while MIDI events add up over the rig's life. Parameter reports are gathered
 * separately by a listener that must not outlive its block.
 */
#pragma once

#include "internalplugins/audiofileplayer/AudioFilePlayerAudioProcessor.h"
#include "base/DialogService.h"
#include "MessagePump.h"
#include "TempFolder.h"

#include <functional>
#include <vector>

namespace kvtest
{

/** Writes a sound file with the given format; value (channel, frame) gives each sample. */
inline bool writeSound (juce::AudioFormat& format, const juce::File& file, double rate, int channels, int frames,
                        std::function<float (int, int)> value, int bits = 16)
{
    // A JUCE output stream appends to an existing file, so an old one has to go first.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> out (file.createOutputStream().release());

    if (out == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (out.get(), rate, (unsigned int) channels, bits, {}, 0));

    if (writer == nullptr)
        return false;

    // A writer that was created owns the stream and deletes it. Until then `out` keeps it, so the
    // early return above frees it.
    out.release();
    juce::AudioBuffer<float> buffer (channels, frames);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, value (c, i));

    // The file is complete only when the writer is destroyed, on leaving this function, because
    // the header gets its final sizes then.
    return writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

inline bool writeWav (const juce::File& file, double rate, int channels, int frames, std::function<float (int, int)> value)
{
    juce::WavAudioFormat wav;
    // At 32 bits JUCE writes WAV samples as floats, so values such as 0.9 are not rounded to an
    // integer step.
    return writeSound (wav, file, rate, channels, frames, std::move (value), 32);
}

inline std::function<float (int, int)> constant (std::vector<float> perChannel)
{
    // Not range-checked: the list needs one value for each channel written.
    return [perChannel] (int c, int) { return perChannel[(size_t) c]; };
}

/** A non-headless player prepared at a rate, rendered block by block as a host would. */
struct PlayerRig
{
    explicit PlayerRig (double rate = 44100.0, int block = 64, bool headless = false)
        : player (headless), blockSize (block)
    {
        player.prepareToPlay (rate, block);
        midi.ensureSize (8192);
        // Eight channels, as render() expects; each block is a view into this memory.
        out.setSize (8, block);
    }

    /** Renders n samples in blocks; the output of all of them is kept in `rendered`. */
    void render (int n)
    {
        rendered.setSize (8, n);
        rendered.clear();

        for (int done = 0; done < n;)
        {
            // The last block may be shorter: 4410 samples in blocks of 64 are 68 full blocks and
            // one of 58.
            const int size = juce::jmin (blockSize, n - done);
            juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), 8, size);
            midi.clear();
            player.processBlock (block, midi);

            // Positions count from the rig's first sample, across calls to render(), and not from
            // the start of the block.
            for (const auto event : midi)
                events.push_back ({ samplesDone + done + event.samplePosition, event.getMessage() });

            for (int c = 0; c < 8; ++c)
                rendered.copyFrom (c, done, block, c, 0, size);

            done += size;
        }

        samplesDone += n;
    }

    float level (int channel, int start, int length) const   { return rendered.getMagnitude (channel, start, length); }

    bool load (int lane, const juce::File& file)   { return player.loadLaneFile (lane, file.getFullPathName(), file); }

    struct Event { juce::int64 position; juce::MidiMessage message; };

    AudioFilePlayerAudioProcessor player;
    int blockSize;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> out, rendered;
    juce::int64 samplesDone = 0;
    std::vector<Event> events;
};

/** Collects the parameter reports of a block (index, value), in order. */
struct ReportLog : public juce::AudioProcessorParameter::Listener
{
    explicit ReportLog (juce::AudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~ReportLog() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float value) override   { reports.push_back ({ index, value }); }
    void parameterGestureChanged (int, bool) override {}

    int count (int index, float value) const
    {
        int n = 0;

        for (auto& r : reports)
            if (r.first == index && r.second == value)
                ++n;

        return n;
    }

    juce::AudioProcessor& processor;
    std::vector<std::pair<int, float>> reports;
};

} // namespace kvtest
