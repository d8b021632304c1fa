/*
 * Streams audio blocks to a WAV file through two alternating buffers. start() opens the file,
 * builds a BufferedWriter and publishes it as activeWriter. Blocks then pass from addBlock() to
 * write(), which fills the current half and raises pending when it swaps halves. The recorder
 * thread sees pending in useTimeSlice(), writes the other half and lowers the flag. stop()
 * withdraws activeWriter before destroying the writer, whose destructor writes what is left.
 * stateLock guards activeWriter and state, while pending alone hands the halves between the two
 * threads.
 */
#include "engine/AudioRecorder.h"

#include "base/RecordBitDepth.h"
#include "base/OptionKeys.h"
#include "engine/EngineContext.h"

AudioRecorder::AudioRecorder (bool isStereo)
    : stereo (isStereo)
{
}

// Clearing alive first silences problem messages already queued, and those the last flush may
// still queue, so that none reaches a destroyed recorder.
AudioRecorder::~AudioRecorder()
{
    *alive = false;
    stop();
    writer.reset();
    thread.stopThread (2000);
}

//==============================================================================
bool AudioRecorder::start (const EngineContext& context)
{
    if (targetPath.isEmpty())
        return false;

    auto file = juce::File (targetPath);

    // An existing file is never replaced: the recording goes to the next free name.
    if (file.exists())
        file = file.getNonexistentSibling (true);

    // Stored back so that problem messages name the real file. Starting again with the same path
    // finds this file and moves on to another free name.
    targetPath = file.getFullPathName();

    const double rate = sampleRate > 0 ? sampleRate : context.getSampleRate();
    const int bits = usableRecordBitDepth (bitDepth > 0 ? bitDepth : context.getIntOption (OptionKeys::recordBitDepth));

    const int numChannels = stereo ? 2 : 1;

    auto stream = std::make_unique<juce::FileOutputStream> (file, 32768);

    if (stream->failedToOpen())
    {
        reportProblem ("The recording file " + file.getFullPathName() + " could not be created: "
                       + stream->getStatus().getErrorMessage());
        return false;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> wavWriter (wav.createWriterFor (stream.get(), rate, (unsigned int) numChannels,
                                                                            bits, {}, 0));

    if (wavWriter == nullptr)
    {
        // The stream still belongs to this function when no writer was made; it is closed first
        // because an open file cannot be deleted on every platform.
        stream.reset();
        file.deleteFile();   // the empty file this start created, never an older one
        return false;
    }

    stream.release();   // the writer owns the stream now

    {
        const juce::ScopedLock sl (stateLock);
        activeWriter = nullptr;
    }

    // Destroying an earlier writer flushes its audio and adds to samplesWritten, so the counters
    // are reset only afterwards.
    writer.reset();

    droppedSamples = 0;
    samplesWritten = 0;
    writeFailed = false;
    overrunReported = false;
    failureReported = false;

    thread.startThread();
    writer = std::make_unique<BufferedWriter> (*this, std::move (wavWriter), numChannels);
    thread.addTimeSliceClient (writer.get());

    const juce::ScopedLock sl (stateLock);
    // Published last, when the buffers are allocated and the thread serves the writer. Blocks are
    // still ignored until setState() selects stateRecording.
    activeWriter = writer.get();
    return true;
}

void AudioRecorder::stop()
{
    {
        const juce::ScopedLock sl (stateLock);
        activeWriter = nullptr;
    }

    // The remaining audio is written on the calling thread, outside stateLock, so this can take as
    // long as the disk needs.
    writer.reset();
    thread.stopThread (500);

    const juce::ScopedLock sl (stateLock);
    state = stateStopped;
}

void AudioRecorder::addBlock (const juce::AudioBuffer<float>& buffer, int channel)
{
    const juce::ScopedTryLock sl (stateLock);

    // A block skipped here is not added to droppedSamples.
    if (! sl.isLocked() || state != stateRecording || activeWriter == nullptr)
        return;

    if (juce::isPositiveAndBelow (channel, buffer.getNumChannels()))
        activeWriter->write (buffer, channel, buffer.getNumSamples());
}

void AudioRecorder::setState (int newState)
{
    const juce::ScopedLock sl (stateLock);
    state = newState;
}

int AudioRecorder::getState() const
{
    const juce::ScopedLock sl (stateLock);
    return state;
}

juce::StringArray AudioRecorder::getProblems() const
{
    const juce::ScopedLock sl (problemLock);
    return problems;
}

juce::String AudioRecorder::makeRecordingFileName (const juce::String& prefix, const juce::String& channelName)
{
    return prefix + juce::File::createLegalFileName (channelName + ".wav");
}

void AudioRecorder::reportProblem (const juce::String& message)
{
    {
        const juce::ScopedLock sl (problemLock);
        problems.add (message);
    }

    // The queued call may run after the recorder is gone, so it checks this flag before touching
    // any member.
    std::weak_ptr<bool> weakAlive = alive;

    juce::MessageManager::callAsync ([this, weakAlive, message]
    {
        if (auto a = weakAlive.lock(); a != nullptr && *a && onProblem != nullptr)
            onProblem (message);
    });
}

//==============================================================================
AudioRecorder::BufferedWriter::BufferedWriter (AudioRecorder& o, std::unique_ptr<juce::AudioFormatWriter> w, int numChannels)
    : owner (o),
      wavWriter (std::move (w)),
      capacity (numChannels * bufferSamples),
      stereo (numChannels == 2)
{
    // Capacity counts samples per channel: 262144 for mono and 524288 for stereo, about 5.5 and
    // 10.9 seconds at 48000 Hz.
    for (auto& half : halves)
    {
        half.setSize (numChannels, capacity);
        half.clear();
    }
}

AudioRecorder::BufferedWriter::~BufferedWriter()
{
    // Returns once no time slice is running, so the halves can be used here without the pending
    // handshake.
    owner.thread.removeTimeSliceClient (this);

    // Audio still waiting for the disk goes first, then the partly filled half.
    if (pending.load())
    {
        writeHalf (current ^ 1, samplesToWrite);
        pending = false;
    }

    writeHalf (current, writePosition);
    writePosition = 0;
    wavWriter.reset();
}

void AudioRecorder::BufferedWriter::write (const juce::AudioBuffer<float>& buffer, int channel, int numSamples)
{
    for (int offset = 0; offset < numSamples;)
    {
        const int n = juce::jmin (numSamples - offset, capacity);

        // A piece is never split across halves. With capacity 262144 and writePosition 262000, a
        // 512-sample block does not fit in the remaining 144, so the halves swap and
        // samplesToWrite becomes 262000.
        if (capacity - writePosition < n)
        {
            if (pending.load (std::memory_order_acquire))
            {
                // The disk is a whole half behind: drop what does not fit rather than
                // overwrite audio that is still waiting to be written.
                owner.droppedSamples += (numSamples - offset);
                return;
            }

            samplesToWrite = writePosition;
            writePosition = 0;
            current ^= 1;
            // The release store comes last: a recorder thread that sees pending also sees the
            // samples, samplesToWrite and the new current. Until it is lowered, current cannot
            // change.
            pending.store (true, std::memory_order_release);
        }

        auto& half = halves[current];

        if (buffer.hasBeenCleared())
            half.clear (0, writePosition, n);
        else
            half.copyFrom (0, writePosition, buffer, channel, offset, n);

        if (stereo)
        {
            // A stereo recorder given the buffer's last channel records silence on its right side.
            if (channel + 1 < buffer.getNumChannels() && ! buffer.hasBeenCleared())
                half.copyFrom (1, writePosition, buffer, channel + 1, offset, n);
            else
                half.clear (1, writePosition, n);
        }

        writePosition += n;
        offset += n;
    }
}

int AudioRecorder::BufferedWriter::useTimeSlice()
{
    // The return value is the wait in milliseconds before the next call: 1 polls again shortly, 0
    // asks for another turn at once.
    if (! pending.load (std::memory_order_acquire))
        return 1;

    if (owner.beforeEachDiskWrite != nullptr)
        owner.beforeEachDiskWrite();

    writeHalf (current ^ 1, samplesToWrite);
    pending.store (false, std::memory_order_release);
    return 0;
}

void AudioRecorder::BufferedWriter::writeHalf (int half, int numSamples)
{
    if (numSamples > 0 && wavWriter != nullptr)
    {
        if (wavWriter->writeFromAudioSampleBuffer (halves[half], 0, numSamples))
        {
            owner.samplesWritten += numSamples;
        }
        else
        {
            owner.writeFailed = true;

            if (! owner.failureReported.exchange (true))
                owner.reportProblem ("Writing the recording " + owner.targetPath + " failed: the disk may be full.");
        }
    }

    // Drops are reported from here because reportProblem() locks and allocates, which the audio
    // thread should not do. The check also runs when there are no samples to write.
    if (owner.droppedSamples.load() > 0 && ! owner.overrunReported.exchange (true))
        owner.reportProblem ("The recording " + owner.targetPath
                             + " lost audio: the disk could not keep up, so some blocks were dropped.");
}
