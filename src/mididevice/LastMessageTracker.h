#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/**
    The last controller value seen on one MIDI input, per controller number and
    channel (255: none yet). The device layer stores every controller message that
    reaches its own processing.

    Threads: written on the input's MIDI thread, read anywhere (each value is atomic).
*/
class LastMessageTracker
{
public:
    LastMessageTracker()   { for (auto& v : values) v.store (255, std::memory_order_relaxed); }
    virtual ~LastMessageTracker() = default;

    /** Stores a controller value (controller 0..127, channel 0..15; others are ignored). */
    void setValue (int controller, int channelIndex, int value) noexcept
    {
        if (juce::isPositiveAndBelow (controller, 128) && juce::isPositiveAndBelow (channelIndex, 16))
            values[(size_t) (controller * 16 + channelIndex)].store ((juce::uint8) value, std::memory_order_relaxed);
    }

    /** The last value of a controller on a channel, 255 when none was seen. */
    int getValue (int controller, int channelIndex) const noexcept
    {
        if (! (juce::isPositiveAndBelow (controller, 128) && juce::isPositiveAndBelow (channelIndex, 16)))
            return 255;

        return values[(size_t) (controller * 16 + channelIndex)].load (std::memory_order_relaxed);
    }

private:
    std::array<std::atomic<juce::uint8>, 128 * 16> values;

    JUCE_DECLARE_NON_COPYABLE (LastMessageTracker)
};
