/*
 * Joins three sides through atomics: callers raise requestedGeneration, fillAhead answers by
 * filling the ring and publishing writeState, and render copies frames out and publishes
 * readCount. Both counts run on across jumps and go back to 0 only in prepare; a count modulo
 * ringFrames gives the place in the ring. Sound needs prepare, a source and repeated fillAhead
 * calls. prepare, setSource and fillAhead exclude each other through fillMutex, which render does
 * not take.
 */
#include "internalplugins/streamingplayer/TrackStreamer.h"

#include "base/AudioThreadMark.h"

#include <thread>

namespace
{
// writeState has 16 bits for the generation, so the wider request counter is cut to that before it
// is compared.
constexpr juce::uint32 generationMask = 0xffffu;
// Unmasked, this equals no masked generation, so fillGeneration and endedGeneration match nothing
// while they hold it. Masked, it is 0xffff, the number seek skips.
constexpr juce::uint32 noGeneration = 0xffffffffu;
constexpr int scratchFrames = 4096;
} // namespace

TrackStreamer::TrackStreamer() = default;

TrackStreamer::~TrackStreamer()
{
    // Released from the outside in: the resampler points to readerSource, which points to the
    // reader, and neither owns what it points to.
    const std::lock_guard<std::mutex> lock (fillMutex);
    resampler.reset();
    readerSource.reset();
    reader.reset();
}

juce::uint64 TrackStreamer::pack (juce::uint32 generation, juce::int64 count) noexcept
{
    // Generation and count share one atomic, so a reader never pairs the count of one generation
    // with the number of another. Generation 3 at count 1000 is 3 in the top 16 bits and 1000 in
    // the lower 48.
    return ((juce::uint64) (generation & generationMask) << 48) | ((juce::uint64) count & 0xffffffffffffull);
}

juce::int64 TrackStreamer::totalDeviceFrames() const noexcept
{
    const double rate = deviceRate.load(), fileRate = sourceRate.load();

    if (rate <= 0.0 || fileRate <= 0.0)
        return 0;

    // Rounded up so that a last partial frame is kept: 44101 file frames at 44100 Hz on a 48000 Hz
    // device are 48001.09, giving 48002.
    return (juce::int64) std::ceil ((double) sourceFrames.load() * rate / fileRate);
}

void TrackStreamer::prepare (double deviceSampleRate, int blockSize)
{
    // Must come before the reset below, which marks nothing as heard and would leave only the
    // target of the last jump to go by.
    const auto position = getPositionSeconds();

    {
        const std::lock_guard<std::mutex> lock (fillMutex);
        deviceRate.store (deviceSampleRate);
        guardFrames = juce::jmax (8192, 2 * blockSize);
        // At 48000 Hz with blocks of 512 the guard is 8192 and the ring 96000 frames; at 8000 Hz
        // four guards win over two seconds, giving 32768.
        ringFrames = juce::jmax ((int) (deviceSampleRate * 2.0), 4 * guardFrames);
        ring.setSize (2, ringFrames);
        ring.clear();
        scratch.setSize (2, scratchFrames);

        // Nothing is heard from the old ring: both sides start again at count 0.
        readCount.store (0);
        generationBase.store (0);
        writeState.store (pack (noGeneration, 0));
        heardGeneration.store (noGeneration & generationMask);
        fillGeneration = noGeneration;

        if (resampler != nullptr && sourceRate.load() > 0.0)
        {
            // The ratio is file frames per device frame: 44100 Hz on a 48000 Hz device gives
            // 0.91875.
            resampler->setResamplingRatio (sourceRate.load() / deviceSampleRate);
            resampler->prepareToPlay (scratchFrames, deviceSampleRate);
        }
    }

    // Starts a new generation, so that fillAhead refills the emptied ring from the kept position.
    seek (position);
}

