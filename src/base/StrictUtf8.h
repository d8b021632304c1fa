#pragma once

#include <cstddef>

/*
    Strict UTF-8 checking of bytes from outside the program before they become text.
    JUCE's own check lets through forms its decoder then mishandles (overlong forms,
    surrogates, a lead byte whose sequence runs past the end), so bytes from the
    network are checked here first.

    Pure functions; any thread; never allocates.
*/
namespace StrictUtf8
{
    /** True when the bytes are well-formed UTF-8 by the Unicode rules: every sequence
        is the shortest form of its code point, no code point is a surrogate
        (U+D800..U+DFFF) or above U+10FFFF, no sequence is cut short, and no byte is
        zero (the text must not end early when read as a C string). */
    bool isValid (const char* bytes, size_t numBytes) noexcept;
}
