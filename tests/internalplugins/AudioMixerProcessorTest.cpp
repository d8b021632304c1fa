// The audio mixer block: its six sizes, solo and mute, ramps, output pairs, mono and
// empty input buses, names, state in both forms, and values from outside brought into
// range.
#include "internalplugins/AudioMixerProcessor.h"
#include "internalplugins/MixerLaws.h"
#include "base/DocumentNames.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    // Samples per block, used both to prepare the mixers and to run them. Gain changes are spread
    // over whole blocks, so the ramp test's expected values depend on every run having this
    // length.
    constexpr int blockSize = 256;
    // Strip i has its parameters from K * i on. Some checks below use plain offsets instead: 0 is
    // the volume, 1 the balance, 3 the mute and 4 the output.
    constexpr int K = AudioMixerProcessor::kindsPerStrip;

    /** One block with input strip i carrying the constant 0.1 x (i + 1) on both channels. */
    juce::AudioBuffer<float> run (AudioMixerProcessor& mixer)
    {
        // The block is processed in place, so the buffer must hold whichever side has more
        // channels. With a mono and a disabled input, the 8-channel mixer has 5 inputs but still 8
        // outputs.
        const int channels = juce::jmax (mixer.getTotalNumInputChannels(), mixer.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, blockSize);
        buffer.clear();
        int c = 0;

        for (int i = 0; i < mixer.getNumStrips(); ++i)
        {
            // Input channels are packed without gaps, so c moves on by each bus's real size. For
            // buses of 2, 1, 0 and 2 channels, strip 1 fills channel 2, strip 2 fills none and
            // strip 3 fills channels 3 and 4.
            const int count = mixer.getBus (true, i)->getNumberOfChannels();

            for (int k = 0; k < count; ++k)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c++), 0.1f * (float) (i + 1), blockSize);
        }

        juce::MidiBuffer midi;
        mixer.processBlock (buffer, midi);
        return buffer;
    }

    // Runs blocks until gain ramps have ended. A mute takes ten blocks to fade out, so the default
    // of 40 leaves ample room.
    void settle (AudioMixerProcessor& mixer, int blocks = 40)
    {
        for (int i = 0; i < blocks; ++i)
            run (mixer);
    }

    juce::MemoryBlock stateOf (AudioMixerProcessor& mixer)
    {
        juce::MemoryBlock data;
        mixer.getStateInformation (data);
        return data;
    }

    void load (AudioMixerProcessor& mixer, const juce::MemoryBlock& data)
    {
        mixer.setStateInformation (data.getData(), (int) data.getSize());
    }

    // Wraps XML text in JUCE's binary form, the one that the mixer's state uses, so that tests can
    // load hand-written states. The text must be well-formed, as the parsed element is used
    // directly.
    juce::MemoryBlock binaryOf (const juce::String& xmlText)
    {
        auto xml = juce::parseXML (xmlText);
        juce::MemoryBlock data;
        juce::AudioProcessor::copyXmlToBinary (*xml, data);
        return data;
    }
}

