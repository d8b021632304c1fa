// A small VST3 plug-in built with JUCE's plug-in client, for the tests that host a
// plug-in as a performer would: a stereo gain with an editor of its own, and a tone.
//
// Output = (input + tone) x gain, where the tone is a 440 Hz sine of amplitude 0.25
// while any MIDI note is held. One parameter, "Gain" (linear 0..1, default 0.5, shown
// in dB). The editor is one tall vertical slider on the parameter. The state is the
// parameter tree as XML.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

namespace
{
// The layout, the slider attachment and the raw value lookup all find the parameter by this
// string, and saved states store it too. If it changes, a state saved earlier no longer brings its
// gain back.
constexpr const char* gainId = "gain";

// Runs inside GainTone's initialiser list, so it uses nothing of the processor and hands the
// finished layout over by value.
juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The stored value is linear and just its text is in decibels: 0.5 reads as "-6.0 dB" and 0 as
    // "-INF dB". Typed text goes back the other way, so "-6" becomes about 0.501.
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { gainId, 1 }, "Gain", juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f,
        juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction ([] (float v, int) { return juce::Decibels::toString (juce::Decibels::gainToDecibels (v), 1); })
            .withValueFromStringFunction ([] (const juce::String& t) { return juce::Decibels::decibelsToGain (t.getFloatValue()); })));
    return layout;
}

class GainEditor : public juce::AudioProcessorEditor
{
public:
    // The attachment gives the slider its range, text conversion and current value, and from then
    // on keeps slider and parameter in step.
    GainEditor (juce::AudioProcessor& p, juce::AudioProcessorValueTreeState& state)
        : juce::AudioProcessorEditor (p), attachment (state, gainId, slider)
    {
        slider.setName ("Gain");
        slider.setSliderStyle (juce::Slider::LinearVertical);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 90, 22);
        slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xffffb020));
        slider.setColour (juce::Slider::trackColourId, juce::Colour (0xff3aa0ff));
        addAndMakeVisible (slider);
        // Comes last because it triggers resized(), which places the slider.
        setSize (300, 240);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff20242c));
        g.setColour (juce::Colours::white);
        g.setFont (18.0f);
        g.drawText ("KV Test Gain", getLocalBounds().removeFromTop (36), juce::Justification::centred);
    }

    void resized() override
    {
        // A tall slider in the middle: 100..200 across, 40..230 down.
        slider.setBounds (100, 40, 100, 190);
    }

private:
    juce::Slider slider;
    // Declared after the slider so that it is destroyed first: it removes itself from the slider
    // as a listener and needs it alive for that.
    juce::AudioProcessorValueTreeState::SliderAttachment attachment;
};

class GainTone : public juce::AudioProcessor
{
public:
    GainTone()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          state (*this, nullptr, "KVTestGain", makeLayout())
    {
        // Looks the parameter up by name once, so that the audio callback has nothing left to do
        // but an atomic load.
        gain = state.getRawParameterValue (gainId);
    }

    const juce::String getName() const override   { return "KV Test Gain"; }
    bool acceptsMidi() const override              { return true; }
    bool producesMidi() const override             { return false; }
    double getTailLengthSeconds() const override   { return 0.0; }

    // Both sides must be exactly stereo, so a mono or disabled bus is refused.
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
            && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
    }

    // At 48000 Hz the step is 2 pi x 440 / 48000, about 0.0576 radians a sample or 109 samples a
    // cycle. Notes held before a restart are forgotten.
    void prepareToPlay (double sampleRate, int) override
    {
        step = juce::MathConstants<double>::twoPi * 440.0 / sampleRate;
        phase = 0.0;
        heldNotes = 0;
    }

    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // The whole block's MIDI is counted before any sample is made, so a note-on in mid-block
        // sounds from sample 0, and a note that starts and ends within one block is not heard.
        for (const auto m : midi)
        {
            const auto message = m.getMessage();
            // JUCE treats a note-on of velocity 0 as a note-off, so it reaches the second branch.
            // The test there keeps a stray note-off from taking the count below zero.
            if (message.isNoteOn())
                ++heldNotes;
            else if (message.isNoteOff() && heldNotes > 0)
                --heldNotes;
            else if (message.isAllNotesOff() || message.isAllSoundOff())
                heldNotes = 0;
        }

        // One load serves the whole block, so a change of the gain is heard from the next block
        // on.
        const float g = gain->load();
        const int channels = juce::jmin (2, buffer.getNumChannels());

        for (int s = 0; s < buffer.getNumSamples(); ++s)
        {
            float tone = 0.0f;
            if (heldNotes > 0)
            {
                tone = 0.25f * (float) std::sin (phase);
                // The phase moves just while a note sounds, so the next note goes on where the
                // last one stopped. Wrapping at 2 pi keeps the number small and the sine exact.
                phase = std::fmod (phase + step, juce::MathConstants<double>::twoPi);
            }

            // Both channels get the same tone sample, and the gain scales it as well: with a
            // silent input and a gain of 0.5 the peak is 0.125.
            for (int ch = 0; ch < channels; ++ch)
                buffer.setSample (ch, s, (buffer.getSample (ch, s) + tone) * g);
        }

        for (int ch = channels; ch < buffer.getNumChannels(); ++ch)
            buffer.clear (ch, 0, buffer.getNumSamples());
    }

    bool hasEditor() const override                      { return true; }
    juce::AudioProcessorEditor* createEditor() override   { return new GainEditor (*this, state); }

    int getNumPrograms() override                             { return 1; }
    int getCurrentProgram() override                          { return 0; }
    void setCurrentProgram (int) override                     {}
    const juce::String getProgramName (int) override          { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& data) override
    {
        // copyState() first brings pending parameter values into the tree, so the saved XML holds
        // the current gain.
        if (auto xml = state.copyState().createXml())
            copyXmlToBinary (*xml, data);
    }

    void setStateInformation (const void* data, int size) override
    {
        // A state that is not ours (or damaged) leaves the plug-in as it is.
        if (auto xml = getXmlFromBinary (data, size); xml != nullptr && xml->hasTagName (state.state.getType()))
            state.replaceState (juce::ValueTree::fromXml (*xml));
    }

private:
    juce::AudioProcessorValueTreeState state;
    // Points at a value owned by the tree above and is valid as long as that member lives.
    std::atomic<float>* gain = nullptr;
    int heldNotes = 0;
    double phase = 0.0, step = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainTone)
};
} // namespace

// JUCE's plug-in client calls this for each new instance and owns the result.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new GainTone();
}
