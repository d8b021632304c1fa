#include "midicontrol/MIDINoteTrackerCallback.h"
#include "midicontrol/MIDIControlListener.h"

#include "base/MidiEventIdentity.h"

MIDINoteTrackerCallback::MIDINoteTrackerCallback (const juce::String& name, const juce::MidiMessage& m,
                                                  MIDINoteTrackerListener* t)
    : deviceName (name), message (m), target (t)
{
}

MIDINoteTrackerCallback::~MIDINoteTrackerCallback()
{
    if (auto* listener = MIDIControlListener::getApplicationListener())
        listener->removeNoteTrackerCallback (this);
}

juce::String MIDINoteTrackerCallback::getIdentity() const
{
    return getMidiEventIdentity (deviceName, message);
}
