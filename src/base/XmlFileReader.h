#pragma once

#include <juce_core/juce_core.h>

/*
    Reads XML documents from outside the program (gig, rackspace, options, panel,
    preset, favourite, song and keyword files, the XML inside stored plug-in and block
    states and options, pasted text, the scanner's output) - every XML the program
    parses comes through here (the XmlReaderCheck test fails on any other call of the
    library's XML parser under src/) - and the plain text files from outside
    (scripts, lyrics pages, MIDI and patch files) without trusting them:
    - only a regular file is read (a folder, FIFO or device is refused before it is
      opened, so /dev/zero or a pipe cannot hang or exhaust the program), and never
      more than the size limit;
    - the bytes must be UTF-8 (a byte-order mark is skipped) before they become text,
      because text made from damaged UTF-8 is not safe to use;
    - elements may nest no deeper than the nesting limit, checked before the parser
      (which recurses once per level) sees the text.
    Each refusal gives a short reason a performer can read.

    Pure functions; any thread.
*/

namespace XmlReadLimits
{
    /** The deepest nesting of elements a document may have. The deepest documents the
        program writes (widgets in groups inside a panel inside a gig) stay far below. */
    constexpr int maxDepth = 256;

    /** The largest document file read when the caller names no other limit. */
    constexpr juce::int64 maxDocumentBytes = (juce::int64) 1 << 30;

    /** The largest plain text file read (a script, its included files, a lyrics or
        chord page): far above any page a performer writes. */
    constexpr juce::int64 maxTextFileBytes = (juce::int64) 64 << 20;
}

/** The bytes as text when they are valid UTF-8; false otherwise. */
bool textFromUtf8Bytes (const void* data, size_t numBytes, juce::String& text);

/** True when the elements of the XML text nest no deeper than maxDepth. Comments,
    CDATA sections, processing instructions, declarations and quoted attribute values
    are skipped; the text need not be well-formed. */
bool xmlNestingWithin (const char* utf8, size_t numBytes, int maxDepth = XmlReadLimits::maxDepth);

/** True when the file is a regular file (following symbolic links); false for a
    missing file, a folder, a FIFO, a socket or a device. */
bool isRegularFile (const juce::File& file);

/** True when the file can be opened as a document: it exists and is a regular file.
    Otherwise the reason, in the system's words where it has them ("No such file or
    directory", "File name too long", "Too many levels of symbolic links") or "This is
    a folder, not a file" / "This is not a regular file (a pipe, device or socket)". */
bool checkRegularFile (const juce::File& file, juce::String& problem);

/** Reads a whole regular file of at most maxBytes into the block; false, with the
    reason, otherwise. */
bool readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes, juce::String* problem = nullptr);

/** Reads a whole regular file of at most maxBytes as text: UTF-16 by its byte-order
    mark, else UTF-8 (a byte-order mark is skipped), else the Windows-1252 code page
    (bytes that are not UTF-8 are read one character each). False, with the reason,
    when the file cannot be read as readRegularFile says or its UTF-16 is damaged. */
bool readRegularTextFile (const juce::File& file, juce::int64 maxBytes, juce::String& text, juce::String* problem = nullptr);

/** The root element of the file's XML document; null, with the reason, when the file
    is not a regular file, cannot be read, is larger than maxBytes, is not UTF-8,
    nests too deep or is not well-formed XML. */
std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file, juce::int64 maxBytes = XmlReadLimits::maxDocumentBytes,
                                                juce::String* problem = nullptr);

/** The same for a document held in memory. */
std::unique_ptr<juce::XmlElement> parseXmlBytes (const void* data, size_t numBytes, juce::String* problem = nullptr);

/** The same for a document held as text (a value of the options, the text of an element). */
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text, juce::String* problem = nullptr);

/** The XML document stored as the value of an option (the options' own XML values:
    device state, rigs, OSC targets...); null when there is none or it is refused as
    parseXmlText refuses it. */
std::unique_ptr<juce::XmlElement> parseXmlOption (const juce::PropertySet& options, juce::StringRef key);

/** The XML a processor stored in its state with juce::AudioProcessor::copyXmlToBinary:
    a four-byte magic number, a four-byte length, then the text. Null when the block is
    not in that form, the length does not fit the block, or the text is refused as above. */
std::unique_ptr<juce::XmlElement> parseXmlStateBlock (const void* data, size_t numBytes);
