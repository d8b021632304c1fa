#pragma once

/** Registers with the engine how the MIDI In and MIDI Out blocks are made
    (InternalPluginRegistry). The application calls it once at start-up, before the
    engine builds its first format or rackspace. */
void registerMidiBlockKinds();
