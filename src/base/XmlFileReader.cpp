/*
 * Turns files and memory blocks into text or XML through a chain of checks, each of which can
 * refuse with a reason. A file passes checkRegularFile and readRegularFile, then its bytes go
 * either to readRegularTextFile's decoding or to parseXmlBytes. There the order is UTF-8 validity,
 * emptiness, nesting depth, closing markup and last the JUCE parser. Text already held as a
 * juce::String enters at parseXmlText, which skips the UTF-8 step, and a processor's state block
 * is unwrapped before it joins parseXmlBytes. Nothing is shared between calls; results travel
 * through return values and reference parameters.
 */
#include "base/XmlFileReader.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace
{
    void setProblem (juce::String* problem, const juce::String& text)
    {
        // Callers may pass null when they do not want the reason.
        if (problem != nullptr)
            *problem = text;
    }

    /** The position just after the first occurrence of the marker from 'from', or the end. */
    size_t skipPast (const char* s, size_t n, size_t from, const char* marker)
    {
        const auto length = std::strlen (marker);

        // The sum i + length is compared with n because n - length is unsigned and would wrap
        // round when the buffer is shorter than the marker.
        for (size_t i = from; i + length <= n; ++i)
            if (std::memcmp (s + i, marker, length) == 0)
                return i + length;

        return n;
    }

    bool startsWithAt (const char* s, size_t n, size_t at, const char* text)
    {
        const auto length = std::strlen (text);
        return at + length <= n && std::memcmp (s + at, text, length) == 0;
    }
}

bool textFromUtf8Bytes (const void* data, size_t numBytes, juce::String& text)
{
    auto* bytes = static_cast<const char*> (data);

    // A block of just these three bytes becomes empty text and counts as valid.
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

    // The size is tested first because isValidString takes an int. On failure text keeps its old
    // value, and readRegularTextFile goes on to decode the same bytes another way.
    if (numBytes > (size_t) std::numeric_limits<int>::max()
         || ! juce::CharPointer_UTF8::isValidString (bytes, (int) numBytes))
        return false;

    // A zero byte inside would end the text early; the document is damaged anyway.
    text = juce::String::fromUTF8 (bytes, (int) numBytes);
    return true;
}

// Keeps a counter instead of recursing, so its own stack use does not grow with the depth. With
// maxDepth 2, "<a><b/></a>" peaks at 1 and passes, while "<a><b><c>" reaches 3 and is refused at
// "<c>" without reading further.
bool xmlNestingWithin (const char* s, size_t n, int maxDepth)
{
    int depth = 0;
    size_t i = 0;

    while (i < n)
    {
        if (s[i] != '<')
        {
            const void* next = std::memchr (s + i, '<', n - i);
            if (next == nullptr)
                break;

            i = (size_t) (static_cast<const char*> (next) - s);
            continue;
        }

        // These three come before the "<!" test, which would also match comments and CDATA
        // sections and end them at their first '>'. Without its end marker, such a section runs to
        // the end of the text.
        if (startsWithAt (s, n, i, "<!--"))          { i = skipPast (s, n, i + 4, "-->"); continue; }
        if (startsWithAt (s, n, i, "<![CDATA["))     { i = skipPast (s, n, i + 9, "]]>"); continue; }
        if (startsWithAt (s, n, i, "<?"))            { i = skipPast (s, n, i + 2, "?>"); continue; }

        if (startsWithAt (s, n, i, "<!"))
        {
            // A declaration; an internal subset in brackets may hold '>' characters.
            int brackets = 0;

            // In "<!DOCTYPE a [<!ELEMENT a ANY>]>" the first '>' is passed over because brackets
            // is 1; the second, met at 0, ends the declaration.
            for (i += 2; i < n; ++i)
            {
                if (s[i] == '[')  ++brackets;
                else if (s[i] == ']')  --brackets;
                else if (s[i] == '>' && brackets <= 0)  { ++i; break; }
            }

            continue;
        }

        if (startsWithAt (s, n, i, "</"))
        {
            // Clamped at zero, because stray end tags would otherwise buy extra levels: after
            // "</x></x>" a count of -2 would let the rest nest two levels deeper than the limit.
            depth = juce::jmax (0, depth - 1);
            i = skipPast (s, n, i + 2, ">");
            continue;
        }

        // A start tag: find its end, past quoted attribute values.
        char quote = 0;
        // The last character seen outside quotes. A '/' just before '>' marks an empty element,
        // which opens no level. In <a b="x/"> the slash is inside the quotes, so last stays '='
        // and the element counts.
        char last = 0;
        size_t j = i + 1;

        for (; j < n; ++j)
        {
            const char c = s[j];

            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                break;
            }
            else if (! juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) (juce::uint8) c))
            {
                last = c;
            }
            else
            {
                last = ' ';
            }
        }

        if (last != '/' && ++depth > maxDepth)
            return false;

        // For a tag that is never closed j equals n, so this ends the loop.
        i = j + 1;
    }

    return true;
}

