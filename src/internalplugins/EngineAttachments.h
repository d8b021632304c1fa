#pragma once

/** Hands the engine everything the subsystems implement for it: how the MIDI blocks,
    the utility and player plug-ins and the metronome's click players are made
    (InternalPluginRegistry), and what every rackspace carries of the widgets, OSC
    and MIDI control (EngineServices' factories). The application calls it at start-up
    (wireLayers), before the engine builds its first format or rackspace; calling it
    again changes nothing. Message thread. */
void attachSubsystemsToEngine();
