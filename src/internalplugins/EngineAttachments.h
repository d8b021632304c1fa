#pragma once

/** Hands the engine everything the subsystems implement for it: how the MIDI blocks,
    the utility and player plug-ins and the metronome's click players are made
    (InternalPluginRegistry), and the OSC connection the widgets send through. What
    every rackspace carries of the widgets, OSC and MIDI control is made by
    SubsystemRackspaceAttachments, handed over in the engine context. The application calls it at start-up
    (wireLayers), before the engine builds its first format or rackspace; calling it
    again changes nothing. Message thread. */
void attachSubsystemsToEngine();
