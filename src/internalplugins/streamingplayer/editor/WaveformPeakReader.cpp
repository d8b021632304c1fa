/*
 * Reads waveform peaks on a background thread, one span at a time. request() stores the wanted
 * span, run() picks it up and publishes the result, and take() hands out a copy if it matches the
 * span asked for. A newer request replaces a waiting one and makes a running read stop early. The
 * lock guards the spans, flags and result shared between the threads.
 */
#include "internalplugins/streamingplayer/editor/WaveformPeakReader.h"

WaveformPeakReader::WaveformPeakReader (juce::AudioFormatManager& f, std::function<void()> ready)
    : juce::Thread ("peaks"), formats (f), onReady (std::move (ready))
{
}

WaveformPeakReader::~WaveformPeakReader()
{
    // notify() wakes a thread that sleeps in wait (-1); stopThread (-1) then waits without limit,
    // so the thread has ended before the members go.
    signalThreadShouldExit();
    notify();
    stopThread (-1);
}

void WaveformPeakReader::request (const juce::File& file, double start, double end, int columns)
{
    const Span span { file, start, end, columns };

    {
        const juce::ScopedLock sl (lock);

        if ((hasDone && done == span) || (hasWanted && wanted == span) || (isThreadRunning() && reading == span))
            return;

        wanted = span;
        hasWanted = true;
    }

    if (! isThreadRunning())
        startThread();

    // If the thread is not waiting yet, the event stays signalled and its next wait returns at
    // once, so the request is not lost.
    notify();
}

bool WaveformPeakReader::take (const juce::File& file, double start, double end, int columns, WaveformPeaks& out)
{
    const Span span { file, start, end, columns };
    const juce::ScopedLock sl (lock);

    // An empty result also gives false, so an unreadable file looks the same as one not ready.
    if (! hasDone || ! (done == span) || result.isEmpty())
        return false;

    out = result;
    return true;
}

void WaveformPeakReader::reset()
{
    const juce::ScopedLock sl (lock);
    hasWanted = hasDone = false;
    // Clearing this makes the comparison in run() fail for a read in progress, so its result is
    // dropped.
    reading = {};
    result.clear();
}

void WaveformPeakReader::run()
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::File open;

    while (! threadShouldExit())
    {
        Span span;

        {
            const juce::ScopedLock sl (lock);

            if (hasWanted)
            {
                span = reading = wanted;
                hasWanted = false;
            }
        }

        if (span.columns <= 0)
        {
            wait (-1);
            continue;
        }

        // The reader is kept between spans of the same file, which saves opening it again on each
        // zoom or scroll.
        if (reader == nullptr || open != span.file)
        {
            reader.reset (formats.createReaderFor (span.file));
            open = span.file;
        }

        WaveformPeaks peaks;
        const bool read = reader != nullptr
                       && peaks.fillFromReader (*reader, span.start, span.end, span.columns, [this]
                          {
                              const juce::ScopedLock sl (lock);
                              return threadShouldExit() || hasWanted;
                          });

        bool publish = false;

        {
            const juce::ScopedLock sl (lock);

            // A file that cannot be read is not tried again for the same span: its
            // empty result leaves the view on the thumbnail.
            if (reading == span && (read || ! (threadShouldExit() || hasWanted)))
            {
                result = std::move (peaks);
                done = span;
                hasDone = publish = true;
            }

            reading = {};
        }

        // Called on this thread with the lock released, so the callback has to hand over to the
        // message thread before it touches components.
        if (publish && onReady)
            onReady();
    }
}
