/*
 * Decides what is logged for each refused datagram: a set holds the named hosts until it is full,
 * then a counter takes over, and takeSummary reports that counter and clears both for the next
 * listening period.
 */
#include "osc/OSCRefusedSenderLog.h"

juce::String OSCRefusedSenderLog::noteRefused (const juce::String& host)
{
    if (named.count (host) != 0)
        return {};

    if (named.size() < maxNamedHosts)
    {
        named.insert (host);
        return "OSC: ignored messages from " + host + " (not listed in the allowed OSC senders)";
    }

    // Three datagrams from a 17th host return this line once, and takeSummary later counts all 3.
    if (unnamedDatagrams++ == 0)
        return "OSC: more than " + juce::String ((int) maxNamedHosts) + " hosts not listed in the allowed OSC senders"
               " sent messages; the others are ignored without a line each (their count follows when OSC stops listening)";
    return {};
}

juce::String OSCRefusedSenderLog::takeSummary()
{
    juce::String line;
    if (unnamedDatagrams > 0)
        line = "OSC: ignored " + juce::String (unnamedDatagrams) + " more datagram" + (unnamedDatagrams == 1 ? "" : "s")
               + " from hosts not listed in the allowed OSC senders (beyond the "
               + juce::String ((int) maxNamedHosts) + " hosts named)";
    reset();
    return line;
}

void OSCRefusedSenderLog::reset()
{
    named.clear();
    unnamedDatagrams = 0;
}
