// The auto sampler in the application on a private JACK server: a gig with the
// generator, the Kars synthesizer (Debian's dpf-plugins-vst) and the recorder. The
// generator's editor is opened by the rackspace's script on an OSC message, and Start
// is clicked as a performer would: a run of 2 zones x 2 velocity layers writes four
// WAV files whose names read back as their notes and velocities, with the synth's
// sound in them, and the sampler preset listing them, compared line by line.

#include "../engine/GigFileBuilder.h"
#include "base/MusicalText.h"
#include "internalplugins/autosampler/AutoSampleFileName.h"
#include "internalplugins/autosampler/AutoSampleGeneratorProcessor.h"

#include "KorvaneShowOnJack.h"
#include "Screenshot.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

namespace
{
const char* const openingScript =
    "var gen : PluginBlock\n"
    "On OSCMessageReceived(r : OSCMessage) Matching \"/open\"\n"
    "  OpenPlugin(gen)\n"
    "End\n";

juce::String settings()
{
    return "<VALUE name=\"autoOpenPluginUI\" val=\"0\"/>"
           "<VALUE name=\"decentSamplerGenerateOutput\" val=\"1\"/>"
           "<VALUE name=\"decentSamplerPresetFilename\" val=\"Kars\"/>";
}

struct AutoSamplerOnJack : public kvtest::KorvaneShowOnJack
{
    AutoSamplerOnJack() : KorvaneShowOnJack ("Sampler Show", settings()) { samples.createDirectory(); }

    /** Generator (handle "gen") -> Kars (mono) -> both recorder inputs and both outputs; the
        generator set to 60..63 in zones of 2 keys, velocities 1..127 in 2 layers, the
        shortest note (250 ms) and tail (20 ms), group "Kars". */
    void writeShow()
    {
        kvtest::GigFileBuilder builder;
        auto* rack = builder.addRackspace ("Sampling");
        const auto gen = (juce::uint32) rack->addPlugin (kvtest::internalDescription ("Auto Sampler Generator"));
        const int kars = rack->addPlugin (kvtest::vstDescription ("/usr/lib/vst/Kars-vst.so"));
        const auto recorder = (juce::uint32) rack->addPlugin (kvtest::internalDescription ("Auto Sampler Recorder"));
        ASSERT_GT (gen, 0u);
        ASSERT_GT (kars, 0) << "cannot load Kars";
        ASSERT_GT (recorder, 0u);
        ASSERT_TRUE (rack->blockNames().setNodeHandleName (gen, "gen"));
        rack->blockNames().setNodeKVScriptEnabled (gen, true);

        const int midi = juce::AudioProcessorGraph::midiChannelIndex;
        ASSERT_TRUE (rack->addConnection (gen, midi, (juce::uint32) kars, midi));
        // Kars has one output: it feeds both sides.
        for (int c = 0; c < 2; ++c)
        {
            ASSERT_TRUE (rack->addConnection ((juce::uint32) kars, 0, recorder, c));
            ASSERT_TRUE (rack->addConnection ((juce::uint32) kars, 0, rack->getState().getAudioOutputNodeId(), c));
        }

        auto* generator = dynamic_cast<AutoSampleGeneratorProcessor*> (rack->getProcessorForNode (gen));
        ASSERT_NE (generator, nullptr);
        generator->setSamplingParameters (63, 60, 2, 127, 1, 2, AutoSampleGeneratorProcessor::minNoteLength,
                                          AutoSampleGeneratorProcessor::minReleaseTail, 0, samples.getFullPathName(), "Kars", "");

        rack->getScriptOwner().setSource (openingScript);
        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    juce::File samples = folder.get().getChildFile ("Samples");
};

float peakOf (const juce::File& file, int& channels)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    channels = 0;

    if (reader == nullptr)
        return -1.0f;

    channels = (int) reader->numChannels;
    juce::AudioBuffer<float> sound ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&sound, 0, sound.getNumSamples(), 0, true, true);
    return sound.getMagnitude (0, sound.getNumSamples());
}
}

