/*
 * Builds the two shared boolean texts once, on first use, and compares texts one code point at a
 * time.
 */
#include "script/vm/KVSRTString.h"

KVSRTString& KVSRTString::getSharedTrue() noexcept
{
    static KVSRTString sharedTrue ("true");
    return sharedTrue;
}

KVSRTString& KVSRTString::getSharedFalse() noexcept
{
    static KVSRTString sharedFalse ("false");
    return sharedFalse;
}

int KVSRTString::compareText (const juce::String& a, const juce::String& b) noexcept
{
    auto pa = a.getCharPointer();
    auto pb = b.getCharPointer();

    for (;;)
    {
        const auto ca = pa.getAndAdvance();
        const auto cb = pb.getAndAdvance();

        // "ab" against "abc" differs at the third read, 0 against 'c', giving -1; returning here
        // also keeps either pointer from passing its terminator.
        if (ca != cb)
            return (juce::uint32) ca < (juce::uint32) cb ? -1 : 1;

        if (ca == 0)
            return 0;
    }
}

namespace
{
    // The shared constants exist from start-up, as the system functions expect.
    [[maybe_unused]] const bool sharedConstantsBuilt = (KVSRTString::getSharedTrue(), KVSRTString::getSharedFalse(), true);
}
