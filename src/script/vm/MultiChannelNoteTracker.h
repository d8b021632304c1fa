#pragma once

#include "script/vm/KVSRTBaseObject.h"
#include "script/vm/MidiEventTracker.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/*
    The run-time object behind the script type "MultiChannelNoteTracker": the held
    notes of a script per channel index (0 for system messages, 1..16 for the MIDI
    channels) and the range of channels seen.

    The tracker's own message handling (handleMessage) counts note-ons, note-offs and
    the sustain pedal (controller 64) by status byte; update is the older note-only
    counting. A channel outside 0..16 changes and reports nothing.

    Used by the thread that runs the script; takes its storage from a pool of its own.
*/
class MultiChannelNoteTracker : public KVSRTBaseObject
{
public:
    static constexpr int numChannelIndexes = 17;

    MultiChannelNoteTracker() = default;

    /** The tracker's handling of any message: note-on (velocity 0 as a note-off),
        note-off and controller 64 are counted on their channel; others change nothing. */
    void handleMessage (const juce::MidiMessage& message) noexcept;

    /** Counts a note message (see the script function MultiChannelNoteTracker_GotNote). */
    void update (const juce::MidiMessage& message) noexcept;

    void noteOn (int note, int channel) noexcept;
    void noteOff (int note, int channel) noexcept;

    /** The tracker of a channel index, or nullptr outside 0..16. */
    MidiEventTracker* getChannel (int channel) noexcept;
    const MidiEventTracker* getChannel (int channel) const noexcept;

    /** Held notes of a channel 1..16; 0 for any other channel. */
    int getPendingNoteCount (int channel) const noexcept;

    /** Forgets a channel's held notes; a channel at either end of the channel range
        moves that end inward. */
    void clearChannel (int channel) noexcept;

    /** For channels 1..16 in order, send (note-off) once per held note-on on that
        channel; then forgets everything. */
    template <typename Send>
    void releaseAll (Send&& send)
    {
        for (int c = 1; c < numChannelIndexes; ++c)
            channels[(size_t) c].releaseAll ([&] (int note) { send (makeNoteOff (note, c)); }, [] {});

        clear();
    }

    /** Forgets everything; the channel range becomes empty (17, 0). */
    void clear() noexcept;

    int getLowestChannel() const noexcept     { return lowestChannel; }
    int getHighestChannel() const noexcept    { return highestChannel; }

    juce::String describe() const override;

    KV_DECLARE_POOLED_ALLOCATION (MultiChannelNoteTracker)

private:
    std::array<MidiEventTracker, numChannelIndexes> channels;
    int lowestChannel = numChannelIndexes, highestChannel = 0;

    void widen (int channel) noexcept;
    static int channelIndexOf (const juce::MidiMessage& message) noexcept;
    static juce::MidiMessage makeNoteOff (int note, int channel);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiChannelNoteTracker)
};
