#include "midicontrol/MIDIControlListener.h"

#include "app/LifecycleTrace.h"

MIDIControlListener::MIDIControlListener()   { LifecycleTrace::created ("MIDIControlListener"); }
MIDIControlListener::~MIDIControlListener()  { LifecycleTrace::deleted ("MIDIControlListener"); }

MIDIControlListenerCallback* MIDIControlListener::getGlobalActionTarget (int) const
{
    return nullptr;
}

void MIDIControlListener::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) {}
void MIDIControlListener::actionListenerCallback (const juce::String&) {}