TEST (AudioMixer, SixSizesWithTheirNamesBusesAndParameters)
{
    struct Case { int variant; int channels; const char* name; };
    // The variant numbers do not follow the size: variant 2 is the smallest mixer and variant 0
    // has 8 channels.
    const Case cases[] = { { 0, 8, "Audio Mixer (8ch)" }, { 1, 16, "Audio Mixer (16ch)" }, { 2, 4, "Audio Mixer (4ch)" },
                           { 3, 20, "Audio Mixer (20ch)" }, { 4, 24, "Audio Mixer (24ch)" }, { 5, 32, "Audio Mixer (32ch)" } };

    for (auto& c : cases)
    {
        AudioMixerProcessor mixer (c.variant);
        juce::PluginDescription d;
        mixer.fillInPluginDescription (d);
        EXPECT_EQ (mixer.getName(), c.name);
        EXPECT_EQ (d.name, c.name);
        // All six sizes share this identifier, and the name is what differs between them.
        EXPECT_EQ (d.fileOrIdentifier, "424210");
        EXPECT_EQ (mixer.getNumStrips(), c.channels / 2);
        EXPECT_EQ (mixer.getTotalNumInputChannels(), c.channels);
        EXPECT_EQ (mixer.getTotalNumOutputChannels(), c.channels);
        // Seven parameters per strip: 8 channels make 4 strips and 28 parameters.
        EXPECT_EQ (mixer.getParameters().size(), 7 * c.channels / 2);
        EXPECT_EQ (mixer.getBus (true, 1)->getName(), "Channel 3-4");
        EXPECT_EQ (mixer.getParameters()[0]->getName (64), "Channel 1-2 volume");
        EXPECT_EQ (mixer.getParameters()[K + 4]->getName (64), "Channel 3-4 output");
        // The text describes the parameter's current value and not the 0.0 passed in, so an
        // untouched volume reads 0dB.
        EXPECT_EQ (mixer.getParameters()[0]->getText (0.0f, 64), "0dB");
        EXPECT_TRUE (mixer.busLayoutEditable);
    }

    // A variant outside 0 to 5 gives a mixer without strips or parameters, which must still get
    // through a block.
    AudioMixerProcessor unknown (9);
    EXPECT_EQ (unknown.getName(), "Audio Mixer");
    EXPECT_EQ (unknown.getParameters().size(), 0);
    juce::AudioBuffer<float> buffer (2, 16);
    juce::MidiBuffer midi;
    unknown.processBlock (buffer, midi);
}

TEST (AudioMixer, SoloOverridesMuteAndSilencesTheOthers)
{
    // Strips of a 4-strip mixer (16 channels is variant 1: 8 strips; use the 8ch, 4 strips).
    struct Case { const char* name; std::vector<int> soloed, muted; std::vector<bool> sounding; };
    // A strip sounds if it is soloed, or if nothing is soloed and it is not muted. In the third
    // case strip 1 is both muted and soloed, and it plays.
    const Case cases[] = {
        { "nothing set",           {},     {},     { true, true, true, true } },
        { "two soloed",            { 0, 2 }, {},   { true, false, true, false } },
        { "muted and soloed",      { 1 },  { 1 },  { false, true, false, false } },
        { "muted while other solo", { 0 }, { 1 },  { true, false, false, false } },
        { "muted only",            {},     { 3 },  { true, true, true, false } },
    };

    for (auto& c : cases)
    {
        AudioMixerProcessor mixer (0);
        mixer.prepareToPlay (48000.0, blockSize);

        // Gives each strip an output pair of its own, as i / 3 selects pair i among four. Left at
        // their default, all strips would add up on the first pair and could not be told apart.
        for (int i = 0; i < 4; ++i)
            mixer.setParameterValue (K * i + AudioMixerProcessor::output, (float) i / 3.0f);

        for (int s : c.soloed) mixer.setParameterValue (K * s + AudioMixerProcessor::solo, 1.0f);
        for (int s : c.muted)  mixer.setParameterValue (K * s + AudioMixerProcessor::mute, 1.0f);

        // Solo and mute fade in and out, so the levels are read only after the ramps have ended.
        settle (mixer);
        const auto out = run (mixer);

        for (int i = 0; i < 4; ++i)
        {
            // Strip i is fed 0.1 x (i + 1) and passes at unity gain, so strip 3 gives 0.4 when it
            // sounds.
            const float expected = c.sounding[(size_t) i] ? 0.1f * (float) (i + 1) : 0.0f;
            EXPECT_NEAR (out.getSample (2 * i, 10), expected, 1.0e-5f) << c.name << ", strip " << i;
            EXPECT_NEAR (out.getSample (2 * i + 1, 10), expected, 1.0e-5f) << c.name << ", strip " << i;
            // The level is taken after solo and mute, so a silenced strip shows nothing although
            // its input still carries a signal.
            EXPECT_NEAR (mixer.getLeftLevel (i), expected, 1.0e-5f) << c.name << ", strip " << i;
        }
    }

    // Unsoloing one of two leaves the other; unsoloing both restores every unmuted strip.
    AudioMixerProcessor mixer (0);
    mixer.prepareToPlay (48000.0, blockSize);
    mixer.setParameterValue (AudioMixerProcessor::solo, 1.0f);
    mixer.setParameterValue (K + AudioMixerProcessor::solo, 1.0f);
    // The second solo must keep the mixer in solo mode, so clearing one strip's solo may not
    // simply clear the overall state.
    mixer.setParameterValue (AudioMixerProcessor::solo, 0.0f);
    EXPECT_TRUE (mixer.isAnySoloed());
    mixer.setParameterValue (K + AudioMixerProcessor::solo, 0.0f);
    EXPECT_FALSE (mixer.isAnySoloed());
    EXPECT_EQ (mixer.getParameters()[AudioMixerProcessor::solo]->getText (0.0f, 64), "Not soloed");
}

