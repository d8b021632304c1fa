// The auto sampler's generator and recorder: the notes a run plays, the settings it
// refuses, the state with its clamps, and whole runs on the manual audio device with
// a test-tone instrument: the WAV files written, their names read back, and the
// faults (no recorder, a file that cannot be opened, an existing file, a block
// removed during the run).
#include "internalplugins/autosampler/AutoSampleFileName.h"
#include "internalplugins/autosampler/AutoSampleGeneratorProcessor.h"
#include "internalplugins/autosampler/AutoSampleRecorderProcessor.h"
#include "internalplugins/autosampler/DecentSamplerPreset.h"
#include "base/DialogService.h"
#include "base/MusicalText.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceGraph.h"
#include "MessagePump.h"
#include "QuietProcessor.h"
#include "../../engine/EngineTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

using Generator = AutoSampleGeneratorProcessor;

namespace
{
    // Builds a run with the shortest note length and release tail allowed, so a whole recording
    // stays brief. Direction 0 (Down) plays the top key of a zone and 1 (Up) the bottom key. The
    // folder stays unset, which is enough for planning and validation; SamplerRig::run fills it in
    // for runs that write files.
    Generator::Run runOf (int lowNote, int highNote, int interval, int lowVelocity, int highVelocity, int count, int direction = 0)
    {
        Generator::Run r;
        r.sampleName = "Sample";
        r.lowestNote = lowNote;
        r.highestNote = highNote;
        r.noteInterval = interval;
        r.lowestVelocity = lowVelocity;
        r.highestVelocity = highVelocity;
        r.velocityCount = count;
        r.direction = direction;
        r.noteLength = Generator::minNoteLength;
        r.releaseTail = Generator::minReleaseTail;
        return r;
    }

    // Wraps the given attribute text in a PLUGINSTATE element and packs it with JUCE's own binary
    // XML writer, so that setStateInformation can read it like a saved state. The text goes in as
    // it stands, so callers must pass complete Name="value" pairs.
    juce::MemoryBlock stateWith (const juce::String& attributes)
    {
        auto xml = juce::parseXML ("<PLUGINSTATE " + attributes + "/>");
        juce::MemoryBlock data;
        juce::AudioProcessor::copyXmlToBinary (*xml, data);
        return data;
    }

    /** An instrument for the tests: a sine at 440 Hz whose level is velocity / 127
        while a note is held, on both outputs. */
    class ToneBlock : public kvtest::QuietProcessor<InternalPlugin>
    {
    public:
        ToneBlock() : QuietProcessor (BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo(), true)) {}

        const juce::String getName() const override   { return "Test Tone"; }
        bool acceptsMidi() const override              { return true; }
        void releaseScriptBindings() override {}
        void fillInPluginDescription (juce::PluginDescription& d) const override   { d.name = getName(); d.pluginFormatName = formatName; }
        void prepareToPlay (double rate, int) override   { sampleRate = rate; }

