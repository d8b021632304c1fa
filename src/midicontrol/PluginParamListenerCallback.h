#pragma once

/**
    Something that follows a plug-in parameter (a bound widget): the parameter listener
    of its block tells it each reported value, on the message thread.
*/
class PluginParamListenerCallback
{
public:
    virtual ~PluginParamListenerCallback() = default;

    /** The bound parameter now has this normalised value. Message thread. */
    virtual void pluginParameterChanged (float value) = 0;
};
