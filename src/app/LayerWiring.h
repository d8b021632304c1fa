#pragma once

/**
    Hands the lower layers what the higher layers implement for them: how the engine
    makes internal blocks (the MIDI blocks and the utility and player plug-ins), what
    the widgets, OSC and MIDI control attach to every rackspace, and the other
    interfaces the lower layers own. Called once, first thing in Globals::initialise,
    before any format, rackspace or window exists; calling it again changes nothing.

    Threads: message thread.
*/
void wireLayers();
