#pragma once

#include "scripthost/GigScript.h"
#include "scriptsystem/ScriptContextProvider.h"

#include <atomic>

/**
    The application's gig script: the gig script that its system functions reach the
    engine through. Globals builds it before the engine context exists (the script hosts
    are wired first) and attaches the context once, right after building it, before
    any script compiles.

    Threads: attachContext on the message thread at start-up; findEngineContext on any
    thread that runs the script.
*/
class ApplicationGigScript : public GigScript,
                             public ScriptContextProvider
{
public:
    ApplicationGigScript() = default;

    /** Hands over the engine context; once, at start-up. */
    void attachContext (EngineContext& context);

    /** The attached context; throws std::logic_error when used before attachContext
        (a start-up that forgot it), never a silent null. */
    EngineContext* findEngineContext() override;

    /** The rackspace the script's rackspace functions (note tracking, the
        auto-sustainer, blocks, widgets) work on: the global rackspace while the
        rackspace pane shows it, else the current rackspace; nullptr before the context
        is attached or without a gig. Any thread. */
    KVScriptRackspace* getOwningRackSpace() override;

private:
    std::atomic<EngineContext*> context { nullptr };
};
