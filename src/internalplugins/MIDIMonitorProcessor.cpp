/*
 * Shows passing MIDI in an attached panel: processBlock hands each event to the panel that
 * attachPanel last set and leaves the buffer unchanged, so output mirrors input.
 */
#include "internalplugins/MIDIMonitorProcessor.h"

#include "internalplugins/MIDIMonitorProcessorEditor.h"
#include "ui/MIDIMonitorPanel.h"

namespace
{
    const InternalBlockProcessor::BlockDescription description { "MIDI Monitor", "MIDI Utility", "424262", 424252, 0, 1, true, true };
    const InternalBlockProcessor::BlockTraits traits { "PLUGINSTATE", true, true, "MIDI Input - messages to be monitored", "MIDI Output mirrors incoming MIDI messages" };
}

MIDIMonitorProcessor::MIDIMonitorProcessor()
    : InternalBlockProcessor (BusesProperties(), description, traits)
{
}

MIDIMonitorProcessor::~MIDIMonitorProcessor() = default;

void MIDIMonitorProcessor::attachPanel (MIDIMonitorPanel* newPanel)
{
    // Waits for a block running under this lock, so the old panel is out of use there once the
    // call returns.
    const juce::ScopedLock sl (getCallbackLock());
    panel = newPanel;
}

void MIDIMonitorProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    // Read once, so the null test and the loop use the same pointer.
    auto* shown = panel.load();

    if (shown == nullptr)
        return;

    // The data pointer refers to bytes inside the buffer, valid only during this callback.
    for (const auto metadata : midi)
        shown->addMidiMessage (blockName, metadata.data, metadata.numBytes);
}

juce::AudioProcessorEditor* MIDIMonitorProcessor::createEditor()
{
    return new MIDIMonitorProcessorEditor (*this);
}

void MIDIMonitorProcessor::writeState (juce::XmlElement& xml) const
{
    xml.setAttribute ("SHOWSYSEXINDICES", showSysexIndices ? "1" : "0");
}

void MIDIMonitorProcessor::readState (const juce::XmlElement& xml)
{
    // State lacking the attribute turns the setting off, whatever it was before.
    showSysexIndices = xml.getBoolAttribute ("SHOWSYSEXINDICES", false);
}
