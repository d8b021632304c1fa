#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace juce { class XmlElement; }

/**
    What the options window asks of the application above it. The application installs
    these at start-up and clears them at shut-down; each may be empty (tests, or before
    the main window exists), and the window then does without.

    Threads: message thread.
*/
struct OptionsDialogServices
{
    /** True while the main window shows the global rackspace. Empty: false. */
    std::function<bool()> isGlobalRackspaceSelected;

    /** Runs the "OSC Target List" dialog over the application's OSC targets; true when
        the performer confirmed an edited list. Empty: the OSC page edits no targets. */
    std::function<bool()> manageOSCTargets;

    /** False while the live audio device chosen by the performer is missing. Empty: true. */
    std::function<bool()> isAudioDeviceConnected;

    /** Opens the live audio device from a device set-up element (null: the default
        device) and rebuilds the gig around it, its current rackspace current again.
        Empty: the live device manager is initialised from the element alone. */
    std::function<void (const juce::XmlElement* deviceSetup)> applyAudioSettings;

    /** Excludes a MIDI port (closed at once, stored, not opened again) or includes it
        again. Empty: nothing happens. */
    std::function<void (const juce::String& name, bool isInput, bool excluded)> setMidiPortExcluded;

    /** The MIDI inputs whose clock the current rig follows. Empty: none. */
    std::function<juce::StringArray()> getInputsRespondingToMidiClock;

    /** False when the system runs as a named instance. Empty: true. */
    std::function<bool()> isDefaultInstance;

    /** The main window's graphics engines, the index of the one in use, and a switch
        to another. Empty: no engines are offered. */
    std::function<juce::StringArray()> getRenderingEngines;
    std::function<int()> getActiveRenderingEngine;
    std::function<void (int index)> setRenderingEngine;

    /** Gives the main window's tooltip window a new delay (already within 400..4000).
        Empty: nothing happens. */
    std::function<void (int milliseconds)> setTooltipDelay;

    /** The services of the process. */
    static OptionsDialogServices& get();
};