void TrackStreamer::setSource (std::unique_ptr<juce::AudioFormatReader> newReader)
{
    {
        const std::lock_guard<std::mutex> lock (fillMutex);
        resampler.reset();
        readerSource.reset();
        reader = std::move (newReader);

        // A reader without a sample rate is treated like null; the length of -1 is what makes
        // hasSource false.
        if (reader != nullptr && reader->sampleRate > 0.0)
        {
            sourceRate.store (reader->sampleRate);
            sourceFrames.store (reader->lengthInSamples);
            sourceLengthSeconds.store ((double) reader->lengthInSamples / reader->sampleRate);
            readerSource = std::make_unique<juce::AudioFormatReaderSource> (reader.get(), false);
            resampler = std::make_unique<juce::ResamplingAudioSource> (readerSource.get(), false, 2);

            if (deviceRate.load() > 0.0)
            {
                resampler->setResamplingRatio (reader->sampleRate / deviceRate.load());
                resampler->prepareToPlay (scratchFrames, deviceRate.load());
            }
        }
        else
        {
            reader.reset();
            sourceRate.store (0.0);
            sourceFrames.store (0);
            sourceLengthSeconds.store (-1.0);
        }
    }

    // Frames of the previous source may still be in the ring; the new generation makes render drop
    // them. The loop settings carry over to the new source.
    seek (0.0);
}

void TrackStreamer::seek (double seconds)
{
    // Stored before the generation is raised, so whoever sees the new number also finds its
    // target. The number after 0xfffe is 0, as 0xffff is passed over.
    requestedSeconds.store (juce::jmax (0.0, seconds));

    // The all-ones generation marks "none"; it is never requested.
    if (((requestedGeneration.fetch_add (1) + 1) & generationMask) == generationMask)
        requestedGeneration.fetch_add (1);

    wakeFillingThread();
}

void TrackStreamer::setPlaying (bool shouldPlay) noexcept
{
    playing.store (shouldPlay);

    if (shouldPlay)
        wakeFillingThread();
}

void TrackStreamer::wakeFillingThread() const noexcept
{
    // The audio thread wakes nobody (a wake takes the thread's event lock): what it
    // starts, the filling thread finds at its next look while it polls.
    if (fillingThread != nullptr && ! AudioThreadMark::isAudioThread())
        fillingThread->notify();
}

void TrackStreamer::setLooping (bool shouldLoop, double startSeconds, double endSeconds)
{
    // Repeating the same settings must not cause a jump, which would throw away the frames read
    // ahead.
    if (looping.load() == shouldLoop && loopStartSeconds.load() == startSeconds && loopEndSeconds.load() == endSeconds)
        return;

    const auto position = getPositionSeconds();
    // fillAhead copies these values only when it begins a generation, so they are stored before
    // the seek that starts one.
    loopStartSeconds.store (startSeconds);
    loopEndSeconds.store (endSeconds);
    looping.store (shouldLoop);
    seek (position);
}

double TrackStreamer::getPositionSeconds() const noexcept
{
    // A jump not yet taken up reports its target, so the position does not show the old place
    // right after a seek.
    if ((requestedGeneration.load() & generationMask) != heardGeneration.load())
        return requestedSeconds.load();

    return heardSeconds.load();
}

bool TrackStreamer::hasStreamFinished() const noexcept
{
    const auto heardNow = heardGeneration.load();

    // endedGeneration is checked before endCount, the reverse of the order fillAhead writes them
    // in, so the count read belongs to this generation. A looping generation does not set them and
    // so does not finish.
    return hasSource()
        && (requestedGeneration.load() & generationMask) == heardNow
        && endedGeneration.load() == heardNow
        && readCount.load() >= endCount.load();
}