bool isRegularFile (const juce::File& file)
{
    struct stat info;
    return file.getFullPathName().isNotEmpty()
            && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0
            && S_ISREG (info.st_mode);
}

bool checkRegularFile (const juce::File& file, juce::String& problem)
{
    const auto path = file.getFullPathName();

    if (path.isEmpty())
    {
        problem = "No file was given";
        return false;
    }

    struct stat info;

    // stat does not open the file, so a FIFO without a writer cannot block here. errno is read at
    // once, before another call can overwrite it.
    if (::stat (path.toRawUTF8(), &info) != 0)
    {
        problem = juce::String (std::strerror (errno));
        return false;
    }

    // Tested apart only for the clearer message; the regular-file test below would refuse a folder
    // as well.
    if (S_ISDIR (info.st_mode))
    {
        problem = "This is a folder, not a file";
        return false;
    }

    if (! S_ISREG (info.st_mode))
    {
        problem = "This is not a regular file (a pipe, device or socket)";
        return false;
    }

    return true;
}

bool readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes, juce::String* problem)
{
    // Cleared first, so that a refusal before reading starts leaves no earlier content in the
    // block.
    bytes.reset();
    juce::String reason;

    if (! checkRegularFile (file, reason))
    {
        setProblem (problem, reason);
        return false;
    }

    // A file already over the limit is refused before it is opened.
    if (file.getSize() > maxBytes)
    {
        setProblem (problem, "The file is too large (" + juce::File::descriptionOfSizeInBytes (file.getSize())
                                + "; at most " + juce::File::descriptionOfSizeInBytes (maxBytes) + " can be read)");
        return false;
    }

    juce::FileInputStream in (file);

    if (in.failedToOpen())
    {
        setProblem (problem, "The file could not be opened: " + in.getStatus().getErrorMessage());
        return false;
    }

    // The file may grow while it is read: never more than the limit is taken.
    juce::MemoryOutputStream out (bytes, false);
    // One byte more than the limit is asked for, to tell a full file from one too large. With a
    // limit of 100, a file of 100 bytes gives copied = 100 and passes; a longer one gives 101 and
    // is refused.
    const auto copied = out.writeFromInputStream (in, maxBytes + 1);
    out.flush();

    if (copied > maxBytes)
    {
        bytes.reset();
        setProblem (problem, "The file is too large");
        return false;
    }

    bytes.setSize ((size_t) copied);
    return true;
}

bool readRegularTextFile (const juce::File& file, juce::int64 maxBytes, juce::String& text, juce::String* problem)
{
    juce::MemoryBlock bytes;

    if (! readRegularFile (file, maxBytes, bytes, problem))
        return false;

    auto* data = static_cast<const juce::uint8*> (bytes.getData());
    const auto size = bytes.getSize();

    // UTF-16 only by its byte-order mark, in whole code units.
    if (size >= 2 && ((data[0] == 0xff && data[1] == 0xfe) || (data[0] == 0xfe && data[1] == 0xff)))
    {
        const bool bigEndian = data[0] == 0xfe;
        auto unit = [&] (size_t i) { return (juce::uint32) (bigEndian ? (data[i] << 8) | data[i + 1] : (data[i + 1] << 8) | data[i]); };

        juce::Array<juce::juce_wchar> characters;
        // Enough for every unit and the final zero, whose place is the one the byte-order mark
        // leaves free: 6 bytes are the mark and two units, and 6 / 2 = 3 entries.
        characters.ensureStorageAllocated ((int) (size / 2));
        // Refusing an odd size also keeps unit (i) from reading one byte past the end.
        bool valid = size % 2 == 0 && size / 2 < (size_t) std::numeric_limits<int>::max();

        for (size_t i = 2; valid && i < size; i += 2)
        {
            auto c = unit (i);

            // A high surrogate followed by a low one makes a single character: 0xd83d 0xde00 gives
            // 0x10000 + (0x3d << 10) + 0x200 = 0x1f600. The extra step of i skips the second unit.
            if (c >= 0xd800 && c < 0xdc00 && i + 3 < size && unit (i + 2) >= 0xdc00 && unit (i + 2) < 0xe000)
            {
                c = 0x10000 + ((c - 0xd800) << 10) + (unit (i + 2) - 0xdc00);
                i += 2;
            }
            else if ((c >= 0xd800 && c < 0xe000) || c == 0)
            {
                // Half a pair on its own is not a character, and a zero would end the string
                // early.
                valid = false;
            }

            characters.add ((juce::juce_wchar) c);
        }

        if (! valid)
        {
            setProblem (problem, "The file is damaged (not UTF-16 text)");
            return false;
        }

        // CharPointer_UTF32 carries no length, so the String is read up to this zero.
        characters.add (0);
        text = juce::String (juce::CharPointer_UTF32 (characters.getRawDataPointer()));
        return true;
    }

    // Text that is not UTF-8 was written in the old Windows code page (every byte is a
    // character there), as pages from older editors are.
    if (! textFromUtf8Bytes (data, size, text))
        text = juce::String::createStringFromData (data, (int) size);

    return true;
}