        // Goes through the MIDI first and then fills the buffer, so a note takes effect for its
        // entire block whatever its sample position. The block is monophonic: a note-off of any
        // key silences it, and a new note-on simply replaces the level. Velocity 64 gives a level
        // of 64 / 127, about 0.50.
        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
        {
            for (const auto m : midi)
            {
                const auto message = m.getMessage();

                if (message.isNoteOn())
                    level = message.getVelocity() / 127.0f;
                else if (message.isNoteOff())
                    level = 0.0f;
            }

            // The notes are used up here, so they do not travel on to a block further along the
            // graph.
            midi.clear();

            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float s = level * (float) std::sin (phase);
                // The phase runs on across blocks and notes, so there is no jump at a block
                // boundary. One cycle takes about 109 samples at 48 kHz, which means a single
                // block of 512 already reaches the full level.
                phase += 2.0 * juce::MathConstants<double>::pi * 440.0 / sampleRate;

                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    buffer.setSample (c, i, s);
            }
        }

        using InternalPlugin::processBlock;

    private:
        double sampleRate = 48000.0, phase = 0.0;
        float level = 0.0f;
    };

    /** Runs the manual device every few milliseconds while the message loop runs. */
    struct AudioClock : public juce::Timer
    {
        // The timer fires on the message thread, so audio advances only while something pumps
        // messages. A caller that blocks without pumping would wait for samples that never come.
        explicit AudioClock (kvtest::EngineTestEnvironment& e) : env (e)   { startTimer (2); }
        ~AudioClock() override   { stopTimer(); }
        void timerCallback() override
        {
            // Two blocks of 512 are 1024 samples, about 21 ms of audio at 48 kHz for each tick.
            for (int i = 0; i < 2; ++i)
                env.process (512);
            // Called between audio blocks on the same thread that drives them, which lets a test
            // change the graph in the middle of a run without racing the device.
            if (onTick)
                onTick();
        }
        kvtest::EngineTestEnvironment& env;
        std::function<void()> onTick;
    };

    /** A rackspace with generator -> tone -> recorder, and a folder for the samples. */
    struct SamplerRig
    {
        // Adds the three nodes but no connections, because one test needs the unconnected state;
        // wire() does the rest. The generator and recorder pointers belong to the rack, and a
        // failed cast leaves them null.
        SamplerRig()
        {
            folder.createDirectory();
            generatorNode = (juce::uint32) rack.addPlugin (kvtest::internalDescription ("Auto Sampler Generator"));
            recorderNode = (juce::uint32) rack.addPlugin (kvtest::internalDescription ("Auto Sampler Recorder"));
            toneNode = rack.addProcessorNode (std::make_unique<ToneBlock>())->nodeID.uid;
            generator = dynamic_cast<Generator*> (rack.getProcessorForNode (generatorNode));
            recorder = dynamic_cast<AutoSampleRecorderProcessor*> (rack.getProcessorForNode (recorderNode));
        }

        ~SamplerRig()
        {
            // The rack is deactivated before the folder goes, so the folder is not deleted beneath
            // a rack that is still running.
            rack.deactivate (true, false);
            folder.deleteRecursively();
        }

        // MIDI runs from the generator to the tone, and both tone outputs go to the matching
        // recorder inputs. The rack is activated last, once the connections are in place. The
        // device still has to be driven by an AudioClock before any sound is made.
        void wire()
        {
            const int midi = juce::AudioProcessorGraph::midiChannelIndex;
            EXPECT_TRUE (rack.addConnection (generatorNode, midi, toneNode, midi));
            EXPECT_TRUE (rack.addConnection (toneNode, 0, recorderNode, 0));
            EXPECT_TRUE (rack.addConnection (toneNode, 1, recorderNode, 1));
            rack.activate (true);
        }

        Generator::Run run (int lowNote, int highNote, int interval, int lowVelocity, int highVelocity, int count) const
        {
            auto r = runOf (lowNote, highNote, interval, lowVelocity, highVelocity, count);
            r.folder = folder.getFullPathName();
            return r;
        }

        // The declaration order matters: the rack is built from this environment's context, so the
        // environment must come first and, as members are destroyed in reverse, outlive the rack.
        kvtest::EngineTestEnvironment env { 48000.0, 512 };
        RackSpace rack { env.context(), "Sampling" };
        // A name of its own: tests in other processes make their folders at the same time,
        // and a name only checked to be free could be taken by two of them.
        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("kv-autosamples-" + juce::Uuid().toString()) };
        juce::uint32 generatorNode = 0, recorderNode = 0, toneNode = 0;
        Generator* generator = nullptr;
        AutoSampleRecorderProcessor* recorder = nullptr;
    };

    // The zeros double as the result for a file that is missing or is no WAV, so a check on
    // channels or peak fails instead of crashing.
    struct WavInfo
    {
        int channels = 0;
        juce::int64 length = 0;
        double rate = 0.0;
        float peak = 0.0f;
    };

    // Loads the whole file into memory and takes the highest magnitude over all channels. That
    // suits the short samples made here; the length is cast to int for the buffer.
    WavInfo readWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        WavInfo info;
        auto stream = file.createInputStream();

        if (stream == nullptr)
            return info;

        // The reader takes over the stream, hence the release. The true argument makes JUCE delete
        // the stream as well when it cannot open the format.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));

        if (reader == nullptr)
            return info;

        info.channels = (int) reader->numChannels;
        info.length = reader->lengthInSamples;
        info.rate = reader->sampleRate;
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
        info.peak = buffer.getMagnitude (0, buffer.getNumSamples());
        return info;
    }
}

