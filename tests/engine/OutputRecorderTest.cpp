// Recording the show's final outputs beside its inputs: the background rackspace starts
// and stops both sides, the output tap writes "O_" files that begin together.

#include "EngineTestEnvironment.h"
#include "base/OptionKeys.h"
#include "engine/BackgroundRackspace.h"
#include "engine/OutputRecorder.h"
#include "MessagePump.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
    struct RecordingRig
    {
        RecordingRig() : env (48000.0, 512, 2, 4)
        {
            env.options.setValue (OptionKeys::recordFolder, folder.get().getFullPathName());
            env.options.setValue (OptionKeys::recordChannels, "11");
            env.options.setValue (OptionKeys::recordChannelsOut, "1111");
            env.options.setValue (OptionKeys::recordStereoOut, "1");
            env.options.setValue (OptionKeys::metronomeChannels, "11");
            env.gig->recreateBackgroundRackspace();
            rack = env.gig->getBackgroundRackspace();
        }

        ~RecordingRig()
        {
            if (rack != nullptr)
                rack->stopRecording();

            env.gig->deleteBackgroundRackspace();
        }

        /** Plays blocks with the metronome clicking on outputs 1 and 2. */
        void play (int blocks)
        {
            {
                const juce::ScopedLock sl (env.context().getAudioCallbackLock());
                env.gig->playHead.startTransport();
            }

            env.gig->setMetronomeActive (true);

            for (int i = 0; i < blocks; ++i)
                env.process (512);
        }

        static float peakOf (const juce::File& file)
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

            if (reader == nullptr || reader->lengthInSamples <= 0)
                return -1.0f;

            juce::AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&b, 0, b.getNumSamples(), 0, true, true);
            return b.getMagnitude (0, b.getNumSamples());
        }

        kvtest::TempFolder folder;
        kvtest::EngineTestEnvironment env;
        BackgroundRackspace* rack = nullptr;
    };

    juce::StringArray fileNamesIn (const juce::File& folder)
    {
        juce::StringArray names;

        for (auto& f : folder.findChildFiles (juce::File::findFiles, false))
            names.add (f.getFileName());

        names.sort (false);
        return names;
    }
}

TEST (OutputRecording, FilesPerOptionsWithAudioAndTwoRecordingsInOneMinuteBothKept)
{
    RecordingRig rig;
    ASSERT_NE (rig.rack, nullptr);
    const int before = rig.env.messages.count ("MSG_REC");

    // The folder is named after the minute the recording starts in, which may end while
    // it starts.
    const auto minuteBefore = juce::Time::getCurrentTime().formatted ("%Y-%m-%d at %H%M");
    ASSERT_TRUE (rig.rack->startRecording()) << rig.rack->getRecordingProblems().joinIntoString ("; ").toStdString();
    const auto minuteAfter = juce::Time::getCurrentTime().formatted ("%Y-%m-%d at %H%M");
    EXPECT_TRUE (rig.rack->isRecording());
    EXPECT_TRUE (rig.rack->startRecording());   // a second start changes nothing
    const auto first = rig.rack->getRecordingFolder();
    EXPECT_EQ (first.getParentDirectory(), rig.folder.get().getChildFile ("Untitled"));
    EXPECT_TRUE (first.getFileName() == minuteBefore || first.getFileName() == minuteAfter) << first.getFileName();

    // The tap's entries follow the output channels; the right half of the pair is empty.
    auto* tap = dynamic_cast<OutputRecorder*> (rig.env.hub->getOutputTap());
    ASSERT_NE (tap, nullptr);
    ASSERT_EQ (tap->getRecorders().size(), 4);
    EXPECT_NE (tap->getRecorders()[0], nullptr);
    EXPECT_EQ (tap->getRecorders()[1], nullptr);

    rig.play (200);
    rig.rack->stopRecording();
    EXPECT_FALSE (rig.rack->isRecording());
    EXPECT_EQ (rig.env.hub->getOutputTap(), nullptr);
    rig.rack->stopRecording();   // nothing to stop: no message

    EXPECT_EQ (fileNamesIn (first), juce::StringArray ({ "I_In 1.wav", "I_In 2.wav", "O_Out 1-Out 2.wav", "O_Out 3.wav", "O_Out 4.wav" }));
    EXPECT_GT (RecordingRig::peakOf (first.getChildFile ("O_Out 1-Out 2.wav")), 0.01f);
    EXPECT_EQ (RecordingRig::peakOf (first.getChildFile ("O_Out 3.wav")), 0.0f);

    rig.env.deliverMessages();
    EXPECT_EQ (rig.env.messages.count ("MSG_REC") - before, 2);

    // Another recording in the same minute gets its own folder; the first stays whole.
    const auto firstSize = first.getChildFile ("O_Out 1-Out 2.wav").getSize();
    ASSERT_TRUE (rig.rack->startRecording());
    const auto second = rig.rack->getRecordingFolder();
    rig.play (20);
    rig.rack->stopRecording();

    if (first.getFileName() == juce::Time::getCurrentTime().formatted ("%Y-%m-%d at %H%M"))
        EXPECT_NE (second, first);

    EXPECT_EQ (first.getChildFile ("O_Out 1-Out 2.wav").getSize(), firstSize);
    EXPECT_EQ (fileNamesIn (second).size(), 5);
}

TEST (OutputRecording, FailuresOfEitherSideAreReported)
{
    RecordingRig rig;
    ASSERT_NE (rig.rack, nullptr);

    // The gig's folder cannot be made: a file holds its name.
    ASSERT_TRUE ((rig.folder / "Untitled").replaceWithText ("in the way"));
    EXPECT_FALSE (rig.rack->startRecording());
    EXPECT_FALSE (rig.rack->isRecording());
    EXPECT_EQ (rig.env.hub->getOutputTap(), nullptr);
    ASSERT_EQ (rig.rack->getRecordingProblems().size(), 1);
    EXPECT_TRUE (rig.rack->getRecordingProblems()[0].startsWith ("Could not create the folder " + (rig.folder / "Untitled").getFullPathName()));

    // A folder where no file can be made (even with every right): the output side says so.
    OutputRecorder recorder (rig.env.context());
    EXPECT_FALSE (recorder.start (juce::File ("/proc")));
    ASSERT_FALSE (recorder.getProblems().isEmpty());
    EXPECT_TRUE (recorder.getProblems()[0].startsWith ("Could not write /proc/O_Out 1-Out 2")) << recorder.getProblems()[0];
}
