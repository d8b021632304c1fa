// The pitch detector: what it hears of synthetic tones (sines, tones rich in
// harmonics, silence), the note table and its lookup, its parameters and its state.
#include "../engine/EngineTestEnvironment.h"
#include "base/OptionKeys.h"
#include "internalplugins/PitchDetectorAudioProcessor.h"
#include "internalplugins/PitchDetectorEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
    using Tone = std::function<float (double seconds)>;

    Tone sine (double hertz, float level = 0.5f)
    {
        return [=] (double t) { return level * (float) std::sin (juce::MathConstants<double>::twoPi * hertz * t); };
    }

    /** Harmonics 1 ... count with the given amplitudes (1 / k when none are given). */
    Tone harmonics (double hertz, std::vector<float> amplitudes)
    {
        return [=] (double t)
        {
            // Each harmonic starts 0.3 radians further on than the one below it. The factor 0.3
            // keeps the sum under full scale: the saw amplitudes used below add up to 2.71, which
            // gives 0.81 at most.
            double v = 0.0;
            for (size_t k = 0; k < amplitudes.size(); ++k)
                v += amplitudes[k] * std::sin (juce::MathConstants<double>::twoPi * hertz * (double) (k + 1) * t + 0.3 * (double) k);
            return (float) (0.3 * v);
        };
    }

    /** Plays the tone through the block for the given number of blocks (from sample
        start on); a null tone plays buffers marked clear. Returns the sample reached. */
    juce::int64 play (PitchDetectorAudioProcessor& block, const Tone& tone, int blocks, juce::int64 start = 0,
                      int blockSize = 256, double rate = 48000.0)
    {
        juce::AudioBuffer<float> buffer (1, blockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < blocks; ++b)
        {
            // clear() sets the flag JUCE keeps for a silent buffer, while setSample takes it off
            // even when it writes a zero. A null tone and a tone that returns 0 therefore feed the
            // block two different kinds of silence.
            if (tone)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (0, i, tone ((double) (start + i) / rate));
            else
                buffer.clear();

            block.processBlock (buffer, midi);
            // Time runs on across the blocks, so the tone has no jump in phase. Passing the
            // returned sample to the next call carries this on.
            start += blockSize;
        }

        return start;
    }

    /** The block prepared at 48000 Hz with 256-sample blocks, after one window of the tone. */
    std::unique_ptr<PitchDetectorAudioProcessor> hearing (const Tone& tone)
    {
        auto block = std::make_unique<PitchDetectorAudioProcessor>();
        block->prepareToPlay (48000.0, 256);
        // The window depends on the rate and block size, so its length is read after
        // prepareToPlay. The three extra blocks leave room for a full window to be handed over
        // before analyse() runs.
        play (*block, tone, block->getBlocksPerWindow() + 3);
        block->analyse();
        return block;
    }

    // This rounds on the logarithmic scale, while findNote divides at the middle in hertz: between
    // notes 69 and 70 that is 452.89 against 453.08. Test tones must keep clear of the narrow gap
    // between the two.
    int nearestNote (double hertz)   { return (int) std::lround (69.0 + 12.0 * std::log2 (hertz / 440.0)); }

    // getValue gives the plain quantity here, such as 440 for the frequency at index 0, and not a
    // share of 0 ... 1.
    float parameter (PitchDetectorAudioProcessor& block, int index)   { return block.getParameters()[index]->getValue(); }
    juce::String text (PitchDetectorAudioProcessor& block, int index)
    {
        auto* p = block.getParameters()[index];
        return p->getText (p->getValue(), 100);
    }
}

