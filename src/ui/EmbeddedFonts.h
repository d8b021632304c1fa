#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The typefaces compiled into the program: the UI typeface (regular, bold, italic)
    that stands for every default sans-serif font drawn through the system's
    look-and-feel, and the handwriting typeface of the tape labels. They come from free
    font packages at build time (their licences lie beside them in the build tree), so
    that text looks the same on every machine.

    Threads: any. The typefaces are made on first use and kept until JUCE shuts down.
*/
class EmbeddedFonts
{
public:
    /** The UI typeface in the given style; null only if its data could not be read. */
    static juce::Typeface::Ptr getSansTypeface (bool bold, bool italic = false);

    /** The handwriting typeface; null only if its data could not be read. */
    static juce::Typeface::Ptr getHandwritingTypeface();

    /** A font of the UI typeface at that height. */
    static juce::Font sans (float height, bool bold = false);

    /** A font of the handwriting typeface at that height. */
    static juce::Font handwriting (float height);
};
