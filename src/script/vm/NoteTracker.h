#pragma once

#include "script/vm/KVSRTBaseObject.h"
#include "script/vm/MidiEventTracker.h"

#include <juce_audio_basics/juce_audio_basics.h>

class KVScriptletBlock;

/*
    The run-time object behind the script type "NoteTracker": the held notes of a
    script, which it counts from note messages and releases when asked, with one
    note-off per held note-on.

    Used by the thread that runs the script; takes its storage from a pool of its own.
*/
class NoteTracker : public KVSRTBaseObject
{
public:
    NoteTracker() = default;

    /** Counts a note message (MidiEventTracker::update). */
    void update (const juce::MidiMessage& message) noexcept     { notes.update (message); }

    /** Calls send (note-off) once per held note-on, ascending, on the channel (1..16,
        clamped), then forgets every held note. */
    template <typename Send>
    void releaseAll (int channel, Send&& send)
    {
        notes.releaseAll ([&] (int note) { send (makeNoteOff (note, channel)); }, [] {});
    }

    /** releaseAll into the scriptlet block's output (the block being processed). */
    void sendNoteOffsViaScriptlet (KVScriptletBlock* scriptlet, int channel)   { releaseViaScriptlet (notes, scriptlet, channel); }

    /** Sends a note-off on the channel for every held note-on of the notes into the
        scriptlet block's output, then forgets them; nothing (and they stay) without a
        block, or once the block is going. */
    static void releaseViaScriptlet (MidiEventTracker& notes, KVScriptletBlock* scriptlet, int channel);

    /** The note-off this system sends for a held note: a note-on of velocity 0 on the
        channel (below 1 is 1, above 16 is 16), stamped now. */
    static juce::MidiMessage makeNoteOff (int note, int channel);

    MidiEventTracker notes;

    juce::String describe() const override;

    KV_DECLARE_POOLED_ALLOCATION (NoteTracker)

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteTracker)
};