TEST (AudioMixer, MutingRampsDownInTenLinearBlocksAndStripsSharingAPairSum)
{
    AudioMixerProcessor mixer (2);   // 4 channels, 2 strips, both on pair 0
    mixer.prepareToPlay (48000.0, blockSize);
    auto out = run (mixer);
    // The very first sample already has full gain: a freshly prepared mixer does not fade in.
    EXPECT_NEAR (out.getSample (0, 0), 0.1f + 0.2f, 1.0e-6f);
    // On the way in, channel 2 held strip 1's input of 0.2. As no strip plays into the second
    // pair, that input must not remain in the output.
    EXPECT_EQ (out.getMagnitude (2, 0, blockSize), 0.0f);

    mixer.setParameterValue (K + AudioMixerProcessor::mute, 1.0f);

    for (int k = 0; k < 10; ++k)
    {
        out = run (mixer);
        // The gain falls by a tenth per block and linearly within it. For k = 3, strip 1 starts at
        // 0.14, ends at 0.12 and passes 0.13 at the middle sample.
        const float start = 0.2f * (1.0f - 0.1f * (float) k);
        const float end = 0.2f * (1.0f - 0.1f * (float) (k + 1));
        // Strip 0 plays on the same pair with a steady 0.1, which is taken off to leave the fading
        // strip.
        EXPECT_NEAR (out.getSample (1, 0) - 0.1f, start, 1.0e-5f) << k;
        EXPECT_NEAR (out.getSample (1, blockSize / 2) - 0.1f, start + 0.5f * (end - start), 1.0e-5f) << k;
    }

    // The eleventh block is the first one with the muted strip entirely gone.
    out = run (mixer);
    EXPECT_NEAR (out.getSample (0, 5), 0.1f, 1.0e-6f);
    EXPECT_EQ (mixer.getLeftLevel (1), 0.0f);
}