//==============================================================================
TEST (AutoSampleGenerator, ZonesGoUpFromTheLowestKeyAndLayersEndAtTheHighestVelocity)
{
    // Writes each planned note as root:zone:layer, so one string pins both the values and the
    // playing order. The velocity is the top of its layer. For 1..127 with a count of 4 the step
    // is 126 / 4 = 31 in whole numbers, giving 32, 63, 94 and 125; the two velocities left over
    // form the fifth layer, 126-127.
    auto notesOf = [] (const Generator::Run& r)
    {
        juce::StringArray out;
        for (const auto& n : Generator::planNotes (r))
            out.add (getMidiNoteName (n.root, true) + ":" + juce::String (n.zoneLow) + "-" + juce::String (n.zoneHigh)
                     + ":" + juce::String (n.layerLow) + "-" + juce::String (n.velocity));
        return out.joinIntoString (" ");
    };

    // The worked example: interval 3 over 60..72, Down then Up.
    EXPECT_EQ (notesOf (runOf (60, 72, 3, 100, 100, 1)),
               "D3:60-62:100-100 F3:63-65:100-100 G#3:66-68:100-100 B3:69-71:100-100 C4:72-72:100-100");
    // The zones are the same as for Down and only the root moves, from the top key of each zone to
    // the bottom one. The last zone is cut off at the highest note, 72, so its root is C4 either
    // way.
    EXPECT_EQ (notesOf (runOf (60, 72, 3, 100, 100, 1, 1)),
               "C3:60-62:100-100 D#3:63-65:100-100 F#3:66-68:100-100 A3:69-71:100-100 C4:72-72:100-100");

    // Velocities 1..127 with a count of 4: five layers, the last at 127.
    EXPECT_EQ (notesOf (runOf (60, 60, 1, 1, 127, 4)), "C3:60-60:1-32 C3:60-60:33-63 C3:60-60:64-94 C3:60-60:95-125 C3:60-60:126-127");

    // A range of 10 with a count of 6: step 1, ten layers.
    EXPECT_EQ (Generator::planNotes (runOf (60, 60, 1, 100, 110, 6)).size(), 10);

    // An interval wider than the range: one zone, Down plays the top, Up the bottom.
    EXPECT_EQ (notesOf (runOf (60, 64, 12, 80, 80, 3)), "E3:60-64:80-80");
    EXPECT_EQ (notesOf (runOf (60, 64, 12, 80, 80, 3, 1)), "C3:60-64:80-80");
}

