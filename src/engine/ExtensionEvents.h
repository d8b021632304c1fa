#pragma once

#include <juce_core/juce_core.h>

class RackSpace;

/**
    The engine's events that the native extensions hear of. The extension manager
    implements it and registers itself while it exists
    (EngineContext::State::extensionEvents; null: no extensions).

    Threads: the thread that switches rackspaces and variations (the message thread or
    a MIDI input thread).
*/
class ExtensionEvents
{
public:
    virtual ~ExtensionEvents() = default;

    /** An ordinary rackspace (not the global, background or tuner rackspace) became
        active. */
    virtual void rackspaceActivated (RackSpace& rackspace) = 0;

    /** A rackspace switched from one variation to another. */
    virtual void variationChanged (RackSpace& rackspace, int oldIndex, int newIndex) = 0;

    /** A setlist selected another song (old and new index in that setlist). */
    virtual void songChanged (int oldIndex, int newIndex)   { juce::ignoreUnused (oldIndex, newIndex); }

    /** The current song selected another part (old and new part index). */
    virtual void songPartChanged (int oldIndex, int newIndex)   { juce::ignoreUnused (oldIndex, newIndex); }

    /** The global play head's tempo changed (after the scripts heard of it). */
    virtual void tempoChanged (double bpm)   { juce::ignoreUnused (bpm); }

    /** The global play head started (1, or 0.5 when a script or sync started it) or
        stopped (0). */
    virtual void playStateChanged (double state)   { juce::ignoreUnused (state); }

    /** The gig: 1 about to be replaced, 0 loaded or made new, 2 loading failed. */
    virtual void gigStatusChanged (int status)   { juce::ignoreUnused (status); }
};
