#pragma once

#include <juce_osc/juce_osc.h>
#include <functional>

/**
    What the OSC server asks of an object that answers OSC messages by address: the
    handler for an address, for the receive thread or for the message thread. The
    server calls the returned function with the message; an empty function means the
    object has no handler for that address.
*/
class ActionCallback
{
public:
    using Handler = std::function<void (const juce::OSCMessage&)>;

    virtual ~ActionCallback() = default;

    /** A copy of the handler that runs on the OSC receive thread for exactly this
        address, or an empty function. Any thread. */
    virtual Handler handleRealtimeMessage (const juce::String& address) = 0;

    /** The same for the handlers that run on the message thread. Any thread. */
    virtual Handler handleMessage (const juce::String& address) = 0;
};
