#pragma once

#include <juce_osc/juce_osc.h>

#include <vector>

/**
    Turns one received UDP datagram into the OSC messages it carries, in the order a
    handler must see them: a message alone, or the messages of a bundle depth first in
    element order (nested bundles to any sane depth). Time tags are not looked at.

    Nothing in the datagram is trusted. Every string (address, type tags, string
    arguments) is checked before anything uses it: terminated inside its element,
    padded with zero bytes to a multiple of four, and strict UTF-8 (no overlong forms,
    no surrogates, nothing above U+10FFFF). Arguments must fill their element exactly.

    - A malformed datagram (a bad string, a truncated argument or element, a bundle
      element whose length does not fit, bytes left over) is dropped whole and never
      parsed further: none of its messages are handed out, not even those decoded
      before the fault.
    - A well-formed message the handlers cannot use is dropped alone and the rest of
      the datagram still counts: an argument of a kind other than int32, float32,
      string and blob, an address JUCE does not take as an OSC address, or a bundle
      nested deeper than maxBundleDepth.
    Either way the dropped messages are counted in the result.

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
    struct Walk
    {
        std::vector<juce::OSCMessage> messages;
        int dropped = 0;
    };

    /** False when the element is malformed; otherwise its usable messages are in walk. */
    static bool decodeElement (const char* data, size_t size, Walk& walk, int depth);
    static bool decodeMessage (const char* data, size_t size, Walk& walk);
};
