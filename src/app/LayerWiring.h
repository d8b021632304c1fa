#pragma once

#include "engine/EngineContext.h"

#include <memory>

/**
    Hands the lower layers what the higher layers implement for them: how the engine
    makes internal blocks (the MIDI blocks and the utility and player plug-ins), what
    the widgets, OSC and MIDI control attach to every rackspace, and the other
    interfaces the lower layers own. Called once, first thing in Globals::initialise,
    before any format, rackspace or window exists; calling it again changes nothing.

    Threads: message thread.
*/
void wireLayers();

/** Builds the engine context of the application from its pieces. A piece left out stops
    start-up: the message naming it goes to the log and stderr and shows in a warning
    box, and the result is null (Globals then ends the process). Message thread. */
std::unique_ptr<EngineContext> assembleEngineContext (const EngineContext::Pieces& pieces);

/** Checks that start-up attached everything the engine context needs (the gig's parts
    included); false after reporting what is missing as assembleEngineContext does. */
bool checkEngineContextComplete (const EngineContext& context);
