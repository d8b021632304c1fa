#pragma once

#include <juce_core/juce_core.h>

/*
    Reads XML documents from outside the program (gig, rackspace and keyword files)
    without trusting them: the bytes must be UTF-8 (a byte-order mark is skipped)
    before they become text, because text made from damaged UTF-8 is not safe to use.

    Pure functions; any thread.
*/

/** The bytes as text when they are valid UTF-8; false otherwise. */
bool textFromUtf8Bytes (const void* data, size_t numBytes, juce::String& text);

/** The root element of the file's XML document; null when the file cannot be read,
    is larger than maxBytes, is not UTF-8 or is not well-formed XML. */
std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file, juce::int64 maxBytes = (juce::int64) 1 << 31);

/** The same for a document held in memory. */
std::unique_ptr<juce::XmlElement> parseXmlBytes (const void* data, size_t numBytes);
