/*
 * Builds and ends a named MIDI input proxy and finds an open one by device name, giving nullptr
 * when the engine's device manager is missing or of another type.
 */
#include "script/host/MidiInputProxy.h"

#include "engine/EngineServices.h"
#include "mididevice/KVAudioDeviceManager.h"

MidiInputProxy::MidiInputProxy (const juce::String& name)
    : deviceName (name.toStdString())
{
}

MidiInputProxy::~MidiInputProxy()
{
    scriptCallbacks.reset();
}

MidiInputProxy* findMidiInputDeviceByName (const std::string& deviceName)
{
    if (auto* manager = dynamic_cast<KVAudioDeviceManager*> (EngineServices::getInstance().deviceManager))
        return manager->findOpenMidiInput (juce::String::fromUTF8 (deviceName.c_str()));

    return nullptr;
}
