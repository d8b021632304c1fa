#pragma once

#include <juce_core/juce_core.h>

/**
    Which hosts may send OSC to this machine. This machine itself (127.0.0.1, ::1) is
    always served; any other host only when its address is listed in the option
    "OSCAllowedSenders" (addresses separated by commas, semicolons or spaces; "*" lets
    every host in). Without the option the remote client's address is the list, since a
    performer sets it for the replies anyway.

    Addresses are compared as text after normalising: an IPv4 address seen through an
    IPv6 socket ("::ffff:10.0.0.5") counts as the IPv4 address.

    Threads: an immutable value once built; any thread.
*/
class OSCSenderPolicy
{
public:
    OSCSenderPolicy() = default;

    /** The list from the option's text; without the option (null), the remote client. */
    OSCSenderPolicy (const juce::String* allowedSendersOption, const juce::String& remoteClientAddress);

    /** True when a datagram from that address is served. */
    bool isAllowed (const juce::String& senderAddress) const;

    /** The address as compared: IPv4-mapped IPv6 addresses become IPv4, lower case. */
    static juce::String normalise (const juce::String& address);

    bool allowsAnyHost() const noexcept   { return anyHost; }
    const juce::StringArray& getAllowed() const noexcept   { return allowed; }

private:
    juce::StringArray allowed;
    bool anyHost = false;
};
