#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/**
    The memory that the decoded lanes of every Audio File Player block of the process
    may hold together. A lane takes its share before it allocates its samples and gives
    it back when it is emptied or deleted, so unloading a lane or removing a block frees
    its share for the next file. The metronome's own click player is not counted: its
    clicks are small and must never be refused because the gig's lanes are full.

    The budget is the option "audioFilePlayerMemoryMB" in megabytes, 2 GB by default:
    over an hour of stereo at 44.1 kHz, while eight lanes of two hours (5.4 GB) do not
    fit. Values below 1 read as the default. It is read afresh at every load, so a
    raised budget holds from the next one.

    Threads: any (one atomic count); lanes take and give back on the message thread.
*/
class SamplerMemoryBudget
{
public:
    /** The budget in bytes as these options give it now. */
    static juce::int64 getLimitBytes (const juce::PropertySet& options);

    /** The budget in bytes of the option's default. */
    static juce::int64 getDefaultLimitBytes();

    /** Takes bytes from the budget; false, with nothing taken, when the lanes would
        then hold more than limitBytes. */
    static bool take (juce::int64 bytes, juce::int64 limitBytes) noexcept;

    /** Gives back bytes taken before. */
    static void giveBack (juce::int64 bytes) noexcept;

    /** What the lanes of the process hold now. */
    static juce::int64 getBytesInUse() noexcept;

private:
    static std::atomic<juce::int64>& inUse() noexcept;
};
