#pragma once

#include <memory>

class InternalPlugin;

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

    /** The application's engine for one player the plug-in format makes: the gig of
        the rackspace the player is in (outside a rackspace there is no gig to lead). */
    static std::unique_ptr<MidiFilePlayerEngine> forPlayerInRackspace (const InternalPlugin& player);
};
