#include "midi/MIDIMessageSender.h"
#include "base/XmlFileReader.h"

MIDIMessageSender::MIDIMessageSender (const juce::String& device)
    : InternalPlugin (BusesProperties()), deviceName (device)
{
}

MIDIMessageSender::~MIDIMessageSender() = default;

const juce::String MIDIMessageSender::getName() const
{
    if (deviceName.isEmpty())
        return baseName;

    return juce::String (baseName) + " (" + deviceName + ")";
}

void MIDIMessageSender::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    messagesReceived += midi.getNumEvents();
    midi.clear();
}

void MIDIMessageSender::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement xml ("MIDIOUT");
    xml.setAttribute ("device", deviceName);
    copyXmlToBinary (xml, destData);
}

void MIDIMessageSender::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = parseXmlStateBlock (data, (size_t) juce::jmax (0, sizeInBytes)))
        if (xml->hasTagName ("MIDIOUT") && xml->hasAttribute ("device"))
            deviceName = xml->getStringAttribute ("device");
}

void MIDIMessageSender::fillInPluginDescription (juce::PluginDescription& d) const
{
    d.name = getName();
    d.descriptiveName = deviceName;
    d.pluginFormatName = formatName;
    d.category = "MIDI OUT Processor";
    d.manufacturerName = manufacturerName;
    d.version = "1.0";
    d.fileOrIdentifier = "434343";
    d.uniqueId = d.deprecatedUid = 434343;
    d.isInstrument = false;
    d.numInputChannels = 0;
    d.numOutputChannels = 0;
    d.lastFileModTime = {};
    d.lastInfoUpdateTime = {};
    d.hasSharedContainer = false;
}

void MIDIMessageSender::outputDeviceUnavailable (const juce::String& unavailableDevice)
{
    if (deviceName != unavailableDevice)
        return;

    const juce::ScopedLock sl (outputLock);
    output = nullptr;
}
