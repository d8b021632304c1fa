// Denormals are off inside the scope and the register is as it was after it, whether
// they were on or off before (the hub turns them off once for a whole callback).
#include "engine/NoDenormalsUnlessOff.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

TEST (NoDenormalsUnlessOff, TurnsThemOffForItsScopeAndLeavesTheRegisterAsItFoundIt)
{
    using Fvo = juce::FloatVectorOperations;
    const auto original = _mm_getcsr();

    for (bool offBefore : { false, true, false })
    {
        Fvo::disableDenormalisedNumberSupport (offBefore);
        const auto before = _mm_getcsr();

        {
            const NoDenormalsUnlessOff scope;
            EXPECT_TRUE (Fvo::areDenormalsDisabled()) << offBefore;

            // A product far below the smallest normal float comes out as zero.
            volatile float tiny = 1.0e-30f;
            volatile float product = tiny * 1.0e-10f;
            EXPECT_EQ (product, 0.0f) << offBefore;
        }

        // The modes as they were (the low six bits are flags the arithmetic raises).
        EXPECT_EQ (_mm_getcsr() & ~0x3fu, before & ~0x3fu) << offBefore;
        EXPECT_EQ (Fvo::areDenormalsDisabled(), offBefore);
    }

    _mm_setcsr (original);
}
