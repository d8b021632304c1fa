#pragma once

#include "internalplugins/audiofileplayer/SamplerLaneProcessor.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/**
    The eight lanes of an Audio File Player, their settings and the lane-switching state.

    Each slot holds its lane's settings and a pointer to the lane's current
    SamplerLaneProcessor. A new lane is decoded completely before it is swapped in, so
    the audio thread never waits for a decode and the other lanes play on. The old lane
    is deleted only once the audio thread cannot be holding it any more: the audio
    thread marks the start and the end of every block (beginBlock/endBlock), and a swap
    waits for the end of a block that began before it.

    Threads: replaceLane and the message-thread bookkeeping on the message thread;
    getLane, beginBlock and endBlock on the audio thread; the settings are atomics that
    any thread reads.
*/
class SamplerLaneSet
{
public:
    static constexpr int numLanes = 8;
    static constexpr float defaultVolume = 0.70794578f;   // -3 dB

    struct Slot
    {
        std::atomic<bool> active { false }, oneShot { false }, isMaster { false };
        std::atomic<float> volume { defaultVolume };
        std::atomic<int> output { 1 };
        std::atomic<int> numBeats { 4 }, numBars { 1 };

        // What the last audio block left (for the editor).
        std::atomic<float> progress { 0.0f }, peakLeft { 0.0f }, peakRight { 0.0f };
    };

    SamplerLaneSet();
    ~SamplerLaneSet();

    /** The lane of a slot as the message thread sees it (never null). */
    SamplerLaneProcessor& lane (int index) const noexcept   { return *owned[(size_t) index]; }

    /** The lane of a slot for the audio thread, between beginBlock and endBlock. */
    SamplerLaneProcessor* getLaneForAudio (int index) const noexcept   { return published[(size_t) index].load (std::memory_order_seq_cst); }

    Slot& slot (int index) noexcept               { return slots[(size_t) index]; }
    const Slot& slot (int index) const noexcept   { return slots[(size_t) index]; }

    /** Puts a new lane into the slot and deletes the old one once the audio thread has
        finished with it. */
    void replaceLane (int index, std::unique_ptr<SamplerLaneProcessor> newLane);

    /** Marks one lane as master and every other one not (-1: none). */
    void markMasterLane (int index) noexcept;

    void beginBlock() noexcept   { blockMarks.fetch_add (1, std::memory_order_seq_cst); }
    void endBlock() noexcept     { blockMarks.fetch_add (1, std::memory_order_seq_cst); }

    // Lane switching.
    std::atomic<bool> laneChangePending { true };
    std::atomic<int> currentLane { -1 }, pendingLane { -1 };
    std::atomic<int> playMode { 1 };   ///< 0 parallel lanes ("Multi"), 1 single lane ("Single")

private:
    bool waitForAudioThread();

    std::array<Slot, numLanes> slots;
    std::array<std::unique_ptr<SamplerLaneProcessor>, numLanes> owned;
    std::array<std::atomic<SamplerLaneProcessor*>, numLanes> published;
    std::atomic<juce::uint32> blockMarks { 0 };

    // Lanes whose release the audio thread never confirmed (it stopped inside a block);
    // deleted with the set.
    std::vector<std::unique_ptr<SamplerLaneProcessor>> retired;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerLaneSet)
};