TEST (AutoSampleGenerator, SettingsThatCouldNotEndOrNameFilesAreRefusedWithAMessage)
{
    // Each case spoils one aspect of a valid run and names a piece of the message it must cause.
    // Matching a piece leaves the rest of the wording free to change.
    struct Case { const char* what; std::function<void (Generator::Run&)> change; const char* says; };
    const Case cases[] = {
        { "count 0",            [] (auto& r) { r.velocityCount = 0; },                            "velocity count 0" },
        { "interval 0",         [] (auto& r) { r.noteInterval = 0; },                             "note interval 0" },
        { "interval -3",        [] (auto& r) { r.noteInterval = -3; },                            "note interval -3" },
        { "range below count",  [] (auto& r) { r.lowestVelocity = 100; r.highestVelocity = 110; r.velocityCount = 20; },
                                                                                                  "narrower than the velocity count 20" },
        { "notes reversed",     [] (auto& r) { r.lowestNote = 72; r.highestNote = 60; },         "note range 72..60" },
        { "note 128",           [] (auto& r) { r.highestNote = 128; },                            "note range" },
        { "velocity 0",         [] (auto& r) { r.lowestVelocity = 0; },                           "velocity range 0..127" },
        { "_ in group",         [] (auto& r) { r.sampleName = "My_Piano"; },                      "Sample Group name \"My_Piano\"" },
        { "empty group",        [] (auto& r) { r.sampleName = ""; },                              "Sample Group name" },
        { "_ in prefix",        [] (auto& r) { r.samplePrefix = "a_b"; },                         "sample prefix \"a_b\"" },
        { "note length 0",      [] (auto& r) { r.noteLength = 0; },                               "note length of 0 ms" },
        { "release tail -1",    [] (auto& r) { r.releaseTail = -1; },                             "release tail of -1 ms" },
    };

    EXPECT_EQ (Generator::findProblem (runOf (0, 127, 1, 1, 127, 1)), "");
    // With lowest and highest velocity equal, the count does not matter, so 20 passes here
    // although the range is narrower than that. The case "range below count" has a range of 10
    // against 20, where a whole-number step would be 0 and the layers would never advance.
    EXPECT_EQ (Generator::findProblem (runOf (60, 60, 1, 100, 100, 20)), "") << "one layer at a single velocity";

    for (const auto& c : cases)
    {
        // Starts again from a full-range run that passes, so a problem found can come only from
        // the change of this case.
        auto r = runOf (0, 127, 1, 1, 127, 1);
        c.change (r);
        const auto problem = Generator::findProblem (r);
        EXPECT_TRUE (problem.contains (c.says)) << c.what << ": " << problem;
        // Planning refuses the same runs as findProblem, so a caller that skips the check gets an
        // empty plan and not an endless loop on an interval of 0.
        EXPECT_TRUE (Generator::planNotes (r).isEmpty()) << c.what;
    }

    // Refused by the run itself, with a box and nothing recorded.
    Generator block;
    // Catches the dialog boxes of this scope and keeps them as requests to look at. It must exist
    // before the run starts, or the box of the refused run would not be recorded.
    DialogService::ScopedHandler boxes;
    const auto files = block.runSampling (runOf (60, 60, 1, 100, 110, 20), nullptr);
    EXPECT_TRUE (files.isEmpty());
    ASSERT_EQ (boxes.getRequests().size(), 1u);
    EXPECT_EQ (boxes.getRequests()[0].title, "Cannot start sampling");
}

