#include "internalplugins/MIDIMonitorProcessor.h"

#include "base/XmlFileReader.h"
#include "internalplugins/MIDIMonitorProcessorEditor.h"
#include "ui/MIDIMonitorPanel.h"

namespace
{
    const juce::Identifier stateTag ("PLUGINSTATE");
}

namespace
{
    const InternalBlockProcessor::BlockDescription description { "MIDI Monitor", "MIDI Utility", "424262", 424252, 0, 1, true, true };
}

MIDIMonitorProcessor::MIDIMonitorProcessor()
    : InternalBlockProcessor (BusesProperties(), description)
{
}

MIDIMonitorProcessor::~MIDIMonitorProcessor() = default;

void MIDIMonitorProcessor::attachPanel (MIDIMonitorPanel* newPanel)
{
    const juce::ScopedLock sl (getCallbackLock());
    panel = newPanel;
}

void MIDIMonitorProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    setPlayConfigDetails (0, 0, sampleRate, maximumBlockSize);
}

void MIDIMonitorProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    auto* shown = panel.load();

    if (shown == nullptr)
        return;

    for (const auto metadata : midi)
        shown->addMidiMessage (blockName, metadata.data, metadata.numBytes);
}

juce::AudioProcessorEditor* MIDIMonitorProcessor::createEditor()
{
    return new MIDIMonitorProcessorEditor (*this);
}

void MIDIMonitorProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement xml (stateTag);
    xml.setAttribute ("SHOWSYSEXINDICES", showSysexIndices ? "1" : "0");
    copyXmlToBinary (xml, destData);
}

void MIDIMonitorProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = parseXmlStateBlock (data, (size_t) juce::jmax (0, sizeInBytes));

    if (xml != nullptr && xml->getTagName().equalsIgnoreCase (stateTag.toString()))
        showSysexIndices = xml->getBoolAttribute ("SHOWSYSEXINDICES", false);
}