TEST (PitchDetector, TheNoteTableAndItsLookupGiveTheNearestNoteAndTheDeviationInPercent)
{
    const auto table = PitchDetectorAudioProcessor::makeNoteTable (440.0);
    EXPECT_DOUBLE_EQ (table[69], 440.0);
    EXPECT_NEAR (table[21], 27.4999, 1.0e-4);
    EXPECT_NEAR (table[60], 261.6255, 1.0e-4);

    struct Case { double hertz; int note; juce::String deviation; };
    // The deviation is a share of the distance to the neighbouring note on that side. 445 is 5 Hz
    // above 440 and the next note is 26.16 Hz up, so 19.11 %. 430 is 10 Hz below with 24.70 Hz to
    // the note under it, so -40.49 %.
    const Case cases[] = {
        { 445.0,     69, "19.11" },
        { 430.0,     69, "-40.49" },
        { 453.0848,  70, "-49.99" },
        { 440.0,     69, "0.00" },
    };

    for (const auto& c : cases)
    {
        const auto found = PitchDetectorAudioProcessor::findNote (table, c.hertz);
        EXPECT_EQ (found.number, c.note) << c.hertz;
        EXPECT_EQ (juce::String (found.deviation, 2), c.deviation) << c.hertz;
    }

    // Exactly between two notes: the upper one, at -50.
    const double midpoint = (table[69] + table[70]) / 2.0;
    const auto upper = PitchDetectorAudioProcessor::findNote (table, midpoint);
    // A tie goes up, so deviations run from -50 to just under 50.
    EXPECT_EQ (upper.number, 70);
    EXPECT_DOUBLE_EQ (upper.deviation, -50.0);

    // Outside the table: no note.
    for (double hertz : { 5.0, table[127], 20000.0, std::nan ("") })
    {
        // Even the exact frequency of the top entry, 127, gives no note, just like NaN and values
        // beyond either end.
        const auto none = PitchDetectorAudioProcessor::findNote (table, hertz);
        EXPECT_EQ (none.number, -1) << hertz;
        EXPECT_EQ (none.deviation, 0.0) << hertz;
    }
}

TEST (PitchDetector, TheWindowCoversTwiceTheLongestPeriodInWholeBlocks)
{
    struct Case { double rate; int block, shortest, longest, blocks, length; };
    // The longest lag is one period of 27.5 Hz rounded up: 48000 / 27.5 = 1745.5, so 1746. Twice
    // that is 3492 samples, or 13.6 blocks of 256, which makes 14 blocks and 3584 samples. At
    // 44100 Hz, 3208 samples need 7 blocks of 512.
    for (const auto& c : { Case { 48000.0, 256, 44, 1746, 14, 3584 }, Case { 44100.0, 512, 41, 1604, 7, 3584 } })
    {
        PitchDetectorAudioProcessor block;
        block.prepareToPlay (c.rate, c.block);
        EXPECT_EQ (block.getShortestLag(), c.shortest) << c.rate;
        EXPECT_EQ (block.getLongestLag(), c.longest) << c.rate;
        EXPECT_EQ (block.getBlocksPerWindow(), c.blocks) << c.rate;
        EXPECT_EQ (block.getWindowLength(), c.length) << c.rate;
    }
}

TEST (PitchDetector, SinesFromA0ToC6AreFoundWithTheirNoteAndDeviation)
{
    // 445 Hz: A (note 69) 19.11 % sharp.
    {
        auto block = hearing (sine (445.0));
        EXPECT_NEAR (block->getDetectedFrequency(), 445.0f, 0.02f);
        EXPECT_EQ (block->getNoteNumber(), 69);
        EXPECT_NEAR (block->getDeviation(), 19.11, 0.05);
        EXPECT_TRUE (block->hasSignal());
        // Note 69 is written A3, so the octaves are counted with note 60 as C3.
        EXPECT_EQ (text (*block, 1), "A3");
        EXPECT_EQ (text (*block, 3), "Ok");
    }

    // The end tones lie close to the lag limits at 48000 Hz: 27.6 Hz has a period of 1739 samples
    // where 1746 is the longest, and 1040 Hz has 46.2 where 44 is the shortest.
    for (double hertz : { 27.6, 41.2, 82.41, 110.0, 196.0, 261.63, 440.0, 659.26, 987.77, 1040.0 })
    {
        auto block = hearing (sine (hertz));
        EXPECT_NEAR (block->getDetectedFrequency(), hertz, hertz * 2.0e-4) << hertz;
        EXPECT_EQ (block->getNoteNumber(), nearestNote (hertz)) << hertz;
    }

    // A quiet tone still counts (-60 dB), one below -70 dB does not.
    EXPECT_TRUE (hearing (sine (440.0, 0.001f))->hasSignal());
    // 0.0002 is about -74 dB at the peak.
    EXPECT_FALSE (hearing (sine (440.0, 0.0002f))->hasSignal());
}

