#pragma once

#include "internalplugins/audiofileplayer/SamplerMemoryBudget.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>

/**
    One sample lane of the Audio File Player: a whole sound file decoded into memory
    (at most two channels, plus four silent frames past its end for the interpolation)
    and the one voice that plays it.

    A lane's sound never changes once loaded: loading, emptying or resetting a lane makes
    a new SamplerLaneProcessor that the lane set swaps into the slot. The lane's settings
    (active, volume, one-shot, output, master) belong to the slot, so they survive.

    Decoding refuses what cannot be held: more frames than a buffer can index, more
    than maxBytes of samples, an uncompressed file whose header claims more frames
    than the file holds, or samples that would take the lanes of all players past
    their memory budget (SamplerMemoryBudget, unless sharesBudget is off). The sizes are worked out from the
    header before anything is allocated; a lane holds its share of the budget until
    it is emptied or deleted.

    Threads: the loading calls on the message thread before the lane is published;
    startVoice, stopVoice and render on the audio thread only; the published position
    may be read anywhere.
*/
class SamplerLaneProcessor
{
public:
    SamplerLaneProcessor();
    ~SamplerLaneProcessor();

    /** The largest amount of decoded sample data one lane keeps (bytes). */
    static constexpr juce::int64 maxBytes = (juce::int64) 3 << 30;

    /** Decodes the file with the manager's format for its extension, opened through
        AudioFileOpener (its metadata unread). False (and the lane stays empty, with the
        reason in refusal) when the path is empty or not a regular file, no format claims
        the extension, the file cannot be opened or decoded, or it is too long. */
    bool loadFromFile (const juce::String& path, const juce::File& file, juce::AudioFormatManager& formats);

    /** Decodes WAV data; the stream is consumed. Names the lane "memory". */
    bool loadFromStream (std::unique_ptr<juce::InputStream> wavData);

    /** Keeps the path of a file that could not be loaded and shows it as missing. */
    void markMissing (const juce::String& path);

    /** The file name after the last separator of a path. */
    static juce::String fileNameOf (const juce::String& path);

    /** Whether the lane's samples count against SamplerMemoryBudget (set before
        loading; the metronome's own click lanes do not). */
    bool sharesBudget = true;

    /** The budget the lane's share is taken from (SamplerMemoryBudget::getLimitBytes of
        the options of the block's engine context; set before loading). */
    juce::int64 budgetLimitBytes = SamplerMemoryBudget::getDefaultLimitBytes();

    /** Why the last load failed (the budget, the file, its format...), in words a
        performer can read; empty after a load that succeeded. */
    juce::String refusal;

    juce::String displayName, filePath;
    bool hasFile = false;
    juce::int64 lengthInSamples = 0;
    double fileSampleRate = 0.0;
    double lengthInSeconds = 0.0;

    //==============================================================================
    /** Starts the voice at a frame with the given frames per output sample. */
    void startVoice (juce::int64 startFrame, double pitchRatio) noexcept;
    void stopVoice() noexcept;
    bool isSounding() const noexcept   { return sounding; }

    /** Adds n samples of the voice to out1 and out2 (out2 may be null), as the lane's
        loop rules ask; returns false when the voice was silent for the whole block. */
    bool render (float* out1, float* out2, int n, bool loopAtEnd, juce::int64 masterLength) noexcept;

    /** The voice's frame, published after every rendered block. */
    juce::int64 getCurrentPosition() const noexcept   { return publishedPosition.load (std::memory_order_relaxed); }

    const juce::AudioBuffer<float>& getSound() const noexcept   { return sound; }

private:
    bool decode (juce::AudioFormatReader& reader, juce::int64 frameLimit);
    void clear();
    void giveBackShare() noexcept;

    juce::AudioBuffer<float> sound;
    juce::int64 budgetShare = 0;   ///< bytes taken from SamplerMemoryBudget for the sound

    // The voice (audio thread).
    double position = 0.0, ratio = 1.0;
    bool sounding = false;
    std::atomic<juce::int64> publishedPosition { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerLaneProcessor)
};
