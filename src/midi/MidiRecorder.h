#pragma once

#include "midicontrol/MIDIControlListener.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <vector>

/**
    Records the MIDI that arrives from the MIDI inputs while a recording runs, one track
    per source device, and writes one Standard MIDI File (format 1, 480 ticks per quarter
    note, a "Tempo" track first) into the recording's folder when it is destroyed.

    The MIDI input threads only copy each message into a ring of bytes reserved at
    creation (no allocation there); the message thread drains the ring into the tracks
    on a timer and once more before the file is written. What does not fit in the ring
    is counted and reported with the file.

    Tick times: every tempo change closes the count at the old tempo and restarts it,
    so a message keeps the position the tempo track gives it. recordMessage runs under
    the MIDI-callback lock (the control listener holds it); setTempo takes the same lock.
*/
class MidiRecorder : public MidiRecorderSink,
                     private juce::Timer
{
public:
    using Clock = std::function<double()>;   ///< milliseconds

    /** A recording for the listener (which must outlive it): its MIDI-callback lock
        guards the recorder, and the gig of its context gives the tempo changes. */
    MidiRecorder (MIDIControlListener& listener, const juce::File& folder, double bpm, Clock clock = {},
                  int ringBytes = 1 << 20);
    ~MidiRecorder() override;

    void recordMessage (const juce::String& deviceName, const juce::MidiMessage& message) override;

    /** Changes the tempo from now on; returns the previous one. The same value adds nothing. */
    double setTempo (double bpm);

    /** Moves what the input threads recorded into the tracks (message thread). */
    void drain();

    /** "<n>_MIDI_Tracks.mid" in the folder, n the number of sources; a file of that name
        already there is never replaced: the new one gets a free name beside it. */
    juce::File getFileToWrite() const;

    /** The tempo track and one track per source, in the sources' name order. */
    juce::Result writeFile (const juce::File& file);

    int getNumDropped() const noexcept   { return dropped.load(); }

    static constexpr int ticksPerQuarterNote = 480;
    static constexpr int maxSources = 64;

private:
    void timerCallback() override   { drain(); }
    double tickNow() const;
    void addTempoEvent (double tick);
    void readFromRing (void* data, int size);

    MIDIControlListener& listener;
    juce::File folder;
    Clock clock;

    // Guarded by the MIDI-callback lock.
    double tempo, startMs, ticksSoFar = 0.0, msPerTick;
    std::array<juce::String, maxSources> sourceNames;
    int numSourceNames = 0;

    juce::AbstractFifo fifo;
    std::vector<juce::uint8> ring;
    std::atomic<int> dropped { 0 };

    // Message thread only.
    juce::MidiMessageSequence tempoTrack;
    std::map<juce::String, juce::MidiMessageSequence> tracks;
    bool written = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiRecorder)
};
