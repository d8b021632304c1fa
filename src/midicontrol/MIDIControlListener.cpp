#include "midicontrol/MIDIControlListener.h"

#include "app/LifecycleTrace.h"
#include "engine/EngineServices.h"

MIDIControlListener::MIDIControlListener()   { LifecycleTrace::created ("MIDIControlListener"); }
MIDIControlListener::~MIDIControlListener()  { LifecycleTrace::deleted ("MIDIControlListener"); }

MIDIControlListenerCallback* MIDIControlListener::getGlobalActionTarget (int) const
{
    return nullptr;
}

void MIDIControlListener::setActiveRackspaceMaps (MidiAssignmentMap* assignments, ConsumedMidiEventMap* consumedEvents)
{
    const juce::ScopedLock sl (EngineServices::getInstance().getMidiCallbackLock());
    activeAssignments = assignments;
    activeConsumedEvents = consumedEvents;
}

MidiAssignmentMap* MIDIControlListener::getActiveAssignments() const
{
    const juce::ScopedLock sl (EngineServices::getInstance().getMidiCallbackLock());
    return activeAssignments;
}

ConsumedMidiEventMap* MIDIControlListener::getActiveConsumedEvents() const
{
    const juce::ScopedLock sl (EngineServices::getInstance().getMidiCallbackLock());
    return activeConsumedEvents;
}

void MIDIControlListener::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) {}
void MIDIControlListener::actionListenerCallback (const juce::String&) {}