TEST (AutoSampleGenerator, TheStateKeepsEverySettingAndIsClampedWhenRead)
{
    Generator block;
    EXPECT_EQ (block.getName(), "Auto Sampler Generator");
    // The highest value comes before the lowest here, for notes and for velocities, which is the
    // opposite of runOf. All values differ from the defaults checked further down, so a setting
    // lost on the way shows up.
    block.setSamplingParameters (84, 48, 2, 120, 10, 5, 1500, 300, 1, "/tmp/samples", "Keys", "Grand");
    block.setTempoSettings (8, 96.5, true);

    juce::MemoryBlock state;
    block.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PLUGINSTATE");
    // The name is stored encoded, not as plain text, while the copy below has to read it back as
    // "Keys". Comparing the stored text as well guards the format of saved states, which a round
    // trip alone would not.
    EXPECT_EQ (xml->getStringAttribute ("SampleName"), "S2V5cw==");
    EXPECT_EQ (xml->getStringAttribute ("UseBPM"), "1");

    Generator copy;
    copy.setStateInformation (state.getData(), (int) state.getSize());
    // A reference to the live settings of the copy, not a snapshot. The checks after each later
    // setStateInformation rely on that to see the new values.
    const auto& s = copy.getSettings();
    EXPECT_EQ (std::vector<int> ({ s.highestNote, s.lowestNote, s.noteInterval, s.highestVelocity, s.lowestVelocity, s.velocityCount,
                                   s.noteLength, s.releaseTail, s.sampleDirection, s.beats }),
               std::vector<int> ({ 84, 48, 2, 120, 10, 5, 1500, 300, 1, 8 }));
    EXPECT_EQ (s.outputFolder, "/tmp/samples");
    EXPECT_EQ (s.sampleName, "Keys");
    EXPECT_EQ (s.samplePrefix, "Grand");
    EXPECT_EQ (s.bpm, 96.5);
    EXPECT_TRUE (s.useBpm);

    // Without attributes: the reader's defaults.
    auto empty = stateWith ({});
    // The copy still holds the values loaded above, such as a highest note of 84. Getting 72 shows
    // that a missing attribute falls back to its default and does not keep the old value.
    copy.setStateInformation (empty.getData(), (int) empty.getSize());
    EXPECT_EQ (std::vector<int> ({ s.highestNote, s.lowestNote, s.noteInterval, s.highestVelocity, s.lowestVelocity, s.velocityCount,
                                   s.noteLength, s.releaseTail, s.sampleDirection, s.beats }),
               std::vector<int> ({ 72, 60, 3, 127, 127, 10, 5000, 500, 0, 4 }));
    EXPECT_EQ (s.sampleName, "Sample");
    EXPECT_EQ (s.bpm, 120.0);
    EXPECT_FALSE (s.useBpm);

    // Values no run could use are brought into range.
    auto wild = stateWith ("HighestNote=\"300\" LowestNote=\"-4\" NoteInterval=\"0\" HighestVelocity=\"0\" LowestVelocity=\"90\" "
                           "VelocityCount=\"0\" NoteLength=\"-1\" ReleaseTail=\"999999\" SampleDirection=\"7\" SampleName=\"!!\" "
                           "BPM=\"nan\" Beats=\"0\"");
    copy.setStateInformation (wild.getData(), (int) wild.getSize());
    // Limits depend on each other: the highest velocity 0 is raised to 1, and the lowest, 90, then
    // comes down to 1 so that the range is not reversed. Numbers go to the nearest limit, as 300
    // does to 127, whereas a tempo that is not a number and a name that cannot be decoded take
    // their defaults.
    EXPECT_EQ (std::vector<int> ({ s.highestNote, s.lowestNote, s.noteInterval, s.highestVelocity, s.lowestVelocity, s.velocityCount,
                                   s.noteLength, s.releaseTail, s.sampleDirection, s.beats }),
               std::vector<int> ({ 127, 0, 1, 1, 1, 1, Generator::minNoteLength, Generator::maxReleaseTail, 1, 1 }));
    EXPECT_EQ (s.sampleName, "Sample");
    EXPECT_EQ (s.bpm, 120.0);

    // Another element, or junk, changes nothing.
    auto other = juce::parseXML ("<OTHER HighestNote=\"1\"/>");
    juce::MemoryBlock otherState;
    juce::AudioProcessor::copyXmlToBinary (*other, otherState);
    copy.setStateInformation (otherState.getData(), (int) otherState.getSize());
    // Begins with the marker of JUCE's binary XML, so the data has to be turned down for its
    // content and not merely for a wrong start.
    const char junk[] = "VC2!\xff\xff not xml";
    copy.setStateInformation (junk, (int) sizeof (junk));
    // 127 is what the out-of-range state left behind. Applying the foreign element would have
    // given 1, and a reset to the defaults 72.
    EXPECT_EQ (s.highestNote, 127);
}

TEST (AutoSampleGenerator, PostedMessagesLeaveOnTheNextBlockAndTheRecorderPassesAudio)
{
    Generator block;
    block.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> none (0, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 9), 3);

    block.postMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    // Only one message waits at a time. Two posts before a block therefore send just the later
    // one, here note 62 at velocity 90.
    block.postMidiMessage (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 90));   // replaces the first
    block.processBlock (none, midi);
    // The count of 1 also shows that incoming MIDI is dropped: the buffer went in with note 40 at
    // sample 3 and comes out with the posted note alone.
    ASSERT_EQ (midi.getNumEvents(), 1);
    const auto sent = (*midi.begin()).getMessage();
    EXPECT_TRUE (sent.isNoteOn());
    EXPECT_EQ (sent.getNoteNumber(), 62);
    EXPECT_EQ (sent.getVelocity(), 90);
    EXPECT_EQ ((*midi.begin()).samplePosition, 0);

    // The buffer still holds the note sent by the previous block, so an empty buffer proves both
    // that nothing is sent twice and that the input is cleared.
    block.processBlock (none, midi);
    EXPECT_TRUE (midi.isEmpty()) << "a message leaves once";

    AutoSampleRecorderProcessor recorder;
    recorder.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> audio (2, 64);
    audio.setSample (0, 5, 0.5f);
    audio.setSample (1, 7, -0.25f);
    // The recorder sits in the signal path, so it must leave the audio untouched even when no
    // recording has been started. Two single samples with different places, signs and channels
    // would reveal swapped channels or a changed gain.
    recorder.processBlock (audio, midi);
    EXPECT_EQ (audio.getSample (0, 5), 0.5f);
    EXPECT_EQ (audio.getSample (1, 7), -0.25f);
    EXPECT_EQ (recorder.getRecorder().getState(), AudioRecorder::stateNew);
    juce::MemoryBlock state;
    recorder.getStateInformation (state);
    EXPECT_EQ (state.getSize(), 0u);
}

