#include "app/GlobalsScriptMidiDevices.h"

#include "app/Globals.h"
#include "widgets/VantorWidget.h"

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
    return VantorWidget::reflectedMidiSender != nullptr && VantorWidget::reflectedMidiSender (outputName, message);
}