namespace
{

/** A well-formed document ends with markup (its root's end tag, then perhaps comments or
    processing instructions): the last character other than white space or a trailing
    zero is '>'. The parser itself takes a document cut inside a start tag ("<Gig na")
    for a whole element, so a cut file would pass as a document with another root. */
bool endsWithMarkup (const char* utf8, size_t numBytes) noexcept
{
    while (numBytes > 0)
    {
        const char c = utf8[numBytes - 1];
        if (c != 0 && c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return c == '>';
        --numBytes;
    }
    return false;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseXmlBytes (const void* data, size_t numBytes, juce::String* problem)
{
    juce::String text;

    if (! textFromUtf8Bytes (data, numBytes, text))
    {
        setProblem (problem, "The file is damaged (not UTF-8 text)");
        return {};
    }

    // Also catches a file that holds only a byte-order mark.
    if (text.isEmpty())
    {
        setProblem (problem, "The file is empty");
        return {};
    }

    // data still includes a byte-order mark here. Neither scan minds: this one jumps to the first
    // '<', and endsWithMarkup looks from the end.
    if (! xmlNestingWithin (static_cast<const char*> (data), numBytes))
    {
        setProblem (problem, "The document nests deeper than " + juce::String (XmlReadLimits::maxDepth) + " levels");
        return {};
    }

    if (! endsWithMarkup (static_cast<const char*> (data), numBytes))
    {
        setProblem (problem, "The document is not well-formed XML (it ends before its last element is closed)");
        return {};
    }

    juce::XmlDocument document (text);
    auto root = document.getDocumentElement();

    if (root == nullptr)
        setProblem (problem, "The document is not well-formed XML"
                                + (document.getLastParseError().isNotEmpty() ? " (" + document.getLastParseError() + ")" : juce::String()));

    return root;
}

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text, juce::String* problem)
{
    const auto utf8 = text.toUTF8();
    // sizeInBytes counts the terminating zero, which is not part of the document. Empty text gives
    // 0 here and is refused by endsWithMarkup.
    const auto numBytes = utf8.sizeInBytes() - 1;

    if (! xmlNestingWithin (utf8.getAddress(), numBytes))
    {
        setProblem (problem, "The document nests deeper than " + juce::String (XmlReadLimits::maxDepth) + " levels");
        return {};
    }

    if (! endsWithMarkup (utf8.getAddress(), numBytes))
    {
        setProblem (problem, "The document is not well-formed XML (it ends before its last element is closed)");
        return {};
    }

    juce::XmlDocument document (text);
    auto root = document.getDocumentElement();

    if (root == nullptr)
        setProblem (problem, "The document is not well-formed XML");

    return root;
}

std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file, juce::int64 maxBytes, juce::String* problem)
{
    juce::MemoryBlock bytes;

    if (! readRegularFile (file, maxBytes, bytes, problem))
        return {};

    return parseXmlBytes (bytes.getData(), bytes.getSize(), problem);
}

std::unique_ptr<juce::XmlElement> parseXmlOption (const juce::PropertySet& options, juce::StringRef key)
{
    const auto text = options.getValue (key);

    // The trimmed copy serves only this test; the parser gets the value whole.
    if (text.trim().isEmpty())
        return {};

    return parseXmlText (text);
}

std::unique_ptr<juce::XmlElement> parseXmlStateBlock (const void* data, size_t numBytes)
{
    // The layout juce::AudioProcessor::copyXmlToBinary writes.
    constexpr juce::uint32 magic = 0x21324356;

    // Eight bytes are the header alone, without text. This test also keeps numBytes - 8 below from
    // wrapping round.
    if (data == nullptr || numBytes <= 8)
        return {};

    auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return {};

    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);

    // A block of 20 bytes has room for 12 bytes of text, so a length of 13 is refused. With a
    // length of 10 the last two bytes are ignored.
    if (length == 0 || length > numBytes - 8)
        return {};

    // The text may end with the terminating zero the writer adds.
    auto textLength = length;
    while (textLength > 0 && bytes[8 + textLength - 1] == 0)
        --textLength;

    // A zero inside would end the parsed text early, while the nesting and closing checks would
    // still look at the whole length.
    if (textLength == 0 || std::memchr (bytes + 8, 0, textLength) != nullptr)
        return {};

    return parseXmlBytes (bytes + 8, textLength);
}