//==============================================================================
TEST (AutoSampleGenerator, ARunOfTwoZonesAndTwoLayersWritesFourSamplesThatParseBack)
{
    SamplerRig rig;
    ASSERT_NE (rig.generator, nullptr);
    ASSERT_NE (rig.recorder, nullptr);
    rig.wire();

    // Declared after the rig so that it is destroyed first and its timer stops before the
    // environment it drives goes away.
    AudioClock clock (rig.env);
    DialogService::ScopedHandler boxes;
    juce::StringArray progress;
    // Interval 2 over 60..63 gives the zones 60-61 and 62-63, with roots 61 and 63. Two layers
    // over 1..127 have a step of 63, so they end at 64 and 127. That makes four files, in the
    // order zone by zone and soft before loud.
    const auto files = rig.generator->runSampling (rig.run (60, 63, 2, 1, 127, 2), [&] (const juce::String& t) { progress.add (t); });

    // A box means that something in the run went wrong, and its text says more than a wrong count
    // would.
    for (const auto& box : boxes.getRequests())
        ADD_FAILURE() << "a box: " << box.title << ": " << box.message;
    EXPECT_EQ (files, juce::StringArray ({ "C#3_1_64_C3_C#3_Sample.wav", "C#3_65_127_C3_C#3_Sample.wav",
                                           "D#3_1_64_D3_D#3_Sample.wav", "D#3_65_127_D3_D#3_Sample.wav" }));
    // The wait message comes after the last layer of a zone, not after each note.
    EXPECT_EQ (progress.joinIntoString ("|"), "Sampling C#3:64|Sampling C#3:127|Sampling... Please Wait...|"
                                              "Sampling D#3:64|Sampling D#3:127|Sampling... Please Wait...|Finished");

    float lastPeak = 0.0f;

    for (int i = 0; i < files.size(); ++i)
    {
        SCOPED_TRACE (files[i]);
        const auto fields = AutoSampleFileName::parse (files[i]);
        ASSERT_TRUE (fields.has_value());
        // Each zone has two files, so indices 0 and 1 share root 61 and indices 2 and 3 root 63.
        // Even indices are the soft layer.
        EXPECT_EQ (parseMidiNoteName (fields->root), i < 2 ? 61 : 63);
        EXPECT_EQ (fields->velocity, i % 2 == 0 ? "64" : "127");

        const auto info = readWav (rig.folder.getChildFile (files[i]));
        EXPECT_EQ (info.channels, 2);
        EXPECT_EQ (info.rate, 48000.0);
        // Note length and release tail (270 ms) in whole blocks, give or take the pumping.
        EXPECT_GE (info.length, 48000 * 270 / 1000 - 1024);
        // The soft layer should peak near 64 / 127 = 0.50, so 0.3 leaves room while still ruling
        // out silence.
        EXPECT_GT (info.peak, 0.3f) << "the tone was recorded";

        if (i % 2 == 1)
        {
            // Compares with the soft layer of the same zone, which was read just before. This
            // shows that the velocity reached the instrument and that the files are not swapped.
            EXPECT_GT (info.peak, lastPeak) << "the louder layer is louder";
        }

        lastPeak = info.peak;
    }

    EXPECT_EQ (rig.recorder->getRecorder().getState(), AudioRecorder::stateStopped);

    // The preset of the run, read back from the same names.
    DecentSamplerPreset::Settings settings;
    settings.generate = true;
    // The 60 is the lowest note of the run. With repositioning not switched on, the notes in the
    // preset stay as they are in the file names.
    ASSERT_TRUE (DecentSamplerPreset::write (settings, rig.folder.getFullPathName(), "Tone", files, 60).wasOk());
    auto root = DecentSamplerPreset::parse (rig.folder.getChildFile ("Tone.dspreset").loadFileAsString());
    ASSERT_NE (root, nullptr);
    auto* group = root->getChildByName ("groups")->getChildByName ("group");
    ASSERT_EQ (group->getNumChildElements(), 4);
    EXPECT_EQ (group->getChildElement (3)->getStringAttribute ("loNote"), "D3");
    EXPECT_EQ (group->getChildElement (3)->getStringAttribute ("hiNote"), "D#3");
    EXPECT_EQ (group->getChildElement (3)->getStringAttribute ("loVel"), "65");
}

