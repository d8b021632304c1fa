#pragma once

#include <juce_core/juce_core.h>

class RackSpace;

/**
    The engine's events that the native extensions hear of. The extension manager
    implements it and registers itself while it exists
    (EngineContext::State::extensionEvents; null: no extensions).

    Threads: the thread that makes the change (the message thread, a MIDI input thread,
    the script callback thread); the view and edit-mode events on the message thread.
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

    /** The panel edit mode went on or off. */
    virtual void editStateChanged (bool editing)   { juce::ignoreUnused (editing); }

    /** The main panel changed between rackspace view (0) and setlist view (1). */
    virtual void viewModeChanged (int mode)   { juce::ignoreUnused (mode); }

    /** The right pane changed to its panels tab or to its wiring tab. */
    virtual void switchedToPanelView() {}
    virtual void switchedToWiringView() {}

    /** The tuner view went on or off. */
    virtual void tunerModeChanged (bool on)   { juce::ignoreUnused (on); }

    /** A widget's handle went away (state 1) or a widget took it (state 0); a widget's
        value or caption changed. Posted on to the libraries that listen to the handle. */
    virtual void notifyWidgetStateChanged (const juce::String& widgetHandle, int state)   { juce::ignoreUnused (widgetHandle, state); }
    virtual void notifyWidgetValueChanged (const juce::String& widgetHandle, double value)   { juce::ignoreUnused (widgetHandle, value); }
    virtual void notifyWidgetCaptionChanged (const juce::String& widgetHandle, const juce::String& caption)
    {
        juce::ignoreUnused (widgetHandle, caption);
    }
};
