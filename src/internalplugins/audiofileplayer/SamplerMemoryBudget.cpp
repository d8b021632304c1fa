/*
 * Counts the sample bytes of all lanes in one process-wide atomic, which take raises against a
 * limit and giveBack lowers.
 */
#include "internalplugins/audiofileplayer/SamplerMemoryBudget.h"

#include "base/OptionKeys.h"
#include "base/OptionReads.h"

std::atomic<juce::int64>& SamplerMemoryBudget::inUse() noexcept
{
    static std::atomic<juce::int64> bytes { 0 };
    return bytes;
}

juce::int64 SamplerMemoryBudget::getDefaultLimitBytes()
{
    return getLimitBytes (juce::PropertySet());
}

juce::int64 SamplerMemoryBudget::getLimitBytes (const juce::PropertySet& options)
{
    auto megabytes = OptionKeys::readInt (options, OptionKeys::audioFilePlayerMemoryMB);

    if (megabytes < 1)
        megabytes = OptionKeys::getDefaultText (OptionKeys::audioFilePlayerMemoryMB).getIntValue();

    // Widened before the shift: 2048 MB becomes 2147483648 bytes, too many for a 32-bit int.
    return (juce::int64) megabytes << 20;
}

bool SamplerMemoryBudget::take (juce::int64 bytes, juce::int64 limitBytes) noexcept
{
    if (bytes < 0)
        return false;

    auto& used = inUse();
    auto current = used.load();

    // A failed exchange reloads current, so the limit is tested again with what another thread
    // just took.
    do
    {
        if (bytes > limitBytes - current)
            return false;
    }
    while (! used.compare_exchange_weak (current, current + bytes));

    return true;
}

void SamplerMemoryBudget::giveBack (juce::int64 bytes) noexcept
{
    if (bytes > 0)
        inUse().fetch_sub (bytes);
}

juce::int64 SamplerMemoryBudget::getBytesInUse() noexcept
{
    return inUse().load();
}