TEST (AudioMixer, OutputPairsFromParametersAndFilesStayWithinTheMixer)
{
    AudioMixerProcessor mixer (2);   // n = 2
    mixer.prepareToPlay (48000.0, blockSize);
    auto& output = *mixer.getParameters()[AudioMixerProcessor::output];
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case { float value; int pair; const char* text; };
    // With two strips only pairs 0 and 1 exist. Values past either end give the nearest pair, 7.0
    // the last and -1.0 the first, and NaN must also end on an existing pair.
    const Case cases[] = { { 0.5f, 0, "Output 1-2" }, { 1.0f, 1, "Output 3-4" }, { nan, 1, "Output 3-4" },
                           { 7.0f, 1, "Output 3-4" }, { -1.0f, 0, "Output 1-2" } };

    for (auto& c : cases)
    {
        output.setValueNotifyingHost (c.value);
        EXPECT_EQ (mixer.getOutputPair (0), c.pair) << c.value;
        EXPECT_EQ (output.getText (0.0f, 64), c.text) << c.value;
    }

    // A pair beyond this mixer's, as a larger mixer or edited data stores it.
    load (mixer, binaryOf ("<PLUGINSTATE gain0=\"0.7073654\" output0=\"7\" output1=\"-3\"/>"));
    // A saved output is a pair number, unlike the parameter's 0 to 1 value. Here 7 comes down to 1
    // and -3 goes up to 0.
    EXPECT_EQ (mixer.getOutputPair (0), 1);
    EXPECT_EQ (mixer.getOutputPair (1), 0);

    // No settling is needed: both gains stay at unity, and a new pair applies from the first
    // sample. The strips have now swapped pairs, so strip 0's 0.1 is on channel 2 and strip 1's
    // 0.2 on channel 0.
    const auto out = run (mixer);
    EXPECT_NEAR (out.getSample (2, 0), 0.1f, 1.0e-6f);
    EXPECT_NEAR (out.getSample (0, 0), 0.2f, 1.0e-6f);
}

TEST (AudioMixer, MonoInputsPanAndEmptyInputsContributeNothing)
{
    AudioMixerProcessor mixer (0);
    auto layout = mixer.getBusesLayout();
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::mono();
    layout.inputBuses.getReference (2) = juce::AudioChannelSet::disabled();
    // The layout is changed before preparing, so the mixer is prepared with the buses it will run
    // with.
    ASSERT_TRUE (mixer.setBusesLayout (layout));
    mixer.prepareToPlay (48000.0, blockSize);

    for (int i = 0; i < 4; ++i)
        mixer.setParameterValue (K * i + AudioMixerProcessor::output, (float) i / 3.0f);

    auto out = run (mixer);
    // A mono input feeds both sides with the centre pan gain: 0.2 x 0.7071 gives about 0.1414.
    EXPECT_NEAR (out.getSample (2, 3), 0.2f * 0.70710677f, 1.0e-6f);
    EXPECT_NEAR (out.getSample (3, 3), 0.2f * 0.70710677f, 1.0e-6f);
    // The buffer's channel 4 came in with strip 3's 0.4, because the inputs are packed closer than
    // the outputs. The pair of the empty strip must still come out silent.
    EXPECT_EQ (out.getMagnitude (4, 0, blockSize), 0.0f);
    EXPECT_EQ (out.getMagnitude (5, 0, blockSize), 0.0f);
    EXPECT_EQ (mixer.getLeftLevel (2), 0.0f);
    EXPECT_NEAR (out.getSample (6, 3), 0.4f, 1.0e-6f);   // strip 4 still reads its own channels
    EXPECT_TRUE (mixer.isMonoInput (1));
    // Input channel 2 is the only channel of strip 1, so its name says mono instead of left or
    // right.
    EXPECT_EQ (mixer.getInputChannelName (2), "Input Channel 3-4 (mono)");

    mixer.setParameterValue (K + AudioMixerProcessor::balance, 0.75f);
    settle (mixer);
    out = run (mixer);
    // The side gains are the square roots of 1 - p and p. For p = 0.75 that is 0.5 on the left and
    // 0.866 on the right, whose squares again add up to 1.
    EXPECT_NEAR (out.getSample (2, 3), 0.2f * 0.5f, 1.0e-6f);
    EXPECT_NEAR (out.getSample (3, 3), 0.2f * 0.8660254f, 1.0e-6f);

    // A layout with more than two channels on an input or other than two on an output is refused.
    auto wide = mixer.getBusesLayout();
    // A 5.1 input has six channels, more than a strip can take.
    wide.inputBuses.getReference (0) = juce::AudioChannelSet::create5point1();
    EXPECT_FALSE (mixer.checkBusesLayoutSupported (wide));
}

