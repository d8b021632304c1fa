/*
 * Stands in for an internal block described by a Kind record: the constructor turns the record's
 * channel counts into buses, and fillInPluginDescription reports the same record to the host side.
 * Audio is handled in place, and saved state is kept as raw bytes that are never interpreted.
 */
#include "engine/InternalBlockPlaceholder.h"

juce::AudioProcessor::BusesProperties InternalBlockPlaceholder::busesFor (const Kind& kind)
{
    BusesProperties buses;

    // A count of 0 adds no bus at all rather than an empty one; 1 gives a mono bus and 2 a stereo
    // one.
    if (kind.numInputs > 0)
        buses = buses.withInput ("Input", juce::AudioChannelSet::canonicalChannelSet (kind.numInputs), true);

    if (kind.numOutputs > 0)
        buses = buses.withOutput ("Output", juce::AudioChannelSet::canonicalChannelSet (kind.numOutputs), true);

    return buses;
}

// The buses are built from the parameter k because the member kind is not yet initialised while
// the base is constructed.
InternalBlockPlaceholder::InternalBlockPlaceholder (const Kind& k)
    : InternalPlugin (busesFor (k)), kind (k)
{
}

InternalBlockPlaceholder::~InternalBlockPlaceholder() = default;

void InternalBlockPlaceholder::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Inputs pass to the same outputs; outputs without an input are silent.
    for (int c = getTotalNumInputChannels(); c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());

    if (! kind.midiOut)
        midi.clear();
}

void InternalBlockPlaceholder::setStateInformation (const void* data, int sizeInBytes)
{
    // A negative size counts as 0, since the cast to size_t would otherwise turn it into a huge
    // length.
    state.replaceAll (data, (size_t) juce::jmax (0, sizeInBytes));
}

void InternalBlockPlaceholder::fillInPluginDescription (juce::PluginDescription& d) const
{
    d.name = kind.name;
    d.descriptiveName = kind.descriptiveName;
    d.pluginFormatName = formatName;
    d.category = kind.category;
    d.manufacturerName = manufacturerName;
    d.version = "1.0";
    d.fileOrIdentifier = kind.identifier;
    d.uniqueId = d.deprecatedUid = kind.uid;
    d.isInstrument = kind.instrument;
    d.numInputChannels = getTotalNumInputChannels();
    d.numOutputChannels = getTotalNumOutputChannels();
    d.lastFileModTime = {};
    d.lastInfoUpdateTime = {};
    d.hasSharedContainer = false;
}
