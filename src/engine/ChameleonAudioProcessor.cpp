/*
 * Decides which buses a placeholder has and what it does with sound and state. The buses are
 * worked out by busesOf before the base class exists, from the stored layout or else from the
 * channel counts in the description. After that the constructor keeps the description and the
 * element for later readers. State bytes are copied in and handed back without being interpreted,
 * and processBlock changes only output channels that have no input.
 */
#include "engine/ChameleonAudioProcessor.h"

#include "base/DocumentNames.h"
#include "engine/ChameleonEditor.h"
#include "engine/ProcessorLayoutXml.h"

namespace
{
    /** The one parameter of a placeholder: named, always 0, without text. */
    class InertParameter : public juce::HostedAudioProcessorParameter
    {
    public:
        float getValue() const override                          { return 0.0f; }
        void setValue (float) override                           {}
        float getDefaultValue() const override                   { return 0.0f; }
        // Cut to the length asked for: a maximum of 5 gives "Param".
        juce::String getName (int maximumLength) const override  { return juce::String ("Parameter 0").substring (0, maximumLength); }
        juce::String getLabel() const override                   { return {}; }
        juce::String getText (float, int) const override         { return {}; }
        float getValueForText (const juce::String&) const override   { return 0.0f; }
        juce::String getParameterID() const override             { return "0"; }
    };

    juce::AudioChannelSet limited (const juce::AudioChannelSet& set)
    {
        // A set of 300 channels becomes 256 discrete ones and so loses its speaker arrangement; a
        // set of 256 or fewer keeps it.
        return set.size() > ChameleonAudioProcessor::maxChannels
                   ? juce::AudioChannelSet::discreteChannels (ChameleonAudioProcessor::maxChannels)
                   : set;
    }
}

// Static because it runs while the base class is being constructed, when no member of the block
// can be read yet.
juce::AudioProcessor::BusesProperties ChameleonAudioProcessor::busesOf (const juce::PluginDescription& d,
                                                                       const juce::XmlElement* processorElement)
{
    BusesProperties buses;
    const auto* layoutXml = processorElement != nullptr ? processorElement->getChildByName (DocumentNames::blockLayout) : nullptr;
    if (layoutXml != nullptr)
    {
        // The plug-in's own buses as it last had them: one bus per stored set.
        juce::AudioProcessor::BusesLayout layout;
        readProcessorLayoutXml (*layoutXml, layout);

        // The bus is named after the stored set, not after its limited form. The order of the sets
        // is kept, so bus indices match the stored layout.
        for (auto& set : layout.inputBuses)
            buses = buses.withInput (set.getDescription(), limited (set), ! set.isDisabled());

        for (auto& set : layout.outputBuses)
            buses = buses.withOutput (set.getDescription(), limited (set), ! set.isDisabled());

        // A layout element decides alone: once it is present, the channel counts of the
        // description are not consulted.
        return buses;
    }

    // The counts come from a file: keep them within what a block may have.
    const int numIns = juce::jlimit (0, maxChannels, d.numInputChannels);
    const int numOuts = juce::jlimit (0, maxChannels, d.numOutputChannels);

    if (numIns > 0)
        buses = buses.withInput ("Input", juce::AudioChannelSet::canonicalChannelSet (numIns), true);

    if (numOuts > 0)
        buses = buses.withOutput ("Output", juce::AudioChannelSet::canonicalChannelSet (numOuts), true);

    return buses;
}

// The order of initialisation matters: the buses and savedLayout both read processorElement, which
// is null once it has been moved into element. Members are initialised in the order the class
// declares them, so savedLayout must stay declared before element.
ChameleonAudioProcessor::ChameleonAudioProcessor (const juce::PluginDescription& d, bool waitingToLoad,
                                                  std::unique_ptr<juce::XmlElement> processorElement)
    : InternalPlugin (busesOf (d, processorElement.get())),
      loading (waitingToLoad ? 1 : 0),
      savedLayout (processorElement != nullptr && processorElement->getChildByName (DocumentNames::blockLayout) != nullptr),
      description (d),
      element (std::move (processorElement))
{
    addHostedParameter (std::make_unique<InertParameter>());
}

ChameleonAudioProcessor::~ChameleonAudioProcessor() = default;

void ChameleonAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Inputs pass through on their own channels; outputs without an input are silent.
    const int ins = getTotalNumInputChannels();
    const int outs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    // A buffer already marked as cleared is silent on all its channels, so nothing is left to do.
    if (buffer.hasBeenCleared())
        return;

    // With 2 inputs, 4 outputs and a buffer of 4 channels, channels 2 and 3 are cleared while 0
    // and 1 keep their input. With at least as many inputs as outputs the loop does not run.
    for (int c = ins; c < outs; ++c)
        buffer.clear (c, 0, buffer.getNumSamples());
}

void ChameleonAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A negative size counts as 0, since the cast would turn it into a huge one. Size 0 empties
    // the state; otherwise the bytes are copied, so the caller may free its data.
    state.replaceAll (data, (size_t) juce::jmax (0, sizeInBytes));
}

juce::AudioProcessorEditor* ChameleonAudioProcessor::createEditor()
{
    return new ChameleonEditor (*this);
}