TEST (AudioMixer, LabelsNameTheStripsParametersAndChannels)
{
    AudioMixerProcessor mixer (0);
    mixer.setChannelName (0, "Vocals");
    EXPECT_EQ (mixer.getParameters()[0]->getName (64), "Vocals volume");
    EXPECT_EQ (mixer.getParameters()[3]->getName (64), "Vocals mute");
    // A named strip shows its channel numbers in brackets before the name, whereas an unnamed one
    // is called by its numbers alone.
    EXPECT_EQ (mixer.getInputChannelName (0), "Input (1-2) Vocals (left)");
    EXPECT_EQ (mixer.getInputChannelName (3), "Input Channel 3-4 (right)");
    EXPECT_EQ (mixer.getOutputChannelName (1), "Output Channel 1-2 (right)");
    // A channel index beyond the mixer leaves just the prefix.
    EXPECT_EQ (mixer.getInputChannelName (99), "Input ");
    // K * 4 is one past the last parameter of 4 strips, and JUCE's array answers such an index
    // with a null pointer.
    EXPECT_EQ (mixer.getParameters()[K * 4], nullptr);
}

TEST (AudioMixer, EverySizeWritesAndReadsTheSameBytes)
{
    for (int variant = 0; variant < 6; ++variant)
    {
        AudioMixerProcessor a (variant);
        const int n = a.getNumStrips();

        for (int i = 0; i < n; ++i)
        {
            // The largest mixer has 16 strips, so the volume goes no higher than 0.85 and stays
            // within the parameter's range.
            a.setParameterValue (K * i + AudioMixerProcessor::volume, 0.1f + 0.05f * (float) i);
            a.setParameterValue (K * i + AudioMixerProcessor::balance, (float) (i % 5) / 4.0f);
            a.setParameterValue (K * i + AudioMixerProcessor::solo, i % 3 == 0 ? 1.0f : 0.0f);
            a.setParameterValue (K * i + AudioMixerProcessor::mute, i % 2 == 0 ? 1.0f : 0.0f);
            // Reverses the output pairs, so that none is left at its default by accident in strip
            // 0. With 4 strips the values are 1, 2/3, 1/3 and 0, giving pairs 3, 2, 1 and 0.
            a.setParameterValue (K * i + AudioMixerProcessor::output, (float) ((n - 1 - i) % n) / (float) (n - 1));
            // Strip 1's name has a non-ASCII letter and characters that XML must escape, so the
            // round trip covers both.
            a.setChannelName (i, i == 1 ? juce::String (juce::CharPointer_UTF8 ("B\xc3\xa4ss \"&<")) : "Strip " + juce::String (i));
        }

        const auto first = stateOf (a);
        AudioMixerProcessor b (variant);
        load (b, first);
        // The comparison is on bytes, so attribute order and number formatting must survive as
        // well as the values. On a mismatch both states are printed as XML.
        const auto again = stateOf (b);
        EXPECT_EQ (again, first) << a.getName() << "\n" << juce::AudioProcessor::getXmlFromBinary (first.getData(), (int) first.getSize())->toString()
                                 << "\n" << juce::AudioProcessor::getXmlFromBinary (again.getData(), (int) again.getSize())->toString();
        EXPECT_EQ (b.getOutputPair (0), n - 1) << a.getName();

        auto xml = juce::AudioProcessor::getXmlFromBinary (first.getData(), (int) first.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("PLUGINSTATE"));
        // Six attributes per strip, against seven parameters: 24 for a mixer with 4 strips.
        EXPECT_EQ (xml->getNumAttributes(), 6 * n);
        EXPECT_EQ (xml->getAttributeName (0), "gain0");
        EXPECT_EQ (xml->getAttributeName (4), "output0");
        // Switches are written as decimal numbers. Strip 0 is soloed because 0 is divisible by 3.
        EXPECT_EQ (xml->getStringAttribute ("solo0"), "1.0");
    }
}

