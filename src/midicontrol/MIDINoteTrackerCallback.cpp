/*
 * Fills in the record of an awaited release, derives its key from the message on request and
 * unregisters it on destruction.
 */
#include "midicontrol/MIDINoteTrackerCallback.h"
#include "midicontrol/MIDIControlListener.h"

#include "base/MidiEventKey.h"

MIDINoteTrackerCallback::MIDINoteTrackerCallback (MIDIControlListener& owner, const juce::String& name,
                                                  const juce::MidiMessage& m, MIDINoteTrackerListener* t)
    : deviceName (name), message (m), target (t), listener (owner)
{
}

MIDINoteTrackerCallback::~MIDINoteTrackerCallback()
{
    // Members are destroyed after this body, so getEventKey still works during the removal.
    listener.removeNoteTrackerCallback (this);
}

MidiEventKey MIDINoteTrackerCallback::getEventKey() const noexcept
{
    return MidiEventKey::of (message);
}
