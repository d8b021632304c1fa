#pragma once

#include <juce_core/juce_core.h>

#include <set>

/**
    What the log says about hosts whose OSC datagrams are refused (not in the allowed
    senders): one line for each of the first maxNamedHosts hosts, the first time each
    sends; once that many were named, one line saying that further hosts go unnamed;
    and when listening ends, one line counting the datagrams of the unnamed hosts.
    A flood from thousands of source addresses so writes a few lines, not one each,
    and the memory kept stays bounded.

    Threads: noteRefused on the receive thread while it runs; takeSummary and reset
    while it does not (before it starts, after it stopped).
*/
class OSCRefusedSenderLog
{
public:
    /** Hosts named one by one in the log, each once. */
    static constexpr size_t maxNamedHosts = 16;

    /** The line to log for a datagram refused from the host; empty for none. */
    juce::String noteRefused (const juce::String& host);

    /** The closing line when datagrams of unnamed hosts were refused, else empty; then
        starts over as reset does. */
    juce::String takeSummary();

    /** Forgets every host named and every count. */
    void reset();

private:
    std::set<juce::String> named;
    juce::int64 unnamedDatagrams = 0;
};