TEST_F (AutoSamplerOnJack, StartRecordsEachZoneAndLayerOfAVst2SynthAndWritesThePreset)
{
    writeShow();
    ASSERT_FALSE (HasFailure());
    auto app = start ({ "-nosave" });
    ASSERT_NE (app, nullptr);
    const auto pid = juce::String (app->getPid());

    // The generator's editor, opened by the rackspace's script.
    const juce::String editorTitle ("Sampling : Auto Sampler Generator*");
    ASSERT_TRUE (kvtest::waitUntil ([&]
    {
        ProcessLauncher::run ({ "oscsend", "127.0.0.1", juce::String (port), "/open" }, 10000);
        return kvtest::windowTool ({ "wait", editorTitle, "2000", pid }).exitCode == 0;
    })) << kvtest::logOfProcess (logFile(), *app);
    juce::Thread::sleep (500);   // the editor sizes itself after its first timer
    kvtest::rootScreenshot ("autosampler-process-editor");

    // Start lies at the bottom right of the editor's upper part, under the window's strip.
    const auto window = kvtest::windowGeometry (editorTitle, *app);
    ASSERT_EQ (window.getWidth(), 530);
    EXPECT_EQ (kvtest::windowTool ({ "click", editorTitle, "474", juce::String (48 + 379), pid }).exitCode, 0);

    const auto preset = samples.getChildFile ("Kars.dspreset");
    ASSERT_TRUE (kvtest::waitUntil ([&] { return preset.existsAsFile(); }))
        << "no preset; files: " << samples.findChildFiles (juce::File::findFiles, false).size()
        << "\n" << kvtest::logOfProcess (logFile(), *app);

    const juce::StringArray expectedFiles { "C#3_1_64_C3_C#3_Kars.wav", "C#3_65_127_C3_C#3_Kars.wav",
                                            "D#3_1_64_D3_D#3_Kars.wav", "D#3_65_127_D3_D#3_Kars.wav" };
    EXPECT_EQ (samples.getNumberOfChildFiles (juce::File::findFiles, "*.wav"), 4);

    for (int i = 0; i < expectedFiles.size(); ++i)
    {
        SCOPED_TRACE (expectedFiles[i]);
        const auto fields = AutoSampleFileName::parse (expectedFiles[i]);
        ASSERT_TRUE (fields.has_value());
        EXPECT_EQ (parseMidiNoteName (fields->root), i < 2 ? 61 : 63);
        EXPECT_EQ (fields->layerLow, i % 2 == 0 ? "1" : "65");
        EXPECT_EQ (fields->velocity, i % 2 == 0 ? "64" : "127");

        int channels = 0;
        const float peak = peakOf (samples.getChildFile (expectedFiles[i]), channels);
        EXPECT_EQ (channels, 2);
        EXPECT_GT (peak, 0.01f) << "the synth's note is in the sample";
    }

    // The preset as the sampler's own examples are laid out, with CR LF line ends.
    juce::StringArray expected { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<DecentSampler minVersion=\"1.0.0\">",
                                 "   <groups >", "   <group >" };

    for (int i = 0; i < expectedFiles.size(); ++i)
    {
        const auto f = AutoSampleFileName::parse (expectedFiles[i]);
        expected.add (juce::String (i == 0 ? "   " : "") + "<sample loNote= \"" + f->zoneLow + "\" hiNote= \"" + f->zoneHigh
                      + "\" loVel= \"" + f->layerLow + "\" hiVel= \"" + f->velocity + "\" rootNote= \"" + f->root
                      + "\" path= \"" + expectedFiles[i] + "\"  />");
    }

    expected.addArray ({ "</group>", "", "</groups>", "", "</DecentSampler>", "" });
    juce::StringArray lines;
    lines.addTokens (preset.loadFileAsString(), "\n", {});
    ASSERT_EQ (lines.size(), expected.size()) << preset.loadFileAsString();

    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (lines[i], i + 1 < expected.size() ? expected[i] + "\r" : expected[i]) << "line " << i + 1;

    kvtest::rootScreenshot ("autosampler-process-finished");
    quit (*app);
}
