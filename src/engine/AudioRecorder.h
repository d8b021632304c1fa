#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>

class EngineContext;

/**
    Writes one mono or stereo WAV file from audio handed to it block by block on the
    audio thread, without ever making the audio thread wait for the disk: the audio
    thread copies samples into one half of a double buffer and the recorder's own
    thread ("KV Audio Recorder Thread") writes the other, full half to the file.

    The recorder never deletes or overwrites a file: when the target file exists,
    start() records into the next free name beside it ("name (2).wav" ...) and
    targetPath is updated.

    When the disk falls a whole half behind, the blocks that no longer fit are dropped
    (never written over audio that is still waiting) and counted; a failed write to
    the file is recorded too. Either is reported once per recording through onProblem
    on the message thread.

    State: 0 new, 2 stopped, 8 writer ready, 9 recording. Only state 9 records; the
    owner switches a started recorder to 9 (several recorders in one audio block).

    Threads: addBlock on the audio thread (it takes the state lock only by trying, and
    drops the block when a start or stop holds it); start, stop and destruction on the
    message thread.
*/
class AudioRecorder
{
public:
    static constexpr int bufferSamples = 0x40000;

    enum State
    {
        stateNew = 0,
        stateStopped = 2,
        stateWriterReady = 8,
        stateRecording = 9
    };

    explicit AudioRecorder (bool stereo);
    ~AudioRecorder();

    /** Opens the file at targetPath (or the next free name beside it) and starts the
        writer thread; false when there is no path or the file cannot be written. */
    bool start (const EngineContext& context);

    /** Stops recording, completes the file and stops the thread. */
    void stop();

    /** Audio thread: while recording, copies the channel (and, when stereo, the next
        channel) of the buffer. */
    void addBlock (const juce::AudioBuffer<float>& buffer, int channel);

    void setState (int newState);
    int getState() const;

    bool isStereo() const noexcept   { return stereo; }

    /** The file written; set by the owner before start(). */
    juce::String targetPath;

    /** The sample rate and bit depth of the file (from the audio device and option
        "recordBitDepth" unless set otherwise before start()). */
    double sampleRate = 0.0;
    int bitDepth = 0;

    /** Samples dropped because the disk was too slow (per channel). */
    juce::int64 getDroppedSampleCount() const noexcept   { return droppedSamples.load(); }

    /** True when writing to the file failed. */
    bool hasWriteFailed() const noexcept   { return writeFailed.load(); }

    /** The samples written to the file so far (per channel). */
    juce::int64 getSamplesWritten() const noexcept   { return samplesWritten.load(); }

    /** Called on the recorder thread before each half is written (null: nothing); a
        slow function here behaves like a slow disk. */
    std::function<void()> beforeEachDiskWrite;

    /** Called on the message thread with a description of a problem of this recording. */
    std::function<void (const juce::String& message)> onProblem;

    /** The messages reported so far. */
    juce::StringArray getProblems() const;

    /** The first "I_"/"O_" file name for a channel name (or a pair): the legal file name
        of the name plus ".wav", at most 128 characters, behind the prefix. */
    static juce::String makeRecordingFileName (const juce::String& prefix, const juce::String& channelName);

    //==============================================================================
    /** The writer: the double buffer and the WAV writer, served by the recorder thread. */
    class BufferedWriter : public juce::TimeSliceClient
    {
    public:
        BufferedWriter (AudioRecorder& owner, std::unique_ptr<juce::AudioFormatWriter> writer, int numChannels);
        ~BufferedWriter() override;

        /** Audio thread: copies n samples of the channel (and the next one when stereo). */
        void write (const juce::AudioBuffer<float>& buffer, int channel, int numSamples);

        /** Recorder thread: writes the waiting half. */
        int useTimeSlice() override;

    private:
        void writeHalf (int half, int numSamples);

        AudioRecorder& owner;
        juce::AudioBuffer<float> halves[2];
        int current = 0;
        int writePosition = 0;
        std::atomic<bool> pending { false };
        int samplesToWrite = 0;
        std::unique_ptr<juce::AudioFormatWriter> wavWriter;
        const int capacity;
        const bool stereo;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BufferedWriter)
    };

private:
    void reportProblem (const juce::String& message);

    juce::TimeSliceThread thread { "KV Audio Recorder Thread" };
    std::unique_ptr<BufferedWriter> writer;
    const bool stereo;
    juce::CriticalSection writerLock;
    BufferedWriter* activeWriter = nullptr;
    juce::CriticalSection stateLock;
    int state = stateNew;

    std::atomic<juce::int64> droppedSamples { 0 }, samplesWritten { 0 };
    std::atomic<bool> writeFailed { false }, overrunReported { false }, failureReported { false };
    mutable juce::CriticalSection problemLock;
    juce::StringArray problems;
    std::shared_ptr<bool> alive { std::make_shared<bool> (true) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioRecorder)
};
