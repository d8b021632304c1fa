#pragma once

#include "script/vm/KVSRTBaseObject.h"
#include <juce_audio_basics/juce_audio_basics.h>

/*
    A system exclusive message held by a script: the object behind sysex variables,
    sysex constants and the argument of sysex callbacks. It starts as the empty
    message F0 F7.

    Two sysex objects are equal objects exactly when their bytes are equal; a shorter
    message is the smaller.

    Used by the thread that runs the script.
*/
class SysexMessageManager : public KVSRTBaseObject
{
public:
    SysexMessageManager();

    /** Holds a copy of the message. */
    explicit SysexMessageManager (const juce::MidiMessage& m) : message (m) {}

    /** The message becomes the system exclusive message written as hexadecimal text
        (blanks, "0x", "#" and ";" removed, digit pairs to bytes, framed by F0 F7). */
    void initFromText (const juce::String& text);

    /** The byte at a position 0 to n - 1, n being the raw size when the message starts
        with F0 (2 otherwise): position 0 gives 240, n - 1 gives 247. Any other position
        writes "Sysex index out of bounds" to the script log and gives 0. */
    int getByte (int position) const;

    /** The message's description with every blank removed, in upper case. */
    juce::String describe() const override;

    /** Fewer raw bytes is smaller; equal sizes compare the bytes as unsigned values. */
    int compare (const KVSRTBaseObject& other) const override;

    /** The message. */
    juce::MidiMessage message;

    KV_DECLARE_POOLED_ALLOCATION (SysexMessageManager)

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SysexMessageManager)
};
