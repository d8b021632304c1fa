// The gain control block's three variants: laws, ramps, mute, parameters from outside,
// state and the editor (with screenshots).
#include "internalplugins/GainControlAudioProcessor.h"
#include "internalplugins/GainControlEditor.h"
#include "internalplugins/MixerLaws.h"
#include "widgets/VantorKnob.h"
#include "widgets/VantorMeter.h"
#include "widgets/VantorSlider.h"
#include "MessagePump.h"
#include "Screenshot.h"
#include "../ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kvtest;
using namespace uitest;

namespace
{
    // The tests below read samples up to index 100 and the middle and last sample of a ramp, so a
    // block must be longer than 100 samples.
    constexpr int blockSize = 256;

    /** One block of constant input (1.0 on every input channel) through the block. */
    juce::AudioBuffer<float> run (GainControlAudioProcessor& block, float input = 1.0f)
    {
        // The buffer has two channels in every variant. It is cleared because a new AudioBuffer's
        // contents are undefined, and the mono-input variants leave channel 1 without input.
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        // Variants 0 and 1 take one input channel, variant 2 takes two. An input channel missed
        // here would stay silent and make a balance check read 0.
        const int ins = block.getVariant() == 2 ? 2 : 1;

        for (int c = 0; c < ins; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), input, blockSize);

        juce::MidiBuffer midi;
        block.processBlock (buffer, midi);
        return buffer;
    }

    // Gain and balance approach their targets by a limited step per block, so a new value is not
    // heard at once. With a gain step of 0.1 and a balance step of 0.05, 40 blocks cover 4.0 and
    // 2.0, more than the whole range of either.
    void settle (GainControlAudioProcessor& block, int blocks = 40)
    {
        for (int i = 0; i < blocks; ++i)
            run (block);
    }

    // Records what the block reports to its listeners, in order. The vector has no lock, so the
    // changes must come on the test's own thread, and the listener must be removed before it goes
    // out of scope.
    struct ReportedChanges : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override   { changes.push_back ({ index, value }); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::vector<std::pair<int, float>> changes;
    };

    // Wraps the attributes in the tag that the block looks for and packs them in JUCE's binary
    // form. They must be well-formed XML: parseXML returns null otherwise, and the result is
    // dereferenced here.
    juce::MemoryBlock stateWith (const juce::String& attributes)
    {
        auto xml = juce::parseXML ("<PLUGINSTATE " + attributes + "/>");
        juce::MemoryBlock data;
        juce::AudioProcessor::copyXmlToBinary (*xml, data);
        return data;
    }
}

// The meaning of a parameter index depends on the variant: index 1 is the mute in the mono block
// but the balance in the other two.
TEST (GainControl, VariantsHaveTheirNamesChannelsAndParameters)
{
    struct Case { int variant; const char* name; const char* description; int ins, outs, parameters; const char* second; };
    const Case cases[] = {
        { 0, "Gain", "Gain Control (mono)", 1, 1, 3, "Muted" },
        { 1, "Gain and Balance (m->s)", "Gain and Balance Control (mono to stereo)", 1, 2, 5, "Balance" },
        { 2, "Gain and Balance", "Gain and Balance Control", 2, 2, 5, "Balance" },
    };

    for (auto& c : cases)
    {
        GainControlAudioProcessor block (c.variant);
        block.prepareToPlay (48000.0, blockSize);
        juce::PluginDescription d;
        block.fillInPluginDescription (d);
        EXPECT_EQ (block.getName(), c.name);
        // The short name and the description's name are different strings in all three variants,
        // so neither can stand in for the other.
        EXPECT_EQ (d.name, c.description);
        EXPECT_EQ (d.numInputChannels, c.ins);
        EXPECT_EQ (d.numOutputChannels, c.outs);
        EXPECT_EQ (block.getTotalNumInputChannels(), c.ins);
        EXPECT_EQ (block.getTotalNumOutputChannels(), c.outs);
        EXPECT_EQ (block.getParameters().size(), c.parameters);
        EXPECT_EQ (block.getParameters()[1]->getName (64), c.second);
        // The text describes the parameter's current value and not the argument: a fresh block
        // stands at unity and answers 0dB even though 0.0 is passed in.
        EXPECT_EQ (block.getParameters()[0]->getText (0.0f, 64), "0dB");
        EXPECT_FALSE (block.acceptsMidi());
    }
}

