#include "midi/MIDIMessageReceiver.h"
#include "base/XmlFileReader.h"

#include "base/NotificationNames.h"

#include "engine/EngineServices.h"
#include "mididevice/KVAudioDeviceManager.h"

namespace
{
    KVAudioDeviceManager* midiDeviceManager()
    {
        return dynamic_cast<KVAudioDeviceManager*> (EngineServices::getInstance().deviceManager);
    }
}

MIDIMessageReceiver::MIDIMessageReceiver (const juce::String& device)
    : InternalPlugin (BusesProperties()), deviceName (device)
{
    collector.reset (44100.0);
}

MIDIMessageReceiver::~MIDIMessageReceiver()
{
    // Takes the MIDI lock: no input is inside this block once it returns.
    unregisterMidiInputCallback();
    cancelPendingUpdate();
}

void MIDIMessageReceiver::registerMidiInputCallback()
{
    unregisterMidiInputCallback();

    if (deviceName.isEmpty() || deviceName == "OSC")
        return;

    collector.reset (getSampleRate() > 0 ? getSampleRate() : 44100.0);

    if (auto* manager = midiDeviceManager())
    {
        manager->addMidiInputDeviceCallback (deviceName == "OMNI" ? juce::String() : deviceName, this);
        registered = true;
    }
}

void MIDIMessageReceiver::unregisterMidiInputCallback()
{
    if (! registered)
        return;

    registered = false;

    if (auto* manager = midiDeviceManager())
        manager->removeMidiInputDeviceCallback ({}, this);
}

void MIDIMessageReceiver::rackspaceActivated()     { registerMidiInputCallback(); }
void MIDIMessageReceiver::rackspaceDeactivated()   { unregisterMidiInputCallback(); }
void MIDIMessageReceiver::blockDuplicated()        { registerMidiInputCallback(); }

void MIDIMessageReceiver::handleIncomingMidiMessage (const juce::String&, const juce::MidiMessage& message)
{
    // Blocked messages and those a script callback takes go no further.
    if (MidiEventScriptCallbackSystem::dispatchWithBlocking (&scriptCallbacks, *this, message))
        return;

    injectMessage (message);
}

const juce::String MIDIMessageReceiver::getName() const
{
    if (deviceName.isEmpty())
        return baseName;

    if (deviceName == "OMNI" || deviceName == "OSC")
        return juce::String (baseName) + " (" + deviceName + ")";

    return juce::String (baseName) + " (" + deviceName + ")";
}

void MIDIMessageReceiver::setMidiInputDevice (const juce::String& newDeviceName)
{
    const bool wasRegistered = registered;
    unregisterMidiInputCallback();
    deviceName = newDeviceName;

    if (wasRegistered)
        registerMidiInputCallback();

    updateHostDisplay();
}

void MIDIMessageReceiver::injectMessage (const juce::MidiMessage& message)
{
    auto m = message;
    m.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    collector.addMessageToQueue (m);
}

void MIDIMessageReceiver::prepareToPlay (double sampleRate, int)
{
    collector.reset (sampleRate > 0 ? sampleRate : 44100.0);
}

void MIDIMessageReceiver::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    midi.clear();

    // The graph's MIDI buffers start small; grow this one once, in the first blocks,
    // rather than whenever a burst of messages arrives.
    midi.ensureSize (4096);

    if (sendAllNotesOff.exchange (false))
    {
        for (int ch = 1; ch <= 16; ++ch)
            midi.addEvent (juce::MidiMessage::allNotesOff (ch), 0);

        for (auto& channel : noteOn)
            for (auto& n : channel)
                n = false;

        heldNotes = 0;
    }

    collector.removeNextBlockOfMessages (midi, buffer.getNumSamples());

    int held = heldNotes.load (std::memory_order_relaxed);

    for (const auto metadata : midi)
    {
        const auto m = metadata.getMessage();
        const int ch = juce::jlimit (1, 16, m.getChannel()) - 1;

        if (m.isNoteOn() && ! noteOn[ch][m.getNoteNumber()])
        {
            noteOn[ch][m.getNoteNumber()] = true;
            ++held;
        }
        else if (m.isNoteOff() && noteOn[ch][m.getNoteNumber()])
        {
            noteOn[ch][m.getNoteNumber()] = false;
            --held;
        }
        else if (m.isAllNotesOff() || m.isAllSoundOff())
        {
            for (auto& n : noteOn[ch])
                if (n)
                {
                    n = false;
                    --held;
                }
        }
    }

    heldNotes.store (held, std::memory_order_relaxed);

    if (pendingBypass.exchange (false))
    {
        suspendProcessing (true);
        triggerAsyncUpdate();
    }
}

void MIDIMessageReceiver::handleAsyncUpdate()
{
    EngineServices::getInstance().broadcast (NotificationNames::pluginBypassChanged);
}

void MIDIMessageReceiver::reset()
{
    sendAllNotesOff = true;
}

bool MIDIMessageReceiver::resetBlockState (bool holdover)
{
    if (holdover)
        return heldNotes.load() > 0;

    reset();
    return false;
}

bool MIDIMessageReceiver::registerOSCHandlers (const juce::String&)
{
    return false;
}

void MIDIMessageReceiver::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement xml ("MIDIIN");
    xml.setAttribute ("device", deviceName);
    copyXmlToBinary (xml, destData);
}

void MIDIMessageReceiver::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = parseXmlStateBlock (data, (size_t) juce::jmax (0, sizeInBytes)))
        if (xml->hasTagName ("MIDIIN") && xml->hasAttribute ("device"))
            deviceName = xml->getStringAttribute ("device");
}

void MIDIMessageReceiver::fillInPluginDescription (juce::PluginDescription& d) const
{
    d.name = getName();
    d.descriptiveName = deviceName;
    d.pluginFormatName = formatName;
    d.category = "MIDI IN Processor";
    d.manufacturerName = manufacturerName;
    d.version = "1.0";
    d.fileOrIdentifier = "424242";
    d.uniqueId = d.deprecatedUid = 424242;
    d.isInstrument = false;
    d.numInputChannels = 0;
    d.numOutputChannels = 0;
    d.lastFileModTime = {};
    d.lastInfoUpdateTime = {};
    d.hasSharedContainer = false;
}

bool MIDIMessageReceiver::deferBypass()
{
    const juce::ScopedLock sl (getCallbackLock());
    pendingBypass = true;
    return true;
}
