#pragma once

#include "engine/EngineContext.h"

#include <memory>

/**
    The engine context the windows are built with while the engine still reaches its
    pieces through the process-wide EngineServices: the same device manager, hub,
    formats, broadcaster, MIDI learn tables, options, block windows and gig parts, and
    the services' hooks behind the context's interfaces. Built once the services are
    filled (after Globals::initialise), before the main window.

    Threads: message thread.
*/
class EngineServicesContext
{
public:
    /** Throws EngineContext::MissingPiece naming a piece the services lack. */
    EngineServicesContext();
    ~EngineServicesContext();

    EngineContext& get() noexcept   { return *context; }

private:
    struct Bridges;
    std::unique_ptr<Bridges> bridges;
    std::unique_ptr<EngineContext> context;
};
