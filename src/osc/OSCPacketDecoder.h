#pragma once

#include <juce_osc/juce_osc.h>

#include <vector>

/**
    Turns one received UDP datagram into the OSC messages it carries, in the order a
    handler must see them: a message alone, or the messages of a bundle depth first in
    element order (nested bundles to any sane depth). Time tags are not looked at.

    Each message is decoded by liblo; arguments of kinds int32, float32, string and blob
    are kept. A message with another kind of argument, an address that is no valid OSC
    address, or a malformed element is dropped; the rest of the datagram still counts.

    Threads: any (no shared state).
*/
class OSCPacketDecoder
{
public:
    /** Bundles nested deeper than this are dropped. */
    static constexpr int maxBundleDepth = 16;

    /** Appends the messages of the datagram to out; returns how many were dropped. */
    static int decode (const void* data, size_t size, std::vector<juce::OSCMessage>& out);

private:
    static int decodeElement (const char* data, size_t size, std::vector<juce::OSCMessage>& out, int depth);
    static bool decodeMessage (const char* data, size_t size, std::vector<juce::OSCMessage>& out);
};