//==============================================================================
bool TrackStreamer::fillAhead()
{
    const std::lock_guard<std::mutex> lock (fillMutex);

    // Not prepared yet, or no source.
    if (ringFrames == 0 || resampler == nullptr)
        return false;

    const double rate = deviceRate.load(), fileRate = sourceRate.load();
    const auto total = totalDeviceFrames();
    const auto requested = requestedGeneration.load() & generationMask;
    auto w = countOf (writeState.load());
    bool worked = false;

    auto positionReader = [&] (juce::int64 frame)
    {
        // Turns device frames into file frames, 48000 into 44100 for a 44100 Hz file on a 48000 Hz
        // device. The flush drops samples the resampler still holds from the old position.
        readerSource->setNextReadPosition ((juce::int64) std::llround ((double) frame * fileRate / rate));
        resampler->flushBuffers();
    };

    if (requested != fillGeneration)
    {
        Generation g;
        g.startFrame = juce::jlimit ((juce::int64) 0, total, (juce::int64) std::llround (requestedSeconds.load() * rate));
        g.loop = looping.load();
        g.loopStart = 0;
        g.loopEnd = total;

        if (g.loop && loopEndSeconds.load() > loopStartSeconds.load())
        {
            g.loopStart = juce::jlimit ((juce::int64) 0, total, (juce::int64) std::llround (loopStartSeconds.load() * rate));
            g.loopEnd = juce::jlimit ((juce::int64) 0, total, (juce::int64) std::llround (loopEndSeconds.load() * rate));
        }

        // The wrap below would spin forever on an empty region, and render takes a remainder by
        // the region's length.
        if (g.loopEnd - g.loopStart < 1)
            g.loop = false;

        // A start before the region is kept and plays into it; only one at or past the end moves
        // to the loop's start.
        if (g.loop && g.startFrame >= g.loopEnd)
            g.startFrame = g.loopStart;

        filling = g;
        fillPosition = g.startFrame;
        fillEnded = false;
        positionReader (fillPosition);

        // The new generation begins at the current write count. Everything describing it is stored
        // before writeState, whose release store pairs with the acquire load in takeUpGeneration.
        generationBase.store (w);
        generationStart.store (g.startFrame);
        generationLoopStart.store (g.loopStart);
        generationLoopEnd.store (g.loopEnd);
        generationLoops.store (g.loop);
        endedGeneration.store (noGeneration);
        ringFull.store (false);
        fillGeneration = requested;
        writeState.store (pack (requested, w), std::memory_order_release);
        worked = true;
    }

    if (fillEnded)
        return worked;

    // Frames the audio thread has not read yet stay; until it takes up this generation
    // it may still be inside one block of the previous one, which the guard keeps.
    const auto read = readCount.load (std::memory_order_acquire);
    const auto base = generationBase.load();
    // readCount below the base means the audio thread has not taken up this generation. With a
    // ring of 96000 and a guard of 8192, a fresh generation then gets 87808 frames; once taken up,
    // with 90000 unread, 6000 are free.
    auto free = read >= base ? (juce::int64) ringFrames - (w - read)
                             : (juce::int64) ringFrames - (w - base) - guardFrames;

    while (free > 0)
    {
        const auto limit = filling.loop ? filling.loopEnd : total;
        const auto remaining = limit - fillPosition;

        if (remaining <= 0)
        {
            if (filling.loop)
            {
                // Only the file position wraps; the write count runs on, so the seam is an
                // ordinary place in the ring.
                fillPosition = filling.loopStart;
                positionReader (fillPosition);
                continue;
            }

            fillEnded = true;
            // Stored before endedGeneration, which tells other threads that this count is valid.
            endCount.store (w);
            endedGeneration.store (fillGeneration);
            break;
        }

        // Stops exactly at the loop's or file's end: 5000 remaining frames go as 4096 and then
        // 904.
        const int n = (int) juce::jmin (free, remaining, (juce::int64) scratchFrames);
        juce::AudioSourceChannelInfo info (&scratch, 0, n);

        // At the device's own rate the file's samples are copied as they are.
        if (fileRate == rate)
            readerSource->getNextAudioBlock (info);
        else
            resampler->getNextAudioBlock (info);

        const int at = (int) (w % ringFrames);
        // A chunk may run over the ring's end: at 95000 of 96000, a chunk of 4096 puts 1000 frames
        // there and 3096 at the front.
        const int first = juce::jmin (n, ringFrames - at);

        for (int c = 0; c < 2; ++c)
        {
            ring.copyFrom (c, at, scratch, c, 0, first);

            if (n > first)
                ring.copyFrom (c, 0, scratch, c, first, n - first);
        }

        w += n;
        fillPosition += n;
        free -= n;
        // Published after the copy, so the audio thread never counts frames that are not yet
        // written.
        writeState.store (pack (fillGeneration, w), std::memory_order_release);
        worked = true;

        // A jump requested meanwhile makes further reading useless; the next call begins its
        // generation.
        if ((requestedGeneration.load() & generationMask) != fillGeneration)
            break;
    }

    // Lets waitForReadAhead return when it was asked for more frames than the ring can take.
    ringFull.store (free <= 0);
    return worked;
}