TEST (AutoSampleGenerator, WithoutOneConnectedRecorderTheRunRecordsNothing)
{
    // The rig is deliberately not wired, so the first case finds one recorder without connections.
    SamplerRig rig;
    auto run = rig.run (60, 60, 1, 100, 100, 1);

    // The cases build on one another in the same rack: one recorder, then two, then none. Changing
    // their order would change which box appears.
    struct Case { const char* title; std::function<void()> arrange; };
    const Case cases[] = {
        { "No audio connections",  [] {} },
        { "More than one recorder", [&] { rig.rack.addPlugin (kvtest::internalDescription ("Auto Sampler Recorder")); } },
        { "No recorder found",     [&] { juce::Array<juce::uint32> recorders;
                                         // The ids are gathered first and the nodes removed
                                         // afterwards, because removing a node while walking the
                                         // graph's node list would change the list under the loop.
                                         for (auto* n : rig.rack.getGraph()->getNodes())
                                             if (dynamic_cast<AutoSampleRecorderProcessor*> (n->getProcessor()) != nullptr)
                                                 recorders.add (n->nodeID.uid);
                                         for (auto id : recorders)
                                             rig.rack.removePlugin (id, false); } },
    };

    for (const auto& c : cases)
    {
        c.arrange();
        DialogService::ScopedHandler boxes;
        juce::StringArray progress;
        EXPECT_TRUE (rig.generator->runSampling (run, [&] (const juce::String& t) { progress.add (t); }).isEmpty());
        ASSERT_EQ (boxes.getRequests().size(), 1u) << c.title;
        EXPECT_EQ (boxes.getRequests()[0].title, c.title);
        // The callback gets "Finished" even when the run is turned down, so a caller can rely on
        // it to reset its display.
        EXPECT_EQ (progress, juce::StringArray ("Finished"));
    }

    EXPECT_EQ (rig.folder.getNumberOfChildFiles (juce::File::findFiles), 0);

    // One MIDI connection into a recorder is enough to pass the check.
    const auto recorder = (juce::uint32) rig.rack.addPlugin (kvtest::internalDescription ("Auto Sampler Recorder"));
    // No audio input of the recorder is connected here, so the run is judged by the number of
    // files and not by their sound.
    ASSERT_TRUE (rig.rack.addConnection (rig.generatorNode, juce::AudioProcessorGraph::midiChannelIndex,
                                         recorder, juce::AudioProcessorGraph::midiChannelIndex));
    rig.rack.activate (true);
    AudioClock clock (rig.env);
    DialogService::ScopedHandler boxes;
    EXPECT_EQ (rig.generator->runSampling (run, nullptr).size(), 1);
    EXPECT_TRUE (boxes.getRequests().empty());
}

TEST (AutoSampleGenerator, AFileThatCannotBeOpenedIsReportedAndNotListed)
{
    SamplerRig rig;
    rig.wire();
    AudioClock clock (rig.env);
    auto run = rig.run (60, 61, 1, 100, 100, 1);
    // This folder is never created, so the recorder cannot open a file in it. The run has two
    // notes, which makes it visible whether the second is still tried.
    run.folder = rig.folder.getChildFile ("missing").getFullPathName();

    DialogService::ScopedHandler boxes;
    juce::StringArray progress;
    const auto files = rig.generator->runSampling (run, [&] (const juce::String& t) { progress.add (t); });

    EXPECT_TRUE (files.isEmpty());
    ASSERT_EQ (boxes.getRequests().size(), 1u);
    EXPECT_EQ (boxes.getRequests()[0].title, "Sample not recorded");
    EXPECT_TRUE (boxes.getRequests()[0].message.contains (run.folder + "/C3_100_100_C3_C3_Sample.wav"));
    EXPECT_EQ (progress.joinIntoString ("|"), "Sampling C3:100|Sampling canceled.|Finished") << "the run stops after the failure";
}

