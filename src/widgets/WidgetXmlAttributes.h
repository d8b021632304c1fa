#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

/** How the widget and its parts read and write the attributes of a "WIDGET" element:
    a missing attribute gives the fallback, a damaged number never a crash. */
namespace WidgetXmlAttributes
{
    inline juce::String colourText (juce::uint32 argb)
    {
        return juce::String::toHexString ((juce::int64) argb);
    }

    inline juce::uint32 readColour (const juce::XmlElement& e, const char* name, juce::uint32 fallback)
    {
        return e.hasAttribute (name) ? (juce::uint32) e.getStringAttribute (name).getHexValue32() : fallback;
    }

    inline int readInt (const juce::XmlElement& e, const char* name, int fallback)
    {
        return e.hasAttribute (name) ? e.getStringAttribute (name).getIntValue() : fallback;
    }

    /** A number that is not finite reads as 0. */
    inline double readDouble (const juce::XmlElement& e, const char* name, double fallback)
    {
        if (! e.hasAttribute (name))
            return fallback;

        const auto v = e.getStringAttribute (name).getDoubleValue();
        return std::isfinite (v) ? v : 0.0;
    }
}
