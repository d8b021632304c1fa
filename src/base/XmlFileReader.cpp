#include "base/XmlFileReader.h"

bool textFromUtf8Bytes (const void* data, size_t numBytes, juce::String& text)
{
    auto* bytes = static_cast<const char*> (data);

    if (numBytes >= 3 && (juce::uint8) bytes[0] == 0xef && (juce::uint8) bytes[1] == 0xbb && (juce::uint8) bytes[2] == 0xbf)
    {
        bytes += 3;
        numBytes -= 3;
    }

    if (numBytes == 0)
    {
        text = {};
        return true;
    }

    if (numBytes > (size_t) std::numeric_limits<int>::max()
         || ! juce::CharPointer_UTF8::isValidString (bytes, (int) numBytes))
        return false;

    // A zero byte inside would end the text early; the document is damaged anyway.
    text = juce::String::fromUTF8 (bytes, (int) numBytes);
    return true;
}

std::unique_ptr<juce::XmlElement> parseXmlBytes (const void* data, size_t numBytes)
{
    juce::String text;

    if (! textFromUtf8Bytes (data, numBytes, text) || text.isEmpty())
        return {};

    return juce::XmlDocument::parse (text);
}

std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file, juce::int64 maxBytes)
{
    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return {};

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return {};

    return parseXmlBytes (bytes.getData(), bytes.getSize());
}
