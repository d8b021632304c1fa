// Debian's DPF plug-ins (dpf-plugins-vst) in the running application: they check the
// order of the host's calls and print an assertion line for each call that comes while
// they are not active (or while they are). A gig of two rackspaces holding four of them
// is opened, played, switched, saved and opened again on a private JACK server; the
// program's output must hold none of those lines, and the plug-ins must still play.

#include "../engine/GigFileBuilder.h"
#include "engine/RackSpaceState.h"

#include "KorvaneShowOnJack.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

namespace
{
struct DpfPluginsProcess : public kvtest::KorvaneShowOnJack
{
    DpfPluginsProcess() : KorvaneShowOnJack ("DPF Show") {}

    /** "Effects": input -> 3BandEQ -> MVerb -> PingPongPan -> output; "Synth": Kars
        played from the MIDI In block, to the output. */
    void writeShow()
    {
        kvtest::GigFileBuilder builder;

        auto* effects = builder.addRackspace ("Effects");
        juce::uint32 previous = effects->getState().getAudioInputNodeId();
        for (auto* file : { "/usr/lib/vst/3BandEQ-vst.so", "/usr/lib/vst/MVerb-vst.so", "/usr/lib/vst/PingPongPan-vst.so" })
        {
            const int id = effects->addPlugin (kvtest::vstDescription (file));
            ASSERT_GT (id, 0) << file;
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_TRUE (effects->addConnection (previous, ch, (juce::uint32) id, ch)) << file;
            previous = (juce::uint32) id;
        }
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_TRUE (effects->addConnection (previous, ch, effects->getState().getAudioOutputNodeId(), ch));

        auto* synth = builder.addRackspace ("Synth");
        const int kars = synth->addPlugin (kvtest::vstDescription ("/usr/lib/vst/Kars-vst.so"));
        ASSERT_GT (kars, 0);
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_TRUE (synth->addConnection ((juce::uint32) kars, 0, synth->getState().getAudioOutputNodeId(), ch));

        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    /** The peak the program's outputs give for the -6 dBFS sine kvjackprobe plays into
        its inputs; -1 when it could not measure. */
    static double outputPeak()
    {
        const auto result = kvtest::runTool ("kvjackprobe", { "Korvane", "400", "10000" }, 20000);
        if (result.exitCode != 0 || ! result.output.startsWith ("peak "))
            return -1.0;
        return result.output.fromFirstOccurrenceOf ("peak ", false, false).trim().getDoubleValue();
    }

    void send (const juce::StringArray& addressTypesAndValues)
    {
        juce::StringArray args { "oscsend", "127.0.0.1", juce::String (port) };
        args.addArray (addressTypesAndValues);
        const auto result = ProcessLauncher::run (args, 10000);
        EXPECT_TRUE (result.started && result.exitCode == 0) << args.joinIntoString (" ") << ": " << result.output;
    }

    /** The lines of the program's standard error that a DPF plug-in printed about the
        order of the host's calls. */
    static juce::StringArray orderComplaints (const kvtest::KorvaneProcess& app)
    {
        juce::StringArray found;
        for (auto& line : juce::StringArray::fromLines (app.getStderr()))
            if (line.contains ("fIsActive"))
                found.add (line);
        return found;
    }
};
} // namespace

TEST_F (DpfPluginsProcess, AGigOfThemLoadsPlaysSwitchesSavesAndReopensWithoutAnOrderComplaint)
{
    writeShow();
    ASSERT_FALSE (HasFailure());

    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE (run == 0 ? "opened" : "reopened");
        auto app = start();
        ASSERT_NE (app, nullptr);

        EXPECT_GT (outputPeak(), 0.05) << "the effects rackspace plays its input";
        // The switch is told to the OSC client ("/RackspaceName s \"Synth : ...\"").
        client.skipWhatCame();
        send ({ "/Korvane/SwitchToRack", "si", "Synth", "0" });
        EXPECT_NE (client.waitFor ([] (const juce::String& m) { return m.startsWith ("/RackspaceName s \"Synth"); }), "")
            << "no switch to the synth; the last messages:\n" << client.recent();
        send ({ "/Korvane/SwitchToRack", "si", "Effects", "0" });
        EXPECT_TRUE (kvtest::waitUntil ([&] { return outputPeak() > 0.05; })) << "back on the effects";
        ASSERT_TRUE (save (*app));
        quit (*app);

        EXPECT_EQ (orderComplaints (*app).joinIntoString ("\n"), "");
    }
}