//==============================================================================
void TrackStreamer::takeUpGeneration() noexcept
{
    const auto state = writeState.load (std::memory_order_acquire);
    const auto g = generationOf (state);

    // Nothing new, or the empty state prepare leaves behind.
    if (g == heardGeneration.load() || g == (noGeneration & generationMask))
        return;

    heardBase = generationBase.load();
    heard.startFrame = generationStart.load();
    heard.loopStart = generationLoopStart.load();
    heard.loopEnd = generationLoopEnd.load();
    heard.loop = generationLoops.load();
    // Skips what is left of the previous generation: from count 5000 to a base of 60000, 55000
    // frames go unheard. fillAhead sees the raised count and may use their space.
    readCount.store (juce::jmax (readCount.load(), heardBase), std::memory_order_release);
    const double rate = deviceRate.load();
    heardSeconds.store (rate > 0.0 ? (double) heard.startFrame / rate : 0.0);
    // Stored last, so getPositionSeconds keeps giving the jump's target until heardSeconds is
    // right.
    heardGeneration.store (g);
}

void TrackStreamer::render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    takeUpGeneration();

    const int channels = juce::jmin (2, buffer.getNumChannels());
    const float targetGain = gain.load();
    const double rate = deviceRate.load();
    const bool jumpPending = (requestedGeneration.load() & generationMask) != heardGeneration.load();

    if (! playing.load() || ! hasSource() || rate <= 0.0 || jumpPending || ringFrames == 0)
    {
        for (int c = 0; c < channels; ++c)
            buffer.clear (c, startSample, numSamples);

        // Playback resumes at the current gain instead of ramping from the one before the silence.
        lastGain = targetGain;
        return;
    }

    const auto w = countOf (writeState.load (std::memory_order_acquire));
    auto read = readCount.load();
    // Too few frames in the ring give a shorter copy; the rest of the block is cleared and the
    // position advances only by what was played.
    const int available = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, w - read);
    const int at = (int) (read % ringFrames);
    const int first = juce::jmin (available, ringFrames - at);

    for (int c = 0; c < channels; ++c)
    {
        const int from = juce::jmin (c, 1);

        if (first > 0)
            buffer.copyFrom (c, startSample, ring, from, at, first);

        if (available > first)
            buffer.copyFrom (c, startSample + first, ring, from, 0, available - first);

        if (available > 0)
            buffer.applyGainRamp (c, startSample, available, lastGain, targetGain);

        if (numSamples > available)
            buffer.clear (c, startSample + available, numSamples - available);
    }

    // Updated after the loop, so both channels ramp from the same gain.
    lastGain = targetGain;
    read += available;
    // Gives the frames back to fillAhead, so it must follow the copy.
    readCount.store (read, std::memory_order_release);

    auto position = heard.startFrame + (read - heardBase);

    // The read count does not wrap, so the position is folded back: start 48000, region 24000 to
    // 72000 and 60000 frames played give 108000, and 24000 + 36000 % 48000 is 60000.
    if (heard.loop && position >= heard.loopEnd)
        position = heard.loopStart + (position - heard.loopEnd) % (heard.loopEnd - heard.loopStart);

    heardSeconds.store ((double) position / rate);
}

bool TrackStreamer::waitForReadAhead (int frames, int timeoutMs) const
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        const auto requested = requestedGeneration.load() & generationMask;
        const auto state = writeState.load();

        if (! hasSource())
            return true;

        if (generationOf (state) == requested)
        {
            // Before the audio thread takes up the generation, readCount still lies in an earlier
            // one, so counting starts no lower than the base.
            const auto from = juce::jmax (readCount.load(), generationBase.load());

            if (countOf (state) - from >= frames || endedGeneration.load() == requested || ringFull.load())
                return true;
        }

        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    return false;
}
