#pragma once

#include <juce_core/juce_core.h>

/**
    Text across the extension interface.

    In: an extension's text is read byte by byte up to its NUL, each byte one character
    of that code (0 to 255); null is empty text. Reading from a buffer the host lent
    stops at the buffer's end even when the library wrote no NUL.

    Out: the text's UTF-8 bytes go into the caller's buffer as snprintf ("%s") puts them
    (at most size - 1 bytes and a NUL; nothing with a size of 0 or less), and the whole
    text's length in bytes is returned.
*/
struct ExtensionText
{
    static juce::String fromExtension (const char* text);

    /** At most maxBytes bytes of a buffer, stopping early at a NUL. */
    static juce::String fromBuffer (const char* buffer, int maxBytes);

    static int copyOut (const juce::String& text, char* buffer, int bufferSize);
};
