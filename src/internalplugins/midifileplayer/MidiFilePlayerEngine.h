#pragma once

/**
    What the MIDI File Player needs of the engine beyond its play head (which gives it
    the transport's playing flag and the tempo in effect): setting the gig's tempo, in
    the tempo modes that lead the gig. The application hands one to every player it
    makes; a player without one leaves the gig's tempo alone.

    Threads: message thread only (the player hands tempo changes of the audio thread
    and of other threads to its timer).
*/
class MidiFilePlayerEngine
{
public:
    virtual ~MidiFilePlayerEngine() = default;

    /** Makes the BPM the gig's tempo in effect (not temporary). */
    virtual void setGigTempo (double bpm) = 0;

    /** The application's engine, for the players the plug-in format makes. */
    static MidiFilePlayerEngine& forApplication();
};
