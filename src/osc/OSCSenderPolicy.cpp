/*
 * Turns the allowed-senders text, or without one the remote client's address, into a list and
 * checks senders against it; both sides pass through normalise, so a plain text comparison is
 * enough.
 */
#include "osc/OSCSenderPolicy.h"

OSCSenderPolicy::OSCSenderPolicy (const juce::String* allowedSendersOption, const juce::String& remoteClientAddress)
{
    juce::StringArray entries;
    if (allowedSendersOption != nullptr)
        entries.addTokens (*allowedSendersOption, ",; \t", "");
    else
        entries.add (remoteClientAddress);

    for (auto entry : entries)
    {
        entry = entry.trim();
        if (entry == "*")
            anyHost = true;
        else if (entry.isNotEmpty())
            allowed.addIfNotAlreadyThere (normalise (entry));
    }
}

juce::String OSCSenderPolicy::normalise (const juce::String& address)
{
    auto a = address.trim().toLowerCase();
    if (a.startsWith ("::ffff:") && a.containsChar ('.'))
        a = a.substring (7);
    return a;
}

bool OSCSenderPolicy::isAllowed (const juce::String& senderAddress) const
{
    const auto sender = normalise (senderAddress);
    if (sender == "127.0.0.1" || sender == "::1")
        return true;
    return anyHost || allowed.contains (sender);
}
