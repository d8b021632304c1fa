/*
 * Builds the note-offs for held notes and sends them into a scriptlet's output.
 */
#include "script/vm/NoteTracker.h"
#include "script/vm/KVScriptletBlock.h"
#include "script/vm/KVSRTObjectRegistry.h"

juce::MidiMessage NoteTracker::makeNoteOff (int note, int channel)
{
    // The clamp keeps the status byte within 0x90..0x9F: channel 16 gives 0x9F, and channel 20
    // gives the same.
    juce::MidiMessage m ((juce::uint8) (0x90 + juce::jlimit (1, 16, channel) - 1), (juce::uint8) (note & 0x7f), (juce::uint8) 0);
    m.setTimeStamp (juce::Time::getMillisecondCounterHiRes());
    return m;
}

// The registry check comes before releaseAll, which forgets the notes, so without a block they
// stay held.
void NoteTracker::releaseViaScriptlet (MidiEventTracker& notes, KVScriptletBlock* scriptlet, int channel)
{
    // A block that is going (it leaves the registry first) is sent nothing.
    if (KVSRTObjectRegistry::contains (scriptlet, KVSRTObjectRegistry::Kind::scriptlet))
        notes.releaseAll ([&] (int note) { scriptlet->scheduleMidiMessage (makeNoteOff (note, channel), 0.0); }, [] {});
}

juce::String NoteTracker::describe() const
{
    return "NoteTracker: NotesPendingCount = " + juce::String (notes.getNumHeldNotes());
}
