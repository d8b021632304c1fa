/*
 * Builds packed ARGB values from real components and opaque random colours from integer bounds,
 * limiting every component before it is packed.
 */
#include "ui/ColourHelpers.h"

#include <cmath>

namespace
{
double clampUnit (double value)
{
    // NaN fails every comparison, so jlimit would pass it on to the integer conversion.
    if (std::isnan (value))
        return 0.0;

    return juce::jlimit (0.0, 1.0, value);
}

juce::uint32 toByte (double unit)
{
    return (juce::uint32) std::round (unit * 255.0);
}

juce::uint8 randomComponent (int minimum, int maximum)
{
    const int range = maximum - minimum;
    // nextInt() excludes its bound and needs a positive one: 100 and 200 give 100 to 199, while
    // 200 and 200 give 200.
    const int value = minimum + (range > 0 ? juce::Random::getSystemRandom().nextInt (range) : 0);
    return (juce::uint8) juce::jlimit (0, 255, value);
}
} // namespace

juce::uint32 makeColourFromRgba (double red, double green, double blue, double alpha)
{
    const double a = clampUnit (alpha);
    // Alpha is truncated where the colours are rounded: 0.5 gives 127 here but 128 in toByte().
    const auto alphaByte = (juce::uint32) (a * 255.996);

    return (alphaByte << 24) | (toByte (clampUnit (red)) << 16)
         | (toByte (clampUnit (green)) << 8) | toByte (clampUnit (blue));
}

juce::Colour makeRandomColour (int minComponent, int maxComponent)
{
    const auto r = randomComponent (minComponent, maxComponent);
    const auto g = randomComponent (minComponent, maxComponent);
    const auto b = randomComponent (minComponent, maxComponent);
    return juce::Colour (r, g, b, (juce::uint8) 255);
}
