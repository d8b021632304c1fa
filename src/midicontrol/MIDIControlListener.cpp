#include "midicontrol/MIDIControlListener.h"
#include "midicontrol/MidiMonitorSink.h"

#include "base/AppProperties.h"
#include "base/LifecycleTrace.h"
#include "engine/EngineServices.h"

MIDIControlListener::MIDIControlListener()
{
    LifecycleTrace::created ("MIDIControlListener");

    for (int i = 0; i < numGlobalActions; ++i)
        globalActions.add (new GlobalMIDIListener (i));
}

MIDIControlListener::~MIDIControlListener()
{
    LifecycleTrace::deleted ("MIDIControlListener");
}

MIDIControlListenerCallback* MIDIControlListener::getGlobalActionTarget (int action) const
{
    return globalActions[action];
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

void MIDIControlListener::setGlobalRackspaceMaps (MidiAssignmentMap* assignments, ConsumedMidiEventMap* consumedEvents)
{
    const juce::ScopedLock sl (EngineServices::getInstance().getMidiCallbackLock());
    globalAssignments = assignments;
    globalConsumedEvents = consumedEvents;
}

MidiAssignmentMap* MIDIControlListener::getGlobalAssignments() const
{
    const juce::ScopedLock sl (EngineServices::getInstance().getMidiCallbackLock());
    return globalAssignments;
}

void MIDIControlListener::handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message)
{
    // The global MIDI monitor lists every message first, while it is open.
    if (auto* sink = MidiMonitorSink::getGlobalMonitor())
        if (sink->isMonitoringMidi())
            sink->addMonitoredMidi (deviceName.isEmpty() ? juce::String ("Unknown") : deviceName, message);
}
void MIDIControlListener::actionListenerCallback (const juce::String&) {}

MIDIControlListener::GlobalMIDIListener::GlobalMIDIListener (int actionNumber)
    : action (actionNumber)
{
    isGlobal = true;
}

juce::String MIDIControlListener::GlobalMIDIListener::getControlName() const
{
    return getGlobalActionKey (action);
}

void MIDIControlListener::saveGlobalActionAssignment (AppProperties& store, int action) const
{
    if (auto* target = getGlobalActionTarget (action))
        store.saveGlobalActionMidiAssignment (action, target->getStoredAssignment());
}

void MIDIControlListener::saveAllGlobalActionAssignments (AppProperties& store) const
{
    for (int action : AppProperties::getGlobalActionOrder())
        saveGlobalActionAssignment (store, action);
}

void MIDIControlListener::restoreGlobalActionAssignment (const AppProperties& store, int action)
{
    if (getGlobalActionKey (action).isEmpty())
        return;

    if (auto* target = getGlobalActionTarget (action))
        target->assignStoredAssignment (readGlobalActionMidiAssignment (store, action));
}
