#pragma once

class EngineContext;

/**
    A script owner outside every rackspace (the gig script) that reaches the engine: the
    system functions ask it for the engine context when the script's own rackspace (or
    its song) cannot give one. The application's gig script implements it, with the
    context it is handed at start-up.

    Threads: any thread that runs the owner's script.
*/
class ScriptContextProvider
{
public:
    virtual ~ScriptContextProvider() = default;

    /** The engine context of the owner's gig, or null when the owner has none (an owner
        built without an engine, as some tests do). */
    virtual EngineContext* findEngineContext() = 0;
};