TEST (PitchDetector, TonesRichInHarmonicsAreFoundAtTheirFundamentalNotAnOctaveAway)
{
    const std::vector<float> saw { 1.0f, 0.5f, 0.33f, 0.25f, 0.2f, 0.17f, 0.14f, 0.12f };
    // Here the second harmonic is louder than the fundamental, and the next spectrum has no even
    // harmonics at all. A result an octave off would move the note by 12, which the note check
    // catches.
    const std::vector<float> strongSecond { 0.4f, 1.0f, 0.6f, 0.3f };
    const std::vector<float> oddOnly { 1.0f, 0.0f, 0.33f, 0.0f, 0.2f, 0.0f, 0.14f };

    for (double hertz : { 41.2, 82.41, 110.0, 146.83, 220.0, 329.63, 493.88 })
    {
        for (const auto* amplitudes : { &saw, &strongSecond, &oddOnly })
        {
            auto block = hearing (harmonics (hertz, *amplitudes));
            EXPECT_EQ (block->getNoteNumber(), nearestNote (hertz)) << hertz << " Hz, " << amplitudes->size() << " harmonics";
            EXPECT_NEAR (block->getDetectedFrequency(), hertz, hertz * 1.0e-3) << hertz;
        }
    }

    // A pure tone whose best correlation lies at a multiple of its period.
    std::vector<float> window (4000);
    // The period is 108.84 samples. Lag 109 misses it by 0.16, while lag 1415 misses 13 periods by
    // just 0.03 and so correlates better. detectPeriod must still return the single period, and to
    // 0.01 of a sample, finer than whole lags allow.
    const double period = 48000.0 / 441.0;
    for (size_t i = 0; i < window.size(); ++i)
        window[i] = (float) std::sin (juce::MathConstants<double>::twoPi * (double) i / period);

    std::vector<double> scratch (1800);
    EXPECT_NEAR (PitchDetectorAudioProcessor::detectPeriod (window.data(), 44, 1746, scratch.data()), period, 0.01);
}

TEST (PitchDetector, SilenceReadsTooLowAndKeepsTheLastFrequency)
{
    PitchDetectorAudioProcessor block;
    block.prepareToPlay (48000.0, 256);
    const int window = block.getBlocksPerWindow();

    auto at = play (block, sine (440.0), window + 2);
    // Nothing here calls analyse(), so the parameter must be brought up to date by the playing or
    // by the read itself.
    EXPECT_NEAR (parameter (block, 0), 440.0f, 0.05f);
    EXPECT_EQ (parameter (block, 3), 1.0f);

    // Buffers marked clear, then buffers of zeros: two windows, so that the latest
    // window handed over is silent throughout.
    at = play (block, nullptr, 2 * window, at);
    EXPECT_NEAR (parameter (block, 0), 440.0f, 0.05f) << "the last frequency stays";
    EXPECT_EQ (parameter (block, 3), 0.0f);
    EXPECT_EQ (text (block, 3), "Too low");
    EXPECT_TRUE (text (block, 0).startsWith ("440")) << text (block, 0);
    EXPECT_EQ (block.getNoteNumber(), 69);

    play (block, [] (double) { return 0.0f; }, 2 * window, at);
    block.analyse();
    EXPECT_FALSE (block.hasSignal());

    // A fresh block has heard nothing at all.
    PitchDetectorAudioProcessor fresh;
    fresh.prepareToPlay (48000.0, 256);
    EXPECT_EQ (parameter (fresh, 0), 0.0f);
    // Before a first result the note is -1, which the text shows as (x).
    EXPECT_EQ (parameter (fresh, 1), -1.0f);
    EXPECT_EQ (text (fresh, 1), "(x)");
    EXPECT_EQ (text (fresh, 3), "Too low");
}

