#include "app/GlobalsScriptMidiDevices.h"

#include "app/Globals.h"
#include "app/ApplicationWidgetHost.h"

juce::StringArray GlobalsScriptMidiDevices::getInputNames()
{
    auto* globals = Globals::getInstanceIfExists();
    return globals != nullptr ? globals->getMidiInputNames() : juce::StringArray();
}

juce::StringArray GlobalsScriptMidiDevices::getOutputNames()
{
    auto* globals = Globals::getInstanceIfExists();
    return globals != nullptr ? globals->getMidiOutputNames() : juce::StringArray();
}

bool GlobalsScriptMidiDevices::sendNow (const juce::String& outputName, const juce::MidiMessage& message)
{
    // The same road a widget's reflected value takes: the shared open output, the monitor.
    return ApplicationWidgetHost::sendToOpenMidiOutput (outputName, message);
}
