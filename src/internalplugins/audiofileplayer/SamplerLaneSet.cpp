#include "internalplugins/audiofileplayer/SamplerLaneSet.h"

#include <thread>

SamplerLaneSet::SamplerLaneSet()
{
    for (size_t i = 0; i < (size_t) numLanes; ++i)
    {
        owned[i] = std::make_unique<SamplerLaneProcessor>();
        published[i].store (owned[i].get());
    }
}

SamplerLaneSet::~SamplerLaneSet() = default;

void SamplerLaneSet::replaceLane (int index, std::unique_ptr<SamplerLaneProcessor> newLane)
{
    jassert (juce::isPositiveAndBelow (index, numLanes) && newLane != nullptr);

    auto old = std::move (owned[(size_t) index]);
    owned[(size_t) index] = std::move (newLane);
    published[(size_t) index].store (owned[(size_t) index].get(), std::memory_order_seq_cst);

    if (! waitForAudioThread())
        retired.push_back (std::move (old));
}

bool SamplerLaneSet::waitForAudioThread()
{
    // An odd count: a block is running that may have read the old pointer. Any block
    // that begins after the swap reads the new one.
    const auto marks = blockMarks.load (std::memory_order_seq_cst);

    if ((marks & 1u) == 0)
        return true;

    const auto until = juce::Time::getMillisecondCounter() + 2000;

    while (blockMarks.load (std::memory_order_seq_cst) == marks)
    {
        if (juce::Time::getMillisecondCounter() > until)
        {
            // The audio thread stopped inside a block (a stalled device): keep the old
            // lane alive rather than pull it from under it.
            return false;
        }

        std::this_thread::yield();
    }

    return true;
}

void SamplerLaneSet::markMasterLane (int index) noexcept
{
    for (int i = 0; i < numLanes; ++i)
        slots[(size_t) i].isMaster.store (i == index);
}
