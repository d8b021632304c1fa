#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/**
    Shows the last note that passed a MIDI In block: the velocity that came in (left
    bar), the velocity that goes out after the block's velocity processing (right bar)
    and the note's name. A note stays for holdTimeMs (2 s), fades out during the last
    third of that time and then clears.

    Threads: showNote from the MIDI input thread that feeds the block. The note on show
    (both velocities, the outgoing message and the time left) is published as one
    atomic value, so a paint never mixes two notes. Timer and paint run on the message
    thread.
*/
class KVNoteDisplayComponent : public juce::Component,
                               public juce::Timer,
                               private juce::AsyncUpdater
{
public:
    KVNoteDisplayComponent();
    ~KVNoteDisplayComponent() override;

    /** Shows a note: the incoming velocity and the note-on as it leaves the block.
        Ignored unless the incoming velocity is above 0 and the message is a note-on
        with a velocity above 0. Any thread. */
    void showNote (int inputVelocity, const juce::MidiMessage& outputMessage);

    /** The incoming velocity on show; 0 when nothing is shown. */
    int getInputVelocity() const noexcept;

    /** The outgoing message on show: controller 120 value 0 on channel 1 when nothing
        is shown. */
    juce::MidiMessage getOutputMessage() const;

    /** The time left until the display clears, in milliseconds. */
    int getRemainingMs() const noexcept;

    void paint (juce::Graphics&) override;

    /** Every 50 ms while a note shows: counts down and clears at the end. */
    void timerCallback() override;

    /** "C3" for note 60: sharp names, octave number note / 12 - 2; empty from 128 on. */
    static juce::String getNoteName (int noteNumber);

    juce::Colour backgroundColour { juce::Colour (0xff555555).darker (0.4f) };
    juce::Colour outColour { 0xff4682b4 };
    juce::Colour inColour { 0xfff5f5f5 };
    int holdTimeMs = 2000;

private:
    void handleAsyncUpdate() override;

    // One 64-bit word: the time left (low 32 bits, signed), the incoming velocity,
    // and the outgoing status, note and velocity bytes.
    struct Shown
    {
        int remainingMs = 0;
        int inputVelocity = 0;
        juce::uint8 status = 0xb0, data1 = 120, data2 = 0;
    };

    static juce::uint64 pack (const Shown&) noexcept;
    static Shown unpack (juce::uint64) noexcept;

    std::atomic<juce::uint64> shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVNoteDisplayComponent)
};
