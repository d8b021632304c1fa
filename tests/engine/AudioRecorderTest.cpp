/*
 * Records known ramp or constant signals through AudioRecorder, reads the WAV files back and
 * compares length, format and samples. Tests that drive a recorder directly call start() to get a
 * file, set stateRecording so that addBlock() takes audio, and stop() before reading. The last
 * test goes through a rackspace's input block, which makes its recorders from the options and is
 * fed by the manual device. File names, failed starts, name clashes and a stalled disk are covered
 * too.
 */
#include "EngineTestEnvironment.h"
#include "engine/AudioRecorder.h"
#include "engine/IOAudioProcessor.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"

#include <gtest/gtest.h>

namespace
{
    // Tests declare it before the recorder, so the recorder is destroyed first and the folder is
    // deleted after that.
    struct TempFolder
    {
        TempFolder()    { folder = juce::File::createTempFile ("rec"); folder.createDirectory(); }
        ~TempFolder()   { folder.deleteRecursively(); }
        juce::File folder;
    };

    // The raw stream is released to the reader, which then owns it; passing true also has the
    // stream deleted when no reader can be made, and the result is then null.
    std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
    }

    // Each channel has its own slope, so a swapped channel shows in the samples: with start 0.1,
    // index 7 holds 0.107 on channel 0 and 0.114 on channel 1. The pattern repeats every 100
    // samples, and at its multiples all channels equal start, so compare elsewhere.
    juce::AudioBuffer<float> ramp (int channels, int n, float start)
    {
        juce::AudioBuffer<float> b (channels, n);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                b.setSample (c, i, start + (float) (c + 1) * 0.001f * (float) (i % 100));
        return b;
    }

    // Uses EXPECT_TRUE because the ASSERT macros cannot be used in a function that returns a
    // value; a recorder whose start failed is therefore still returned.
    std::unique_ptr<AudioRecorder> startedRecorder (const EngineContext& context, const juce::File& file, bool stereo)
    {
        auto r = std::make_unique<AudioRecorder> (stereo);
        r->targetPath = file.getFullPathName();
        r->sampleRate = 48000.0;
        // The tests compare samples with EXPECT_FLOAT_EQ; 24-bit steps of about 1.2e-7 would be
        // too coarse for that.
        r->bitDepth = 32;
        EXPECT_TRUE (r->start (context));
        r->setState (AudioRecorder::stateRecording);
        return r;
    }
}

TEST (AudioRecorder, WritesWhatItWasGivenIncludingThePartlyFilledHalf)
{
    kvtest::EngineTestEnvironment env;
    TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("O_Out 1.wav");

    auto recorder = startedRecorder (env.context(), file, false);
    const auto block = ramp (2, 500, 0.1f);
    recorder->addBlock (block, 1);
    recorder->addBlock (block, 1);
    // The file is complete only after this: the samples still waiting in the buffer have to be
    // written before the reader looks at the length.
    recorder->stop();
    EXPECT_EQ (recorder->getState(), AudioRecorder::stateStopped);

    auto reader = openWav (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 1000);
    EXPECT_EQ (reader->numChannels, 1u);

    juce::AudioBuffer<float> read (1, 1000);
    reader->read (&read, 0, 1000, 0, true, false);
    // File sample 507 is index 7 of the second block (507 - 500). The channel passed to addBlock
    // is zero-based, so file channel 0 holds block channel 1, here 0.114.
    EXPECT_FLOAT_EQ (read.getSample (0, 507), block.getSample (1, 7));
    EXPECT_EQ (recorder->getDroppedSampleCount(), 0);
}

