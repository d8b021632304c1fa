/*
 * Keeps an input's name as UTF-8 and owns its callback table.
 */
#include "mididevice/MidiInputProxy.h"

MidiInputProxy::MidiInputProxy (const juce::String& name)
    : deviceName (name.toStdString())
{
}

MidiInputProxy::~MidiInputProxy()
{
    scriptCallbacks.reset();
}
