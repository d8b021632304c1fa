/*
 * Gathers the addresses of this object's own members and the caller's options, and builds the
 * engine from them.
 */
#include "KvscEngineContext.h"

KvscEngineContext::KvscEngineContext (juce::PropertySet& options)
{
    EngineContext::Pieces p;
    p.deviceManager = &devices;
    p.callbackHub = &hub;
    p.formatManager = &formats;
    p.broadcaster = &broadcaster;
    p.midiControl = &tables;
    p.options = &options;
    p.blockWindows = &windows;
    p.host = &host;
    p.midiPorts = &midiPorts;
    p.attachments = &attachments;
    p.parameterFeedback = &dropParameterFeedback;
    engine = std::make_unique<EngineContext> (p);
}

KvscEngineContext::~KvscEngineContext()
{
    // The engine goes first, while the pieces it points to still exist.
    engine.reset();
}
