/*
 * Converts extension bytes to strings one character per byte, and strings to UTF-8 within a
 * caller's limited buffer.
 */
#include "extensions/ExtensionText.h"

juce::String ExtensionText::fromExtension (const char* text)
{
    if (text == nullptr)
        return {};

    return fromBuffer (text, std::numeric_limits<int>::max());
}

juce::String ExtensionText::fromBuffer (const char* buffer, int maxBytes)
{
    if (buffer == nullptr || maxBytes <= 0)
        return {};

    int length = 0;
    while (length < maxBytes && buffer[length] != 0)
        ++length;

    // The extra zero element ends the text, since CharPointer_UTF32 reads up to a terminator.
    std::vector<juce::juce_wchar> characters ((size_t) length + 1, 0);
    for (int i = 0; i < length; ++i)
        characters[(size_t) i] = (juce::juce_wchar) (unsigned char) buffer[i];

    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}

int ExtensionText::copyOut (const juce::String& text, char* buffer, int bufferSize)
{
    const auto utf8 = text.toRawUTF8();
    const auto length = (int) text.getNumBytesAsUTF8();

    if (buffer != nullptr && bufferSize > 0)
    {
        // A text of 10 bytes in a buffer of 8 copies 7 and a NUL, yet 10 is returned, which tells
        // the caller it was cut.
        const int count = juce::jmin (length, bufferSize - 1);
        std::memcpy (buffer, utf8, (size_t) count);
        buffer[count] = 0;
    }

    return length;
}