TEST (AudioMixer, StateOfAnotherSizeSetsTheStripsBothHave)
{
    AudioMixerProcessor eight (0);

    for (int i = 0; i < 4; ++i)
    {
        eight.setParameterValue (K * i, 0.3f);
        eight.setChannelName (i, "E" + juce::String (i));
    }

    const auto data = stateOf (eight);

    AudioMixerProcessor sixteen (1);
    // Strip 6 exists in the 16-channel mixer only, so the loaded data says nothing about it.
    sixteen.setParameterValue (K * 6, 0.2f);
    sixteen.setChannelName (6, "Kept");
    load (sixteen, data);

    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (sixteen.getParameterValue (K * i), 0.3f, 1.0e-6f) << i;

    // A volume missing from the data returns to unity and does not keep its 0.2, whereas the name,
    // also missing, stays as it was.
    EXPECT_NEAR (sixteen.getParameterValue (K * 6), MixerLaws::unityVolume(), 1.0e-6f);
    EXPECT_EQ (sixteen.getChannelName (6), "Kept");
    EXPECT_EQ (sixteen.getChannelName (3), "E3");

    AudioMixerProcessor four (2);
    // The data describes 4 strips and this mixer has 2, so the values of the last two are left
    // aside.
    load (four, data);
    EXPECT_NEAR (four.getParameterValue (K), 0.3f, 1.0e-6f);
    EXPECT_EQ (four.getChannelName (1), "E1");

    // Damaged or foreign state changes nothing; a non-numeric value reads as its default.
    four.setStateInformation ("not a state", 11);
    // An unknown root tag makes the whole state be ignored, so its gain of 0.1 does not replace
    // the 0.3 loaded before.
    load (four, binaryOf ("<SOMETHING gain0=\"0.1\"/>"));
    EXPECT_NEAR (four.getParameterValue (0), 0.3f, 1.0e-6f);
    // The lower-case tag is accepted, so this state does count: "nan" gives the unity volume and
    // "inf" the centred balance.
    load (four, binaryOf ("<pluginstate gain0=\"nan\" balance0=\"inf\"/>"));
    EXPECT_NEAR (four.getParameterValue (0), MixerLaws::unityVolume(), 1.0e-6f);
    EXPECT_EQ (four.getParameterValue (1), 0.5f);
}

TEST (AudioMixer, TheInterimFormIsReadAndTheNewFormWritten)
{
    // Written by the earlier mixer: one linear volume per channel.
    AudioMixerProcessor mixer (2);
    load (mixer, binaryOf (juce::String ("<") + DocumentNames::mixer + " v0=\"0.5\" v1=\"0.5\" v2=\"0.25\" v3=\"1.0\"/>"));
    // Two channel volumes become one strip gain. Equal values of 0.5 stay 0.5, while 0.25 and 1.0
    // give 1.0 and not their average.
    EXPECT_NEAR (mixer.getTargetGain (0), 0.5f, 1.0e-5f);
    EXPECT_NEAR (mixer.getTargetGain (1), 1.0f, 1.0e-5f);

    auto xml = juce::AudioProcessor::getXmlFromBinary (stateOf (mixer).getData(), (int) stateOf (mixer).getSize());
    ASSERT_NE (xml, nullptr);
    // Saving uses the current form even when the mixer was loaded from the interim one.
    EXPECT_TRUE (xml->hasTagName ("PLUGINSTATE"));

    // Damaged numbers in the interim form do not reach the law.
    load (mixer, binaryOf (juce::String ("<") + DocumentNames::mixer + " v0=\"nan\" v1=\"-5\" v2=\"40\"/>"));
    // Strip 0 gets "nan" and -5, strip 1 gets 40 and no second value, and both end at a gain of 1.
    EXPECT_NEAR (mixer.getTargetGain (0), 1.0f, 1.0e-5f);
    EXPECT_NEAR (mixer.getTargetGain (1), 1.0f, 1.0e-5f);
}
