#pragma once

#include "internalplugins/streamingplayer/editor/WaveformPeaks.h"

#include <functional>

/**
    Reads the exact levels of a waveform's columns from the audio file on its own thread
    ("peaks"), for views finer than the thumbnail's 500 samples a point; the view shows
    the thumbnail's coarser levels until they are there. Only the latest request counts:
    one still waiting is replaced, one being read gives up.

    Threads: request and take on the message thread; the reading on "peaks", which
    calls onReady when a result is there (from that thread). The one lock guards the
    request and the result and is held only while one is copied in or out.
*/
class WaveformPeakReader : private juce::Thread
{
public:
    WaveformPeakReader (juce::AudioFormatManager& formats, std::function<void()> onReady);
    ~WaveformPeakReader() override;

    /** Asks for the levels of the span of the file over the columns (nothing when they
        are already there or on the way). */
    void request (const juce::File& file, double startSeconds, double endSeconds, int columns);

    /** The levels of exactly that span, file and width when they have been read. */
    bool take (const juce::File& file, double startSeconds, double endSeconds, int columns, WaveformPeaks& out);

    /** Forgets the file, the request and the result (another track is shown). */
    void reset();

private:
    struct Span
    {
        juce::File file;
        double start = 0.0, end = 0.0;
        int columns = 0;

        bool operator== (const Span& o) const noexcept   { return file == o.file && start == o.start && end == o.end && columns == o.columns; }
    };

    void run() override;

    juce::AudioFormatManager& formats;
    std::function<void()> onReady;
    juce::CriticalSection lock;
    Span wanted, reading, done;
    bool hasWanted = false, hasDone = false;
    WaveformPeaks result;
};
