// Real plug-ins loaded through JUCE's VST2 and VST3 formats: a synth from Debian's
// dpf-plugins-vst package, and the project's own small VST3 plug-in in its bundle.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// The largest absolute sample over all channels; a buffer without channels gives 0.
float peakOf (const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        peak = juce::jmax (peak, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));
    return peak;
}

// Accepts a file only if it holds exactly one plug-in. ADD_FAILURE records the failure but does
// not leave the test, so callers must check for null before they use the result.
std::unique_ptr<juce::AudioPluginInstance> loadOnly (juce::AudioPluginFormat& format, const juce::String& path,
                                                     double rate, int block)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, path);
    if (types.size() != 1)
    {
        ADD_FAILURE() << "expected one plug-in in " << path << ", found " << types.size();
        return {};
    }

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], rate, block, error);
    if (instance == nullptr)
        ADD_FAILURE() << "could not instantiate " << path << ": " << error;
    return instance;
}

// Runs blocks of the given input through the plug-in; returns the peak of the last block.
float render (juce::AudioPluginInstance& plugin, juce::MidiBuffer& midi, float inputLevel, int blocks, int block)
{
    // processBlock works in place: the same channels carry the input in and the output out, so the
    // buffer needs the larger of the two counts. A synth with no inputs and two outputs gets two
    // channels.
    const int channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, block);
    float peak = 0.0f;

    for (int b = 0; b < blocks; ++b)
    {
        // The buffer still holds the output of the previous block; channels beyond the inputs
        // would carry it back into the plug-in.
        buffer.clear();
        for (int ch = 0; ch < plugin.getTotalNumInputChannels(); ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), inputLevel, block);

        plugin.processBlock (buffer, midi);
        // The events belong to the first block only; left in, a note-on would be sent again with
        // every block. It also hands the caller an empty buffer to reuse for the next call.
        midi.clear();
        // Overwritten on each pass, so earlier blocks may still be settling, for example right
        // after a note-off, without affecting the result.
        peak = peakOf (buffer);
    }
    return peak;
}
} // namespace

TEST (PluginHosting, DebianVst2SynthSoundsOnANoteOn)
{
    const juce::File plugin ("/usr/lib/vst/Kars-vst.so");
    ASSERT_TRUE (plugin.existsAsFile()) << "dpf-plugins-vst is not installed";

    juce::VSTPluginFormat format;
    auto synth = loadOnly (format, plugin.getFullPathName(), 48000.0, 512);
    ASSERT_NE (synth, nullptr);
    EXPECT_TRUE (synth->getPluginDescription().isInstrument);

    synth->prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;

    EXPECT_LT (render (*synth, midi, 0.0f, 4, 512), 1.0e-4f) << "silent before any note";

    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 0);
    // Eight blocks of 512 samples are about 85 ms at 48 kHz, which gives the note time to rise.
    EXPECT_GT (render (*synth, midi, 0.0f, 8, 512), 0.01f) << "a note-on gives audio";

    synth->releaseResources();
}

TEST (PluginHosting, ProjectVst3PluginLoadsFromItsBundleAndProcesses)
{
    const juce::File bundle (KV_TEST_VST3_BUNDLE);
    // A VST3 bundle is a folder, hence not existsAsFile as for the VST2 file.
    ASSERT_TRUE (bundle.isDirectory());

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    // Must stop the test here, since types[0] is read next.
    ASSERT_EQ (types.size(), 1);
    EXPECT_EQ (types[0]->name, "KV Test Tone");
    EXPECT_EQ (types[0]->manufacturerName, "Korvane Tests");
    EXPECT_EQ (types[0]->pluginFormatName, "VST3");

    auto tone = loadOnly (format, bundle.getFullPathName(), 48000.0, 256);
    ASSERT_NE (tone, nullptr);
    ASSERT_EQ (tone->getTotalNumOutputChannels(), 2);
    ASSERT_EQ (tone->getParameters().size(), 1);
    EXPECT_EQ (tone->getParameters()[0]->getName (32), "Gain");

    tone->prepareToPlay (48000.0, 256);
    juce::MidiBuffer midi;

    EXPECT_NEAR (render (*tone, midi, 0.5f, 2, 256), 0.5f, 1.0e-6f) << "unity gain passes the input";

    // Parameter values are normalised to 0..1. Halving the gain turns the input of 0.5 into 0.25.
    tone->getParameters()[0]->setValueNotifyingHost (0.5f);
    EXPECT_NEAR (render (*tone, midi, 0.5f, 2, 256), 0.25f, 1.0e-6f) << "the gain parameter reaches the processor";

    midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
    // The input is silent, so whatever is measured here comes from the note.
    EXPECT_GT (render (*tone, midi, 0.0f, 4, 256), 0.2f) << "a note-on sounds the tone";
    midi.addEvent (juce::MidiMessage::noteOff (1, 69), 0);
    EXPECT_LT (render (*tone, midi, 0.0f, 2, 256), 1.0e-6f) << "the note-off silences it";

    // The state travels to a fresh instance.
    juce::MemoryBlock state;
    tone->getStateInformation (state);
    tone->releaseResources();

    auto copy = loadOnly (format, bundle.getFullPathName(), 48000.0, 256);
    ASSERT_NE (copy, nullptr);
    // The fresh instance would pass the input at unity; 0.25 below can only come from the gain of
    // 0.5 held in the state.
    copy->setStateInformation (state.getData(), (int) state.getSize());
    copy->prepareToPlay (48000.0, 256);
    EXPECT_NEAR (render (*copy, midi, 0.5f, 2, 256), 0.25f, 1.0e-6f);
    EXPECT_NEAR (copy->getParameters()[0]->getValue(), 0.5f, 1.0e-6f);
    copy->releaseResources();
}