TEST (PitchDetector, ItsFiveParametersReportPlainQuantitiesAndOnlyTheReferenceCanBeSet)
{
    PitchDetectorAudioProcessor block;
    block.prepareToPlay (48000.0, 256);
    ASSERT_EQ (block.getParameters().size(), 5);

    const char* names[] = { "Detected Frequency", "Detected Note", "Percent Change", "Signal strength", "A4 Frequency" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (block.getParameters()[i]->getName (100), names[i]);

    EXPECT_EQ (text (block, 4), "440Hz");
    // Writing takes 0 ... 1 spread over 400 ... 480 Hz, so 0.5 is 440, but reading gives hertz. A
    // value read from this parameter cannot be written back as it is.
    block.getParameters()[4]->setValue (0.5f);
    EXPECT_EQ (parameter (block, 4), 440.0f);
    block.getParameters()[4]->setValue (1.0f);
    EXPECT_EQ (parameter (block, 4), 480.0f);
    EXPECT_EQ (text (block, 4), "480Hz");

    // At A4 = 480 Hz a 480 Hz tone is in tune.
    play (block, sine (480.0), block.getBlocksPerWindow() + 2);
    EXPECT_NEAR (parameter (block, 0), 480.0f, 0.05f);
    EXPECT_EQ (block.getNoteNumber(), 69);
    EXPECT_NEAR (parameter (block, 2), 0.0f, 0.1f);
    EXPECT_TRUE (text (block, 2).endsWith ("%"));

    // Other indexes are ignored; a reference outside 400 ... 480 falls back to 440.
    block.getParameters()[1]->setValue (0.2f);
    EXPECT_EQ (block.getNoteNumber(), 69);
    // 395 goes to 440, neither to the nearest limit, 400, nor back to the 480 set before.
    block.setA4 (395.0);
    EXPECT_EQ (block.getA4(), 440.0);
    block.setA4 (std::nan (""));
    EXPECT_EQ (block.getA4(), 440.0);

    // Six significant digits are kept and trailing zeros dropped.
    EXPECT_EQ (PitchDetectorAudioProcessor::frequencyText (261.6255653), "261.626");
    EXPECT_EQ (PitchDetectorAudioProcessor::frequencyText (1046.5), "1046.5");
    EXPECT_EQ (PitchDetectorAudioProcessor::frequencyText (440.0), "440");
}

TEST (PitchDetector, ThePreparationTakesTheReferenceFromTheOptionsInWholeHertz)
{
    kvtest::EngineTestEnvironment env (48000.0, 256);
    RackSpace rack (env.context(), "Tuning");
    const auto node = (juce::uint32) rack.addPlugin (kvtest::internalDescription ("Pitch Detector"));
    auto* block = dynamic_cast<PitchDetectorAudioProcessor*> (rack.getProcessorForNode (node));
    ASSERT_NE (block, nullptr);

    struct Case { const char* option; double a4; };
    // The option is cut to whole hertz, not rounded, so 441.7 gives 441. The upper limit 480 is
    // still accepted, and text without a number ends at 440 just as 395 does.
    for (const auto& c : { Case { "441.7", 441.0 }, Case { "395", 440.0 }, Case { "480", 480.0 }, Case { "nonsense", 440.0 } })
    {
        env.options.setValue (OptionKeys::tunerA4Freq, c.option);
        // The option is read during preparation, so each new text needs another call.
        block->prepareToPlay (48000.0, 256);
        EXPECT_EQ (block->getA4(), c.a4) << c.option;
    }

    env.options.removeValue (OptionKeys::tunerA4Freq);
}

TEST (PitchDetector, AudioPassesUntouchedAndTheStateIsAnEmptyElement)
{
    PitchDetectorAudioProcessor block;
    block.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (1, 256);
    for (int i = 0; i < 256; ++i)
        buffer.setSample (0, i, (float) i / 256.0f - 0.5f);
    // processBlock works in place, so the copy has to be taken first. The ramp gives each sample
    // its own value, which would make a shift or a change of gain show.
    juce::AudioBuffer<float> original (buffer);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    block.processBlock (buffer, midi);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (buffer.getSample (0, i), original.getSample (0, i));
    EXPECT_EQ (midi.getNumEvents(), 1);
    EXPECT_FALSE (block.acceptsMidi());
    EXPECT_FALSE (block.producesMidi());
    EXPECT_EQ (block.getInputChannelName (0), "1");

    juce::MemoryBlock state;
    block.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PITCHDETECTORSTATE");
    // With no attributes in it, the state does not carry the A4 reference; a block in a rack takes
    // that from the options when it is prepared.
    EXPECT_EQ (xml->getNumAttributes(), 0);

    // Any state, readable or not, leaves the block as it was.
    const char junk[] = "VC2!\xff\xff\xff\x7fnot xml";
    block.setStateInformation (junk, (int) sizeof (junk));
    block.setStateInformation (nullptr, 0);
    block.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (block.getA4(), 440.0);

    juce::PluginDescription d;
    block.fillInPluginDescription (d);
    EXPECT_EQ (d.name, "Pitch Detector");
    EXPECT_EQ (d.descriptiveName, "PitchDetector");
    EXPECT_EQ (d.category, "Pitch");
    EXPECT_EQ (d.uniqueId, 4242);
    EXPECT_EQ (d.numInputChannels, 1);
    EXPECT_EQ (d.numOutputChannels, 1);

    std::unique_ptr<juce::AudioProcessorEditor> editor (block.createEditor());
    ASSERT_NE (dynamic_cast<PitchDetectorEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getWidth(), 100);
    EXPECT_EQ (editor->getHeight(), 150);
}
