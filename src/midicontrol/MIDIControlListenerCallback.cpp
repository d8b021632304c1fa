#include "midicontrol/MIDIControlListenerCallback.h"

#include "base/MidiEventIdentity.h"

MIDIControlListenerCallback::MIDIControlListenerCallback() = default;
MIDIControlListenerCallback::~MIDIControlListenerCallback() = default;

void MIDIControlListenerCallback::assignMidiMessage (const juce::MidiMessage& message,
                                                     const juce::String& identity,
                                                     const juce::String& device,
                                                     juce::uint64 aliasUid,
                                                     MidiAssignmentMap*,
                                                     ConsumedMidiEventMap*,
                                                     bool momentaryFlag)
{
    midiSource = identity == "(not assigned yet)" ? juce::String() : identity;
    midiDevice = device;
    learnedMessage = message;
    midiData = getMidiMessageKey (message);

    // Notes are stored as the event itself with a fixed velocity, so that note on and
    // note off of one key stay apart.
    const auto lower = identity.toLowerCase();
    const bool noteOn = lower.contains (" note on");
    if (noteOn || lower.contains (" note off"))
    {
        const auto* raw = message.getRawData();
        const int size = message.getRawDataSize();
        const int first = size > 0 ? raw[0] : 0;
        const int channelNibble = first >= 0xf0 ? 0 : (first & 0x0f);
        const int note = size > 1 ? (raw[1] & 0x7f) : 0;
        learnedMessage = juce::MidiMessage ((noteOn ? 0x90 : 0x80) | channelNibble, note, 64);
    }

    momentary = momentaryFlag;
    rigId = aliasUid;
}

void MIDIControlListenerCallback::clearAssignment (MIDIControlListenerCallback& callback)
{
    callback.assignMidiMessage (juce::MidiMessage (0xf0, 0xf7), {}, {}, 0, nullptr, nullptr, false);
}

void MIDIControlListenerCallback::resolveRigAlias (MidiAssignmentMap*, ConsumedMidiEventMap*)
{
}

GlobalActionMidiAssignment MIDIControlListenerCallback::getStoredAssignment() const
{
    GlobalActionMidiAssignment a;
    a.message = learnedMessage;
    a.identity = midiSource;
    a.device = midiDevice;
    a.momentary = momentary;
    a.alias = rigId;
    a.data = midiData;
    return a;
}

void MIDIControlListenerCallback::assignStoredAssignment (const GlobalActionMidiAssignment& a)
{
    assignMidiMessage (a.message, a.identity, a.device, a.alias, nullptr, nullptr, a.momentary);
}