// The plug-in made with JUCE's plug-in client: what a performer meets of it in the host
// (its name, its one parameter with its text, its own editor) and what a gig keeps of it.
TEST (PluginHosting, JuceMadeVst3GainHasItsEditorParameterToneAndState)
{
    const juce::File bundle (KV_TEST_GAIN_BUNDLE);
    ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    ASSERT_EQ (types.size(), 1);
    EXPECT_EQ (types[0]->name, "KV Test Gain");
    EXPECT_EQ (types[0]->manufacturerName, "Korvane Tests");
    EXPECT_FALSE (types[0]->isInstrument);

    auto gain = loadOnly (format, bundle.getFullPathName(), 48000.0, 256);
    ASSERT_NE (gain, nullptr);
    ASSERT_EQ (gain->getTotalNumInputChannels(), 2);
    ASSERT_EQ (gain->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (gain->acceptsMidi());
    // Only a lower bound, because just the first parameter is used from here on.
    ASSERT_GE (gain->getParameters().size(), 1);
    auto* parameter = gain->getParameters()[0];
    EXPECT_EQ (parameter->getName (32), "Gain");
    EXPECT_NEAR (parameter->getValue(), 0.5f, 1.0e-6f) << "the default";
    // 20 * log10 (0.5) is -6.02, shown with one decimal.
    EXPECT_EQ (parameter->getText (0.5f, 32), "-6.0 dB");

    // Its own editor, not the host's generic one.
    ASSERT_TRUE (gain->hasEditor());
    {
        // The caller owns the editor, and it has to be deleted before its processor; the inner
        // scope sees to that.
        std::unique_ptr<juce::AudioProcessorEditor> editor (gain->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor.get()), nullptr);
        EXPECT_EQ (editor->getWidth(), 300);
        EXPECT_EQ (editor->getHeight(), 240);
    }

    gain->prepareToPlay (48000.0, 256);
    juce::MidiBuffer midi;
    EXPECT_NEAR (render (*gain, midi, 0.5f, 2, 256), 0.25f, 1.0e-3f) << "half gain by default";

    // The parameter reaches the processor; a held note sounds the tone through the gain.
    parameter->setValueNotifyingHost (1.0f);
    EXPECT_NEAR (render (*gain, midi, 0.5f, 2, 256), 0.5f, 1.0e-3f);
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
    EXPECT_NEAR (render (*gain, midi, 0.0f, 8, 256), 0.25f, 0.01f) << "a note-on sounds the tone";
    midi.addEvent (juce::MidiMessage::noteOff (1, 69), 0);
    EXPECT_LT (render (*gain, midi, 0.0f, 2, 256), 1.0e-6f) << "the note-off silences it";

    // Differs from the default of 0.5 and from the 1.0 set before, so a copy that shows 0.25 has
    // taken it from the state.
    parameter->setValueNotifyingHost (0.25f);
    juce::MemoryBlock state;
    gain->getStateInformation (state);
    gain->releaseResources();

    // A fresh instance takes the state; a damaged state leaves it as it was.
    auto copy = loadOnly (format, bundle.getFullPathName(), 48000.0, 256);
    ASSERT_NE (copy, nullptr);
    const char junk[] = "not a state";
    // sizeof counts the terminating zero too, so 12 bytes go in. The value must still be the
    // default afterwards.
    copy->setStateInformation (junk, (int) sizeof (junk));
    EXPECT_NEAR (copy->getParameters()[0]->getValue(), 0.5f, 1.0e-6f);
    copy->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (copy->getParameters()[0]->getValue(), 0.25f, 1.0e-6f);
    copy->prepareToPlay (48000.0, 256);
    // 0.5 in, times the restored 0.25, gives 0.125.
    EXPECT_NEAR (render (*copy, midi, 0.5f, 2, 256), 0.125f, 1.0e-3f);
    copy->releaseResources();
}
