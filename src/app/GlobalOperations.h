#pragma once

#include "base/SpecialParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class KVChordProWindow;
class RigManager;

/*
    Small operations around Globals that many subsystems call: notices, the copy of
    outgoing MIDI into the global MIDI monitor, rig changes, plug-in availability,
    the view state of the main window and the pseudo parameters of every block.

    Threads: the message thread, except where a function says otherwise.
*/

//==============================================================================
/** Shows the Globals bubble with the text, pointing at where the mouse went down,
    for 3000 ms. A new notice replaces the one on display. */
void showBubbleMessage (const juce::String& text, const juce::MouseEvent& event);

/** Copies a message sent to a MIDI output into the global MIDI monitor (source: the
    device name followed by " >") while the monitor is on and the option to include
    outgoing messages is set. Any thread (MIDI and audio threads call it). */
void logOutgoingMidiToMonitor (const juce::String& deviceName, const juce::MidiMessage& message);

//==============================================================================
/** Takes over an edited rig set-up, in this order: Globals' rig manager copies it; the
    internal plug-in types are listed again (MIDI In types named after the new rig's
    device aliases); every rackspace and the global rackspace rename their MIDI In
    blocks and re-resolve their widgets bound to control aliases; the global actions
    follow the new rig; the open inputs take its MIDI clock flags; "rig_setup" is
    stored and the options file saved; the scripts are recompiled unless
    "recompileafterglobalchanges" is off. A failure to save the options file is
    reported (everything else has been applied by then). */
juce::Result applyRigSetup (const RigManager& rig);

/** True when the plug-in can be loaded: a VST or VST3 whose file (or VST3 bundle)
    exists, or else a known plug-in of the same format and manufacturer with the same
    identifier or name, which then replaces the description. */
bool isPluginAvailable (juce::PluginDescription& description);

/** Fills Globals' internal plug-in types again from a fresh internal format. */
void refreshInternalPluginTypes();

//==============================================================================
// The main window's view state: each is false or does nothing without a main window.

/** The setlist mode, kept equal to the setlist view's visibility. */
bool isSetlistModeActive();

/** Sets the setlist mode and, posted to the message thread, shows the panel tab, the
    setlist view and (for program 0 or more) the song part of that program change. */
void showSetlistView (int program);

/** Sends "MSG_UNDO_UNSUPPORTED" and toggles the global rackspace's panels when the
    front view has an area for them. */
void broadcastUndoUnsupported();

/** True when the front view's global rackspace area shows a panel. */
bool isGlobalPanelVisible();

/** The front view's global panel strip as the performer set it (shown, or wanted while
    edit mode hides it), and setting it; false and nothing without a main window. */
bool isGlobalPanelWanted();
void setGlobalPanelWanted (bool show);

/** The left pane's global rackspace toggle: edits then act on the global rackspace. */
bool isGlobalRackspaceSelected();

/** The lyrics window, created on first use. */
KVChordProWindow* getChordProWindow();

/** True when the lyrics window exists and is visible. */
bool isChordProWindowVisible();

/** Rebuilds the main window's channel strips after a gig or template was loaded; the
    virtual channels are reset first. */
void rebuildMainWindowChannelStrips();
