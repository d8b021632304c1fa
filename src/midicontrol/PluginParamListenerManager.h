#pragma once

#include "engine/RackSpaceParameterListeners.h"

#include <juce_core/juce_core.h>

class RackSpace;

/**
    Queues plug-in parameter changes reported on the audio thread and delivers them to
    the bound widgets on the message thread.

    This is the minimal form that the MIDI control subsystem will replace: it only
    knows its rackspace.
*/
class PluginParamListenerManager : public RackSpaceParameterListeners
{
public:
    explicit PluginParamListenerManager (RackSpace* owner) : owner (owner) {}

    /** Makes every new rackspace build its parameter listeners as a
        PluginParamListenerManager (EngineServices::createParameterListeners). */
    static void attachToEngine();

    RackSpace* getOwner() const noexcept   { return owner; }

private:
    RackSpace* owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginParamListenerManager)
};
