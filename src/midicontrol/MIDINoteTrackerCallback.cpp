#include "midicontrol/MIDINoteTrackerCallback.h"
#include "midicontrol/MIDIControlListener.h"

#include "base/MidiEventKey.h"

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

MidiEventKey MIDINoteTrackerCallback::getEventKey() const noexcept
{
    return MidiEventKey::of (message);
}