TEST (AudioRecorder, RecordsAStereoPairAndOnlyWhileRecording)
{
    kvtest::EngineTestEnvironment env;
    TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("pair.wav");

    AudioRecorder recorder (true);
    recorder.targetPath = file.getFullPathName();
    recorder.bitDepth = 32;
    ASSERT_TRUE (recorder.start (env.context()));

    const auto block = ramp (3, 256, 0.2f);
    recorder.addBlock (block, 1);                 // writer ready, not recording: ignored
    recorder.setState (AudioRecorder::stateRecording);
    recorder.addBlock (block, 1);                 // channels 1 and 2
    recorder.addBlock (block, 2);                 // the last channel: the right side is silent
    recorder.stop();

    auto reader = openWav (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    // Two blocks of 256; had the one added before stateRecording been kept, there would be 768.
    ASSERT_EQ (reader->lengthInSamples, 512);

    juce::AudioBuffer<float> read (2, 512);
    reader->read (&read, 0, 512, 0, true, true);
    EXPECT_FLOAT_EQ (read.getSample (0, 10), block.getSample (1, 10));
    EXPECT_FLOAT_EQ (read.getSample (1, 10), block.getSample (2, 10));
    // Index 266 is 10 samples into the second block, whose left side is block channel 2: 0.2 + 3 *
    // 0.001 * 10 = 0.23.
    EXPECT_FLOAT_EQ (read.getSample (0, 266), block.getSample (2, 10));
    EXPECT_EQ (read.getMagnitude (1, 256, 256), 0.0f);
}

TEST (AudioRecorder, NeverReplacesAnExistingFile)
{
    kvtest::EngineTestEnvironment env;
    TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("O_Out 1.wav");
    ASSERT_TRUE (file.replaceWithText ("an earlier take"));

    // Two recordings started on the same name, as two starts in the same minute would.
    auto first = startedRecorder (env.context(), file, false);
    auto second = startedRecorder (env.context(), file, false);

    EXPECT_EQ (file.loadFileAsString(), "an earlier take");
    // start() changes targetPath when the name is taken, so the file must be looked up through
    // targetPath afterwards, not through the requested name.
    EXPECT_NE (first->targetPath, file.getFullPathName());
    EXPECT_NE (second->targetPath, file.getFullPathName());
    EXPECT_NE (first->targetPath, second->targetPath);

    const auto block = ramp (1, 100, 0.3f);
    first->addBlock (block, 0);
    second->addBlock (block, 0);
    first->stop();
    second->stop();

    EXPECT_EQ (openWav (juce::File (first->targetPath))->lengthInSamples, 100);
    EXPECT_EQ (openWav (juce::File (second->targetPath))->lengthInSamples, 100);
}

TEST (AudioRecorder, ReportsADiskThatCannotKeepUpInsteadOfOverwritingWaitingAudio)
{
    kvtest::EngineTestEnvironment env;
    TempFolder tmp;
    const auto file = tmp.folder.getChildFile ("slow.wav");

    // The event and the list are captured by reference in the recorder's callbacks, so both are
    // declared before it and outlive it.
    juce::WaitableEvent diskMayWrite;
    juce::StringArray reported;
    auto recorder = startedRecorder (env.context(), file, false);
    // The time limit keeps a failing test from hanging for good.
    recorder->beforeEachDiskWrite = [&] { diskMayWrite.wait (10000); };
    recorder->onProblem = [&] (const juce::String& message) { reported.add (message); };

    // Three halves' worth while the disk is stalled: the first half waits, the second
    // fills, the third finds no room.
    const int blockSize = 4096;
    const auto block = ramp (1, blockSize, 0.0f);
    // The dropped and written counts expected below add up to exactly three times bufferSamples,
    // so this division must leave no remainder.
    const int blocks = 3 * AudioRecorder::bufferSamples / blockSize;

    for (int i = 0; i < blocks; ++i)
        recorder->addBlock (block, 0);

    diskMayWrite.signal();
    recorder->beforeEachDiskWrite = nullptr;
    recorder->stop();

    EXPECT_EQ (recorder->getDroppedSampleCount(), AudioRecorder::bufferSamples);
    EXPECT_EQ (openWav (file)->lengthInSamples, 2 * AudioRecorder::bufferSamples);
    // The whole overrun gives one entry, not one for each refused block.
    EXPECT_EQ (recorder->getProblems().size(), 1);

    // Runs pending messages first, so that a report posted to the message thread has arrived
    // before the list is checked.
    env.deliverMessages();
    ASSERT_EQ (reported.size(), 1);
    EXPECT_TRUE (reported[0].contains ("lost audio"));
}

TEST (AudioRecorder, AFileThatCannotBeCreatedFailsTheStartWithAReason)
{
    kvtest::EngineTestEnvironment env;
    AudioRecorder recorder (false);
    EXPECT_FALSE (recorder.start (env.context()));   // no path

    recorder.targetPath = "/proc/no-such-folder/take.wav";
    EXPECT_FALSE (recorder.start (env.context()));
    // Two starts have failed by now, yet one problem is listed: the failures do not add up to two.
    EXPECT_EQ (recorder.getProblems().size(), 1);
    recorder.setState (AudioRecorder::stateRecording);
    recorder.addBlock (ramp (1, 64, 0.1f), 0);   // nothing to write to: ignored
}

TEST (AudioRecorder, NamesFilesFromTheirChannels)
{
    // Characters such as '/' and ':' are dropped, not replaced, while spaces and hyphens stay: "In
    // 1/2" becomes "In 12".
    EXPECT_EQ (AudioRecorder::makeRecordingFileName ("I_", "In 1/2"), "I_In 12.wav");
    EXPECT_EQ (AudioRecorder::makeRecordingFileName ("O_", "Out 1-Out 2"), "O_Out 1-Out 2.wav");
    EXPECT_EQ (AudioRecorder::makeRecordingFileName ("O_", "Main: L"), "O_Main L.wav");
}

TEST (AudioRecorder, TheInputBlockRecordsTheChosenChannelsAndPairs)
{
    kvtest::EngineTestEnvironment env (48000.0, 512, 4, 2);
    TempFolder tmp;
    // Read from the right, the last character being channel 0, so "1100" sets bits 2 and 3.
    env.options.setValue ("recordChannels", "1100");   // channels 2 and 3
    env.options.setValue ("recordStereo", "100");      // channel 2 starts a pair
    env.options.setValue ("recordBitDepth", 24);

    RackSpace r (env.context(), "Recording");
    // Each input gets its own constant level, 0.3 on channel 2 and 0.4 on channel 3, which
    // identifies the channels in the file.
    env.device().inputGenerator = [] (int c, float* d, int n) { juce::FloatVectorOperations::fill (d, 0.1f * (float) (c + 1), n); };
    r.activate (true);

    const auto folder = tmp.folder.getChildFile ("take");
    ASSERT_TRUE (r.getState().getAudioInputBlock()->startInputRecording (folder));
    EXPECT_EQ (r.getState().getAudioInputBlock()->getInputRecorder (2)->getState(), AudioRecorder::stateRecording);
    // Channel 3 is chosen but is the right side of the pair held by channel 2's recorder, so it
    // has none of its own; channel 0 is not chosen.
    EXPECT_EQ (r.getState().getAudioInputBlock()->getInputRecorder (3), nullptr);
    EXPECT_EQ (r.getState().getAudioInputBlock()->getInputRecorder (0), nullptr);

    for (int i = 0; i < 4; ++i)
        env.process (512);

    // No connection leaves the input block, so the rackspace is silent, yet the inputs
    // are recorded raw.
    EXPECT_EQ (env.device().getLastOutput().getMagnitude (0, 512), 0.0f);
    r.getState().getAudioInputBlock()->stopInputRecording();
    EXPECT_FALSE (r.getState().getAudioInputBlock()->hasInputRecorders());

    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.wav");
    ASSERT_EQ (files.size(), 1);
    // Names count from 1 while channel indexes count from 0, so channels 2 and 3 appear as In 3
    // and In 4.
    EXPECT_EQ (files[0].getFileName(), "I_In 3-In 4.wav");

    auto reader = openWav (files[0]);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->lengthInSamples, 4 * 512);

    juce::AudioBuffer<float> read (2, 100);
    reader->read (&read, 0, 100, 0, true, true);
    // The tolerance leaves room for rounding to 24 bits, yet is far smaller than the 0.1 between
    // neighbouring channels.
    EXPECT_NEAR (read.getSample (0, 50), 0.3f, 1.0e-5f);
    EXPECT_NEAR (read.getSample (1, 50), 0.4f, 1.0e-5f);

    // The output block has the same method but must refuse to record inputs.
    EXPECT_FALSE (r.getState().getAudioOutputBlock()->startInputRecording (folder));
}