// In the centre each side gets the square root of one half, 0.7071, so the summed power is 0.5 +
// 0.5 = 1. At either end one side carries the whole signal.
TEST (GainControl, MonoToStereoPansWithConstantPower)
{
    GainControlAudioProcessor block (1);
    block.prepareToPlay (48000.0, blockSize);

    // No settling is needed before the first check, as a freshly prepared block starts at its
    // targets instead of ramping up to them.
    auto out = run (block);
    EXPECT_NEAR (out.getSample (0, 100), 0.70710677f, 1.0e-5f);
    EXPECT_NEAR (out.getSample (1, 100), 0.70710677f, 1.0e-5f);

    // Balance 0 is fully left. From 0.5 that is ten blocks at 0.05 each.
    block.setParameterValue (1, 0.0f);
    settle (block);
    out = run (block);
    EXPECT_NEAR (out.getSample (0, 100), 1.0f, 1.0e-5f);
    EXPECT_NEAR (out.getSample (1, 100), 0.0f, 1.0e-5f);
    // The levels are those after panning: both sides are fed by the same input, yet the right one
    // reads 0.
    EXPECT_NEAR (block.getLeftLevel(), 1.0f, 1.0e-5f);
    EXPECT_NEAR (block.getRightLevel(), 0.0f, 1.0e-5f);
}

TEST (GainControl, StereoBalanceKeepsOneSideAndFadesTheOther)
{
    GainControlAudioProcessor block (2);
    block.prepareToPlay (48000.0, blockSize);

    auto out = run (block);
    EXPECT_FLOAT_EQ (out.getSample (0, 10), 1.0f);
    EXPECT_FLOAT_EQ (out.getSample (1, 10), 1.0f);

    block.setParameterValue (1, 0.25f);
    // The text shows the distance from the centre, 0.25 - 0.5 = -0.25, and changes with the
    // parameter, while the audio still has blocks to go.
    EXPECT_EQ (block.getParameters()[1]->getText (0.0f, 64), "-0.25");

    // The balance moves by half the gain step (0.05) per block: 5 blocks from 0.5 to 0.25.
    for (int i = 0; i < 5; ++i)
        run (block);

    // The sixth block no longer ramps, so a sample near its start already has the final level.
    out = run (block);
    EXPECT_FLOAT_EQ (out.getSample (0, 10), 1.0f);
    EXPECT_NEAR (out.getSample (1, 10), 0.5f, 1.0e-5f);
}

TEST (GainControl, MuteRampsDownOverBlocksThenClearsAndUnmuteRampsBack)
{
    GainControlAudioProcessor block (0);
    block.prepareToPlay (48000.0, blockSize);
    run (block);

    block.setParameterValue (1, 1.0f);
    // The flag answers at once, although the sound takes ten more blocks to fade.
    EXPECT_TRUE (block.isMuted());
    EXPECT_EQ (block.getParameters()[1]->getText (0.0f, 64), "Muted");

    // At unity with a step of 0.1: ten blocks, each a linear ramp 0.1 lower.
    for (int k = 0; k < 10; ++k)
    {
        // Block 3, for example, starts at 0.7 and ends at 0.6, so its middle sample, 128, is 0.65.
        // Each block must start where the last one ended, or the fade would click.
        const auto out = run (block);
        const float start = 1.0f - 0.1f * (float) k;
        const float end = start - 0.1f;
        EXPECT_NEAR (out.getSample (0, 0), start, 1.0e-4f) << "block " << k;
        EXPECT_NEAR (out.getSample (0, blockSize / 2), start + (end - start) * 0.5f, 1.0e-4f) << "block " << k;
    }

    // After the ramp the output has to be exactly 0, not merely near it, since ten float steps of
    // 0.1 can leave a small remainder.
    auto out = run (block);
    EXPECT_EQ (out.getMagnitude (0, 0, blockSize), 0.0f);
    EXPECT_EQ (block.getLeftLevel(), 0.0f);

    block.setParameterValue (0, 1.0f);   // the fader at the top while muted
    block.setParameterValue (1, 0.0f);
    out = run (block);
    // Unmuting ramps up from 0 towards the new fader position and does not jump to it. A ramp
    // stops one step short of its end value: the last sample is 0.1 x 255 / 256, about 0.0996, and
    // the next block starts at 0.1.
    EXPECT_NEAR (out.getSample (0, blockSize - 1), 0.1f * (blockSize - 1) / blockSize, 1.0e-4f);
    // The top gain is about 1.995, which is twenty blocks at 0.1 each, well within the 40 run
    // here.
    settle (block);
    out = run (block);
    EXPECT_NEAR (out.getSample (0, 0), MixerLaws::maxGain(), 1.0e-4f);
}

