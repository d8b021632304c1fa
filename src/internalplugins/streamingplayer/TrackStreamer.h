#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>
#include <mutex>

/**
    Plays one audio file from disk into a stereo output without touching the disk, a
    lock or the heap on the audio thread.

    A reader (opened off the audio thread and handed over with setSource) is read ahead
    by the owner's background thread (fillAhead) into a ring of stereo frames at the
    device's sample rate; the audio thread (render) only copies from that ring. Every
    jump (a seek, a new source, a change of the loop region) starts a new generation:
    the background thread reads from the new position on, and the audio thread drops
    what is left of the previous generation when it sees the new one. Within one
    generation the reader loops over the loop region (the whole file when looping
    without a region) by itself, so a loop wraps without a gap.

    Threads: prepare and setSource on any thread but the audio thread (they take the
    filling mutex, which the audio thread never takes); fillAhead on the owner's
    background thread; render on the audio thread; the rest on any thread (atomics).
*/
class TrackStreamer
{
public:
    TrackStreamer();
    ~TrackStreamer();

    /** Sizes the ring for the device; the position is kept. Not on the audio thread. */
    void prepare (double deviceSampleRate, int blockSize);

    /** Plays this reader from its start (null: no source). Not on the audio thread. */
    void setSource (std::unique_ptr<juce::AudioFormatReader> reader);

    /** Jumps to a position in seconds (ignored before prepare). Any thread. */
    void seek (double seconds);

    /** Loops over [start, end] seconds, or the whole file when end <= start; off plays
        to the end. A change jumps to the current position so the reader takes it up. */
    void setLooping (bool shouldLoop, double startSeconds = 0.0, double endSeconds = 0.0);

    /** Starts or stops playback; a start wakes the filling thread. Any thread. */
    void setPlaying (bool shouldPlay) noexcept;
    bool isPlaying() const noexcept                 { return playing.load(); }
    bool isLooping() const noexcept                 { return looping.load(); }
    void setGain (float newGain) noexcept           { gain.store (newGain); }
    float getGain() const noexcept                  { return gain.load(); }

    bool hasSource() const noexcept                 { return sourceLengthSeconds.load() >= 0.0; }
    double getLengthSeconds() const noexcept        { return juce::jmax (0.0, sourceLengthSeconds.load()); }
    double getSampleRate() const noexcept           { return deviceRate.load(); }

    /** The position heard last (or the target of a jump not yet taken up), in seconds;
        0 before prepare. */
    double getPositionSeconds() const noexcept;

    /** True once playback has consumed the whole file (not looping). */
    bool hasStreamFinished() const noexcept;

    /** Reads ahead as far as the ring allows; true when it did any work. Owner's thread. */
    bool fillAhead();

    /** The thread that calls fillAhead: every jump and every start made on a thread
        other than the audio thread wakes it (notify), so that it may sleep while there
        is nothing to read. Set before that thread starts; null wakes nobody. */
    void setFillingThread (juce::Thread* thread) noexcept   { fillingThread = thread; }

    /** Renders numSamples into channels 0 and 1 of the buffer (replacing them) from the
        ring, at the current gain; silence when stopped or while the ring is empty. Audio thread. */
    void render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    /** Blocks until the ring holds at least frames of the current generation (or the
        file's end, or a full ring); false after the time-out. For tests and benchmarks. */
    bool waitForReadAhead (int frames, int timeoutMs) const;

private:
    struct Generation
    {
        juce::int64 startFrame = 0;      // device frames from the file's start
        juce::int64 loopStart = 0, loopEnd = 0;
        bool loop = false;
    };

    void beginGeneration (double seconds);
    void wakeFillingThread() const noexcept;
    juce::int64 totalDeviceFrames() const noexcept;
    static juce::uint64 pack (juce::uint32 generation, juce::int64 count) noexcept;
    static juce::uint32 generationOf (juce::uint64 state) noexcept   { return (juce::uint32) (state >> 48); }
    static juce::int64 countOf (juce::uint64 state) noexcept         { return (juce::int64) (state & 0xffffffffffffull); }
    void takeUpGeneration() noexcept;

    juce::Thread* fillingThread = nullptr;

    // Requested by any thread.
    std::atomic<juce::uint32> requestedGeneration { 0 };
    std::atomic<double> requestedSeconds { 0.0 };
    std::atomic<bool> playing { false }, looping { false };
    std::atomic<double> loopStartSeconds { 0.0 }, loopEndSeconds { 0.0 };
    std::atomic<float> gain { 1.0f };
    std::atomic<double> deviceRate { 0.0 };
    std::atomic<double> sourceLengthSeconds { -1.0 };
    std::atomic<double> sourceRate { 0.0 };
    std::atomic<juce::int64> sourceFrames { 0 };

    // Written by the filling thread; read by the audio thread.
    std::atomic<juce::uint64> writeState { 0 };                // generation and write count
    std::atomic<juce::int64> generationBase { 0 };             // write count where it began
    std::atomic<juce::int64> generationStart { 0 }, generationLoopStart { 0 }, generationLoopEnd { 0 };
    std::atomic<bool> generationLoops { false };
    std::atomic<juce::uint32> endedGeneration { 0xffffffffu };
    std::atomic<juce::int64> endCount { 0 };
    std::atomic<bool> ringFull { false };

    // Written by the audio thread.
    std::atomic<juce::int64> readCount { 0 };
    std::atomic<juce::uint32> heardGeneration { 0 };
    std::atomic<double> heardSeconds { 0.0 };
    Generation heard;
    juce::int64 heardBase = 0;
    float lastGain = 1.0f;

    // The filling side (under fillMutex).
    mutable std::mutex fillMutex;
    juce::AudioBuffer<float> ring, scratch;
    int ringFrames = 0, guardFrames = 8192;
    std::unique_ptr<juce::AudioFormatReader> reader;
    std::unique_ptr<juce::AudioFormatReaderSource> readerSource;
    std::unique_ptr<juce::ResamplingAudioSource> resampler;
    juce::uint32 fillGeneration = 0xffffffffu;
    Generation filling;
    juce::int64 fillPosition = 0;                              // device frames from the file's start
    bool fillEnded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackStreamer)
};
