#pragma once

/** Registers with the engine how every utility and player block is made, and the
    metronome's click player (InternalPluginRegistry). The application calls it once
    at start-up, before the engine builds its first format or rackspace. */
void registerInternalPluginKinds();