// The mono block has three parameters, so index 4 lies beyond its list. It is still taken as the
// mute, which lets one index mute every variant, but listeners must hear it under the block's own
// index 1.
TEST (GainControl, TheMonoVariantTakesMuteAtIndexFourAndReportsItAsOne)
{
    GainControlAudioProcessor block (0);
    ReportedChanges listener;
    block.addListener (&listener);

    block.setParameterValue (4, 1.0f);
    EXPECT_TRUE (block.isMuted());
    // One setting makes one report; a second one under index 4 would name a parameter that the
    // mono block does not have.
    ASSERT_EQ (listener.changes.size(), 1u);
    EXPECT_EQ (listener.changes[0].first, 1);
    EXPECT_EQ (listener.changes[0].second, 1.0f);

    block.removeListener (&listener);
}

TEST (GainControl, ValuesFromOscWidgetsOrFilesAreBroughtIntoRange)
{
    GainControlAudioProcessor block (2);
    block.prepareToPlay (48000.0, blockSize);
    auto& gain = *block.getParameters()[0];
    auto& balance = *block.getParameters()[1];
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // As the OSC command and a widget hand them over.
    gain.setValueNotifyingHost (0.5f);
    // A value that is not a number is ignored, so the gain set just before, about 0.5005 for the
    // fader's middle, stays in force.
    gain.setValueNotifyingHost (nan);
    EXPECT_NEAR (block.getTargetGain(), 0.50046f, 1.0e-4f);
    // Values outside 0 to 1 are clamped: 3.5 acts as the top of the fader and -2 as its bottom,
    // which is silence.
    gain.setValueNotifyingHost (3.5f);
    EXPECT_FLOAT_EQ (block.getTargetGain(), MixerLaws::maxGain());
    gain.setValueNotifyingHost (-2.0f);
    EXPECT_EQ (block.getTargetGain(), 0.0f);
    // The balance has not been moved yet, so 0.5 is both its earlier value and the centre.
    balance.setValueNotifyingHost (nan);
    EXPECT_EQ (block.getTargetBalance(), 0.5f);
    balance.setValueNotifyingHost (9.0f);
    EXPECT_EQ (block.getTargetBalance(), 1.0f);

    // From a file: a gain that is not a number keeps the current one; a negative one is 0.
    block.setParameterValue (0, 1.0f);
    auto data = stateWith ("gain=\"nan\" balance=\"-4\" muted=\"0\"");
    block.setStateInformation (data.getData(), (int) data.getSize());
    // The gain is still the top one set before loading, and the balance of -4 was clamped to 0:
    // each attribute is checked by itself.
    EXPECT_FLOAT_EQ (block.getTargetGain(), MixerLaws::maxGain());
    EXPECT_EQ (block.getTargetBalance(), 0.0f);

    auto out = run (block);
    EXPECT_TRUE (std::isfinite (out.getMagnitude (0, blockSize)));
}

// The state holds the linear gain, while the parameter is a fader position, so saving and loading
// convert between the two.
TEST (GainControl, StateIsLinearGainBalanceAndMuteAndReadsBack)
{
    struct Case { const char* attributes; int variant; float gain; const char* text; bool muted; };
    // A gain of 4.0 is cut to 1.9952624, which is 10^(6/20) or 6 dB. A gain of 0.5 is -6.02 dB and
    // is shown as -6dB. The mono rows carry a balance as well, which must not disturb the gain or
    // the mute.
    const Case cases[] = {
        { "gain=\"4.0\" balance=\"0.5\" muted=\"0\"", 2, 1.9952624f, "6dB", false },
        { "gain=\"0.5\" balance=\"0.5\" muted=\"0\"", 2, 0.5f, "-6dB", false },
        { "gain=\"1.0\" balance=\"0.9\" muted=\"0\"", 0, 1.0f, "0dB", false },   // state of a stereo block
        { "gain=\"1.0\" balance=\"0.1\" muted=\"1\"", 0, 1.0f, "0dB", true },
    };

    for (auto& c : cases)
    {
        GainControlAudioProcessor block (c.variant);
        const auto data = stateWith (c.attributes);
        block.setStateInformation (data.getData(), (int) data.getSize());
        EXPECT_NEAR (block.getTargetGain(), c.gain, 1.0e-4f) << c.attributes;
        EXPECT_EQ (block.getParameters()[0]->getText (0.0f, 64), c.text) << c.attributes;
        EXPECT_EQ (block.isMuted(), c.muted) << c.attributes;
    }

    GainControlAudioProcessor a (2);
    a.setParameterValue (0, 0.3f);
    a.setParameterValue (1, 0.8f);
    a.setParameterValue (4, 1.0f);
    juce::MemoryBlock first, second;
    a.getStateInformation (first);

    GainControlAudioProcessor b (2);
    b.setStateInformation (first.getData(), (int) first.getSize());
    b.getStateInformation (second);
    // The bytes are compared, not the values, so converting position to gain and back must not
    // drift even slightly.
    EXPECT_EQ (first, second);
    EXPECT_TRUE (juce::AudioProcessor::getXmlFromBinary (first.getData(), (int) first.getSize())->hasAttribute ("gain"));

    // Foreign or damaged state changes nothing.
    b.setStateInformation ("garbage", 7);
    // This one is well formed and even has a gain, so only its tag can turn it away; if it were
    // taken, the 0.3 checked below would be lost.
    auto other = juce::parseXML ("<OTHER gain=\"0.1\"/>");
    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (*other, foreign);
    b.setStateInformation (foreign.getData(), (int) foreign.getSize());
    EXPECT_NEAR (b.getParameterValue (0), 0.3f, 1.0e-5f);
}

