/*
 * Wraps a MIDI system exclusive message so that a script can index, print and compare it. Text
 * input replaces the held message whole, and the other methods only read it.
 */
#include "script/vm/SysexMessageManager.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "base/MusicalText.h"
#include "base/MidiMessageDescription.h"

SysexMessageManager::SysexMessageManager()
    : message (juce::MidiMessage::createSysExMessage (nullptr, 0))
{
}

void SysexMessageManager::initFromText (const juce::String& text)
{
    message = createSysexFromText (text);
}

int SysexMessageManager::getByte (int position) const
{
    const auto* data = message.getRawData();
    const int rawSize = message.getRawDataSize();
    // A message starting with F0 uses its raw size; anything else counts as the empty pair F0 F7.
    // For F0 41 F7, n is 3: position 1 gives 0x41 and position 3 is out of bounds.
    const int n = (rawSize > 0 && data[0] == 0xF0) ? rawSize : 2;

    if (position < 0 || position >= n)
    {
        ScriptRuntimeLog::writeToScriptLog ("Sysex index out of bounds");
        return 0;
    }

    if (position == 0)
        return 0xF0;

    if (position == n - 1)
        return 0xF7;

    return position < rawSize ? (int) data[position] : 0;
}

juce::String SysexMessageManager::describe() const
{
    return getMidiMessageDescription (message).removeCharacters (" ").toUpperCase();
}

int SysexMessageManager::compare (const KVSRTBaseObject& other) const
{
    const auto* otherSysex = dynamic_cast<const SysexMessageManager*> (&other);

    if (otherSysex == nullptr)
        return -1;

    const int sizeA = message.getRawDataSize();
    const int sizeB = otherSysex->message.getRawDataSize();

    if (sizeA != sizeB)
        return sizeA < sizeB ? -1 : 1;

    // Equal sizes are established above, so one length bounds both reads.
    return std::memcmp (message.getRawData(), otherSysex->message.getRawData(), (size_t) sizeA);
}