TEST (AutoSampleGenerator, AnExistingSampleIsOverwrittenOnlyWhenThePerformerSaysSo)
{
    SamplerRig rig;
    rig.wire();
    AudioClock clock (rig.env);
    // Two notes but only one existing file, so the question must come up for the first note alone.
    const auto run = rig.run (60, 61, 1, 100, 100, 1);
    const auto existing = rig.folder.getChildFile ("C3_100_100_C3_C3_Sample.wav");
    // Plain text and no WAV, so the file can later be told apart from a real recording by its
    // content and by its channel count.
    ASSERT_TRUE (existing.replaceWithText ("old"));

    {
        // Cancel: nothing recorded, the "KV Warning" shown, the run ends.
        DialogService::ScopedHandler boxes (1);
        // The handler answers each box with button 1, which is Cancel for the question. Its scope
        // ends before the OK handler is made, so the two answers do not mix.
        EXPECT_TRUE (rig.generator->runSampling (run, nullptr).isEmpty());
        ASSERT_EQ (boxes.getRequests().size(), 2u);
        EXPECT_EQ (boxes.getRequests()[0].title, "Sample exists.\nAre you sure you want to overwrite it?\n\nC3_100_100_C3_C3_Sample.wav");
        EXPECT_EQ (boxes.getRequests()[1].title, "KV Warning");
        EXPECT_EQ (existing.loadFileAsString(), "old");
    }

    // OK: the file is replaced by the new sample.
    DialogService::ScopedHandler boxes (0);
    EXPECT_EQ (rig.generator->runSampling (run, nullptr).size(), 2);
    ASSERT_EQ (boxes.getRequests().size(), 1u);
    EXPECT_EQ (readWav (existing).channels, 2);
    // JUCE adds such a number when asked for a free file name. Its absence shows that the sample
    // went into the existing file and not beside it.
    EXPECT_FALSE (rig.folder.getChildFile ("C3_100_100_C3_C3_Sample (2).wav").exists());
}

TEST (AutoSampleGenerator, RemovingABlockDuringARunStopsTheRunSafely)
{
    for (bool removeGenerator : { false, true })
    {
        SCOPED_TRACE (removeGenerator ? "generator removed" : "recorder removed");
        SamplerRig rig;
        rig.wire();
        AudioClock clock (rig.env);
        juce::StringArray progress;
        auto* generator = rig.generator;
        // Only the id is kept, as it can still be looked up in the graph after the node has been
        // removed.
        const auto node = removeGenerator ? rig.generatorNode : rig.recorderNode;

        // Removed while the second note sounds.
        auto* recorder = rig.recorder;
        clock.onTick = [&]
        {
            // Each note has one layer here, so the entries are the first note, the wait message
            // and then the second note. Three entries with the recorder recording therefore mean
            // that the second note is sounding. The lookup in the graph keeps the node from being
            // removed again on later ticks.
            if (progress.size() >= 3 && recorder->getRecorder().getState() == AudioRecorder::stateRecording
                 && rig.rack.getGraph()->getNodeForId (juce::AudioProcessorGraph::NodeID (node)) != nullptr)
                rig.rack.removePlugin (node, false);
        };

        DialogService::ScopedHandler boxes;
        const auto files = generator->runSampling (rig.run (60, 63, 1, 100, 100, 1), [&] (const juce::String& t) { progress.add (t); });
        // The callback refers to locals that are destroyed before the clock, progress among them,
        // so it is detached once the run is over.
        clock.onTick = nullptr;

        // The first sample was complete before the removal and stays in the list. The run has four
        // notes, so a single name also shows that the last two were not tried.
        EXPECT_EQ (files, juce::StringArray ("C3_100_100_C3_C3_Sample.wav"));
        EXPECT_FALSE (rig.folder.getChildFile ("C#3_100_100_C#3_C#3_Sample.wav").exists()) << "the interrupted sample is dropped";
        ASSERT_EQ (boxes.getRequests().size(), 1u);
        EXPECT_EQ (boxes.getRequests()[0].title, "Sampling stopped");
        EXPECT_EQ (progress.getReference (progress.size() - 1), "Finished");
    }
}