TEST (GainControlEditor, ShowsTheBlockAndFollowsItsParameters)
{
    SystemLook look;

    for (int variant : { 0, 1, 2 })
    {
        GainControlAudioProcessor block (variant);
        block.prepareToPlay (48000.0, blockSize);
        // The values are set before the editor exists, so its controls must read them from the
        // block when it is built; no change message will bring them.
        block.setParameterValue (0, 0.6f);
        // For the mono variant this index is the mute, and 0.3 has to leave it off, because the
        // click below is expected to switch it on.
        block.setParameterValue (1, 0.3f);
        settle (block, 3);

        // Declared after the block, the editor is destroyed before it, as it must be: an
        // AudioProcessorEditor keeps a reference to its processor.
        std::unique_ptr<juce::AudioProcessorEditor> editor (block.createEditor());
        auto* gainEditor = dynamic_cast<GainControlEditor*> (editor.get());
        ASSERT_NE (gainEditor, nullptr);
        EXPECT_EQ (editor->getWidth(), variant == 0 ? 130 : 180);
        EXPECT_TRUE (editor->getLocalBounds().contains (gainEditor->getKnob().getBounds())) << "the knob lies inside the editor";
        EXPECT_EQ (editor->getHeight(), 280);
        EXPECT_EQ (gainEditor->getKnob().isVisible(), variant != 0);
        EXPECT_EQ (gainEditor->getRightMeter().isVisible(), variant != 0);
        EXPECT_NEAR (gainEditor->getFader().getWidgetValue(), 0.6f, 1.0e-4f);
        // The width follows the editor's: 117 for the mono one and 162 for the others.
        EXPECT_EQ (gainEditor->getMuteButton().getWidth(), juce::roundToInt (0.9 * editor->getWidth()));
        EXPECT_EQ (gainEditor->getMuteButton().getY(), 280 - 25);

        // A change from elsewhere (a widget, OSC) moves the fader; the mute button mutes.
        block.setParameterValue (0, 0.9f);
        // Read without pumping messages, so the fader has to follow within the call that sets the
        // parameter.
        EXPECT_NEAR (gainEditor->getFader().getWidgetValue(), 0.9f, 1.0e-4f);
        click (gainEditor->getMuteButton());
        EXPECT_TRUE (block.isMuted());
        EXPECT_TRUE (gainEditor->getMuteButton().getToggleState());

        if (variant != 0)
        {
            block.setParameterValue (1, 0.8f);
            EXPECT_NEAR (gainEditor->getKnob().getWidgetValue(), 0.8f, 1.0e-4f);
        }

        // Index 4 unmutes every variant, the mono one included. The meter check below needs the
        // signal back.
        block.setParameterValue (4, 0.0f);
        run (block);
        // The meters are updated after a block has run, since the level they show is that of
        // processed audio.
        gainEditor->updateMeters();
        EXPECT_GT (gainEditor->getLeftMeter().getWidgetValue(), 0.0f);

        const auto file = saveScreenshot (*editor, "gain-editor-variant-" + juce::String (variant));
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_TRUE (showsDetail (snapshotOf (*editor)));
    }
}
