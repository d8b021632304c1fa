// The application as its own process on a private JACK server: a sine from a JACK
// client (jackd2's example client, 0.2 peak) goes into the program's first input,
// through a mono gain block and a 4-channel audio mixer to the outputs. The performer
// sets the gain over OSC ("/gain/SetParam") and by dragging a knob bound to it with the
// mouse, and the mixer's fader with a panel widget driven over OSC; the output is
// recorded with jack_rec and its level measured.

#include "../engine/GigFileBuilder.h"
#include "internalplugins/AudioMixerProcessor.h"
#include "internalplugins/GainControlAudioProcessor.h"
#include "internalplugins/MixerLaws.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

#include "KorvaneShowOnJack.h"
#include "PointerAndKeys.h"

#include <gtest/gtest.h>

namespace
{
struct UtilityBlocksOnJack : public kvtest::KorvaneShowOnJack
{
    UtilityBlocksOnJack() : KorvaneShowOnJack ("Utility Show", "<VALUE name=\"autoOpenPluginUI\" val=\"0\"/>") {}

    /** Input 1 -> Gain (mono, handle "gain") -> mixer strip 1 (both sides) -> outputs 1
        and 2; in the first panel a knob (handle "fader") bound to the mixer's first
        volume on the left half and a knob bound to the gain's fader on the right half. */
    void writeShow()
    {
        kvtest::GigFileBuilder builder;
        auto* rack = builder.addRackspace ("Levels");
        const auto gain = (juce::uint32) rack->addPlugin (kvtest::internalDescription ("Gain Control (mono)"));
        const auto mixer = (juce::uint32) rack->addPlugin (kvtest::internalDescription ("Audio Mixer (4ch)"));
        ASSERT_GT (gain, 0u);
        ASSERT_GT (mixer, 0u);
        ASSERT_TRUE (rack->blockNames().setNodeHandleName (gain, "gain"));
        rack->blockNames().setNodeOSCEnabled (gain, "gain", true);

        ASSERT_TRUE (rack->addConnection (rack->getState().getAudioInputNodeId(), 0, gain, 0));
        ASSERT_TRUE (rack->addConnection (gain, 0, mixer, 0));
        ASSERT_TRUE (rack->addConnection (gain, 0, mixer, 1));
        ASSERT_TRUE (rack->addConnection (mixer, 0, rack->getState().getAudioOutputNodeId(), 0));
        ASSERT_TRUE (rack->addConnection (mixer, 1, rack->getState().getAudioOutputNodeId(), 1));

        auto* knob = kvtest::panelsOf (*rack).getPanel (0)->addWidget (std::make_unique<VantorWidget> (rack));
        ASSERT_NE (knob, nullptr);
        knob->placement().setRelativeX (0.25);
        knob->placement().setRelativeY (0.5);
        knob->placement().setRelativeWidth (0.5);
        knob->placement().setRelativeHeight (0.95);
        knob->setMappedNode (mixer);
        knob->setMappedParameter (AudioMixerProcessor::volume);
        ASSERT_TRUE (knob->binding().setHandle ("fader"));
        ASSERT_TRUE (knob->binding().setOSCEnabled (true));

        auto* gainKnob = kvtest::panelsOf (*rack).getPanel (0)->addWidget (VantorWidget::createWidget (rack, VantorWidget::knob, 0, false));
        ASSERT_NE (gainKnob, nullptr);
        gainKnob->placement().setRelativeX (0.75);
        gainKnob->placement().setRelativeY (0.5);
        gainKnob->placement().setRelativeWidth (0.5);
        gainKnob->placement().setRelativeHeight (0.95);
        gainKnob->setMappedNode (gain);
        gainKnob->setMappedParameter (0);
        gainKnob->setValue (MixerLaws::unityVolume());

        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    void send (const juce::String& address, const juce::StringArray& typesAndValues)
    {
        juce::StringArray args { "oscsend", "127.0.0.1", juce::String (port), address };
        args.addArray (typesAndValues);
        const auto result = ProcessLauncher::run (args, 10000);
        EXPECT_TRUE (result.started && result.exitCode == 0) << args.joinIntoString (" ") << ": " << result.output;
    }

    /** The program's JACK port of that direction and number (from 1), from jack_lsp. */
    juce::String programPort (bool input, int number)
    {
        const auto ports = juce::StringArray::fromLines (ProcessLauncher::run ({ "jack_lsp" }, 10000).output);
        juce::StringArray ofProgram;

        // JUCE names a client's audio ports in_1, in_2 ... and out_1, out_2 ...
        const auto wanted = (input ? ":in_" : ":out_") + juce::String (number);

        for (auto& p : ports)
            if (! p.startsWith ("system:") && ! p.startsWith ("jack_") && p.trim().endsWith (wanted))
                ofProgram.add (p.trim());

        return ofProgram[0];
    }

    /** The peak of a second of the program's first output, recorded with jack_rec. */
    float recordedPeak()
    {
        const auto file = folder.get().getChildFile ("take" + juce::String (++takes) + ".wav");
        const auto result = ProcessLauncher::run ({ "jack_rec", "-f", file.getFullPathName(), "-d", "1", "-b", "32",
                                                    programPort (false, 1) }, 20000);
        EXPECT_TRUE (result.started) << result.output;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

        if (reader == nullptr)
        {
            ADD_FAILURE() << "no recording: " << result.output;
            return -1.0f;
        }

        juce::AudioBuffer<float> sound (1, (int) reader->lengthInSamples);
        reader->read (&sound, 0, sound.getNumSamples(), 0, true, false);

        // The first block may hold the level before the change settled.
        const int skip = juce::jmin (4800, sound.getNumSamples() / 2);
        return sound.getMagnitude (0, skip, sound.getNumSamples() - skip);
    }

    int takes = 0;
};
}

TEST_F (UtilityBlocksOnJack, GainAndMixerSetOverOscAndByMouseAreHeardAtTheirLevels)
{
    writeShow();
    ASSERT_FALSE (HasFailure());

    juce::ChildProcess sine;
    ASSERT_TRUE (sine.start ("jack_simple_client", 0));
    auto app = start ({ "-nosave" });
    ASSERT_NE (app, nullptr);

    const auto input = programPort (true, 1);
    ASSERT_TRUE (input.isNotEmpty()) << ProcessLauncher::run ({ "jack_lsp" }, 10000).output;
    const auto connected = ProcessLauncher::run ({ "jack_connect", "jack_simple_client:output1", input }, 10000);
    ASSERT_EQ (connected.exitCode, 0) << connected.output;

    // Unity gain and a fader at unity: the sine's own 0.2.
    EXPECT_NEAR (recordedPeak(), 0.2f, 0.01f);

    // The gain's fader at 0.5 over OSC (-6 dB: x 0.50046), the mixer's fader at 0.5 through
    // the knob (x 0.50046 again): 0.2 x 0.25046.
    send ("/gain/SetParam", { "if", "0", "0.5" });
    send ("/fader/SetValue", { "f", "0.5" });
    kvtest::waitUntil ([&] { return std::abs (parameter ("gain", 0) - 0.5f) < 1.0e-4f; });
    EXPECT_NEAR (recordedPeak(), 0.2f * 0.50046f * 0.50046f, 0.003f);
    EXPECT_NEAR (parameter ("gain", 0), 0.5f, 1.0e-4f);

    // A value outside 0 ... 1 is clamped (the top of the fader, +6 dB), a NaN ignored.
    send ("/gain/SetParam", { "if", "0", "7.5" });
    send ("/gain/SetParam", { "if", "0", "nan" });
    send ("/fader/SetValue", { "f", "0.7073654" });
    juce::Thread::sleep (300);
    EXPECT_NEAR (recordedPeak(), 0.2f * 1.9952624f, 0.01f);

    // The gain's knob dragged down with the mouse (the panel view fills the right pane
    // right of the split at 300 and its bar, under the top bar and the name strip; the
    // first 1U panel is a sixth of the view's width high): the gain follows the knob
    // and the output the gain's law, with the mixer's fader at unity.
    const auto window = kvtest::windowGeometry (title, *app);
    ASSERT_FALSE (window.isEmpty());
    const int viewWidth = window.getWidth() - 304 - 2;
    const int knobX = window.getRight() - 100;
    const int knobY = window.getY() + 56 + 29 + viewWidth / 12;
    kvtest::xdotool ({ "mousemove", juce::String (knobX), juce::String (knobY), "mousedown", "1" });
    for (int step = 1; step <= 10; ++step)
        kvtest::xdotool ({ "mousemove", juce::String (knobX), juce::String (knobY + step * 8) });
    kvtest::xdotool ({ "mouseup", "1" });

    float dragged = 1.0f;
    EXPECT_TRUE (kvtest::waitUntil ([&] { return (dragged = parameter ("gain", 0)) < 0.9f; }))
        << "dragging the knob down lowers the gain";
    juce::Thread::sleep (300);   // the drag's last steps
    dragged = parameter ("gain", 0);
    EXPECT_GT (dragged, 0.05f);
    EXPECT_NEAR (recordedPeak(), 0.2f * MixerLaws::volumeToGain (dragged), 0.01f) << "gain parameter " << dragged;

    // Muted over OSC: silence after the ramp.
    send ("/gain/SetParam", { "if", "1", "1" });
    kvtest::waitUntil ([&] { return parameter ("gain", 1) > 0.5f; });
    EXPECT_LT (recordedPeak(), 1.0e-4f);

    sine.kill();
    quit (*app);
}
