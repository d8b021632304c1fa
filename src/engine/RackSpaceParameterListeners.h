#pragma once

/**
    What carries the parameter changes of a rackspace's blocks to its widgets (queued
    on the audio thread, delivered on the message thread). The rackspace only owns it;
    the MIDI control layer implements it and hands the engine a factory for it
    (RackspaceAttachments::createParameterListeners).

    Threads: created and deleted on the message thread.
*/
class RackSpaceParameterListeners
{
public:
    virtual ~RackSpaceParameterListeners() = default;
};
