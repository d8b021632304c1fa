/*
 * Collects parsed items into lines and renders them as HTML, with chords in a row above the
 * lyrics. Building goes through addItem and closeLine; rendering walks lines only, so the last
 * line needs its closeLine before toHtml. During toHtml, pageText points at the output stream,
 * renderLine gathers each lyric row in lyricRow, and addLineBreak numbers the breaks with anchors.
 * toHtml resets this rendering state at its start, so the same content can be rendered again.
 */
#include "chordpro/ChordProAST.h"

#include <cstring>

void ChordProAST::clear()
{
    currentLine.reset();
    lines.clear();
    title.clear();
    subtitle.clear();
}

// Closing with no items added stores an empty line, which renderLine turns into a bare line break.
// release() hands the line over to lines, and a fresh one is ready for the next item.
void ChordProAST::closeLine()
{
    if (currentLine == nullptr)
        currentLine = std::make_unique<ChordProLine>();

    lines.add (currentLine.release());
    currentLine = std::make_unique<ChordProLine>();
}

void ChordProAST::addItem (ChordProItem* item)
{
    if (currentLine == nullptr)
        currentLine = std::make_unique<ChordProLine>();

    currentLine->items.add (item);
}

//==============================================================================
namespace
{
/** Writes each character as "&#" + code point + ";" (a space as "&nbsp;" when asked),
    gathering the pieces in a buffer so that the stream sees a few large writes. */
void writeEscaped (juce::OutputStream& out, const juce::String& text, bool spacesAsNbsp)
{
    char buffer[1024];
    size_t used = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        // Sixteen bytes are kept free for one more character. The longest form, "&#", a minus
        // sign, ten digits and ";", takes 14.
        if (used > sizeof (buffer) - 16)
        {
            out.write (buffer, used);
            used = 0;
        }

        const auto c = (juce::int64) p.getAndAdvance();

        if (spacesAsNbsp && c == ' ')
        {
            std::memcpy (buffer + used, "&nbsp;", 6);
            used += 6;
            continue;
        }

        buffer[used++] = '&';
        buffer[used++] = '#';

        if (c < 0)
            buffer[used++] = '-';

        // Digits come out lowest first and are copied in reverse: 'A' is 65, stored as '5', '6'
        // and written as "&#65;". The count == 0 test gives zero its one digit.
        char digits[12];
        int count = 0;
        for (auto v = c < 0 ? -c : c; count == 0 || v != 0; v /= 10)
            digits[count++] = (char) ('0' + v % 10);

        while (count > 0)
            buffer[used++] = digits[--count];

        buffer[used++] = ';';
    }

    out.write (buffer, used);
}

/** Writes the text with each "&#32;" and each space as "&nbsp;", the rest as it is. */
void writeWithNbsp (juce::OutputStream& out, const juce::String& text)
{
    const char* run = text.toRawUTF8();
    const char* p = run;

    for (;; ++p)
    {
        const auto c = *p;
        if (c == 0)
            break;

        const int skip = c == ' ' ? 1 : (c == '&' && std::strncmp (p, "&#32;", 5) == 0 ? 5 : 0);
        if (skip == 0)
            continue;

        out.write (run, (size_t) (p - run));
        out.write ("&nbsp;", 6);
        // The loop's own ++p adds the last step. In "a&#32;b" p goes from 1 to 5 and then to 6,
        // where the next run starts at 'b'.
        p += skip - 1;
        run = p + 1;
    }

    out.write (run, (size_t) (p - run));
}
} // namespace

juce::String ChordProAST::htmlEscape (const juce::String& text)
{
    // The size is a first guess of seven bytes a character, as in "&#8217;"; the stream grows when
    // that is not enough.
    juce::MemoryOutputStream out ((size_t) text.length() * 7);
    writeEscaped (out, text, false);
    return out.toUTF8();
}

void ChordProAST::appendEscapedElement (juce::OutputStream& page, const char* tag, const juce::String& text, const char* cls)
{
    page << "<" << tag << " class=" << cls << ">";
    writeEscaped (page, text, true);
    page << "</" << tag << ">";
}

// The class is written without quotes, so it must be a single word.
void ChordProAST::appendElement (juce::OutputStream& page, const char* tag, const juce::String& text, const juce::String& cls)
{
    page << "<" << tag;
    if (cls.isNotEmpty())
        page << " class=" << cls;
    page << ">";
    writeWithNbsp (page, text);
    page << "</" << tag << ">";
}

void ChordProAST::appendAnchor (juce::OutputStream& page, const juce::String& name)
{
    page << "<a name=\"" << name << "\" ></a>";
}

// Names that differ only in case share one key. Base64 of the UTF-8 bytes leaves no spaces or
// quotes in it.
juce::String ChordProAST::makeKey (const juce::String& name)
{
    const auto utf8 = name.toLowerCase().toStdString();
    return juce::Base64::toBase64 (utf8.data(), utf8.size());
}

// Needs pageText, so it may run only while toHtml is at work. Counting before writing makes the
// first anchor "Abs_1", and the final anchorCount is the number of breaks.
void ChordProAST::addLineBreak()
{
    auto& page = *pageText;
    ++anchorCount;
    page << "<br/><a name=\"Abs_" << anchorCount << "\" ></a>";

    if (currentPartAnchor.isNotEmpty())
    {
        ++partLineCounter;
        page << "<a name=\"" << currentPartAnchor << "_" << partLineCounter << "\" ></a>";
    }
}

// Writes just the opening tag; the caller has to close the span.
void ChordProAST::appendStyleSpan (juce::OutputStream& page) const
{
    page << "<span style=\"";
    bool first = true;

    for (auto& [name, value] : currentStyleProperties)
    {
        if (! first)
            page << ";";
        page << name << ":" << value;
        first = false;
    }

    page << "\">";
}

//==============================================================================
void ChordProAST::toHtml (juce::String& body, int& count)
{
    juce::MemoryOutputStream out;
    toHtml (out, count);
    body = out.toUTF8();
}

void ChordProAST::toHtml (juce::OutputStream& body, int& count)
{
    pageText = &body;
    anchorCount = 0;
    partLineCounter = 0;
    currentPartAnchor.clear();
    currentStyleProperties.clear();

    if (title.isNotEmpty())
        appendEscapedElement (body, "div", title, "title");

    if (subtitle.isNotEmpty())
        appendEscapedElement (body, "div", subtitle, "subtitle");

    for (auto* line : lines)
        renderLine (*line);

    pageText = nullptr;
    count = anchorCount;
}

void ChordProAST::renderLine (const ChordProLine& line)
{
    if (line.items.isEmpty())
    {
        addLineBreak();
        return;
    }

    // The chord row is padded to the lyric row's width (in characters) before each
    // lyric item, so a chord stands over the syllable that follows it. Both rows are
    // written into streams: a line of a million chords is laid out in one pass.
    juce::MemoryOutputStream chordRow;
    int chordColumns = 0, lyricColumns = 0;
    bool lyrics = false;
    int visibleCount = 0;
    const int count = line.items.size();
    // Shared by all lines, so without this reset the previous line's lyrics would be written
    // again.
    lyricRow.reset();

    // Each round takes a run of chords and the one item after it. For G, "Hello ", C, "world": G
    // makes chordColumns 1, "Hello " makes lyricColumns 6, and five spaces bring the chord row to
    // 6, so C stands over the "w".
    for (int i = 0; i < count;)
    {
        int end = i;
        while (end < count && line.items[end]->isChord())
            ++end;

        for (int k = i; k < end - 1; ++k)
        {
            // Chords side by side: the lyric row keeps their room free.
            const auto text = line.items[k]->toString();
            const int width = text.length();
            chordRow << text;
            chordColumns += width;
            lyricColumns += width;
            lyricRow << "<span class=nbsp>";
            for (int n = 0; n < width; ++n)
                lyricRow << "&nbsp;";
            lyricRow << "</span>";
        }

        // The last chord of a run gets no spacer in the lyric row, because it belongs above the
        // item that follows.
        if (end > i)
        {
            const auto text = line.items[end - 1]->toString();
            chordRow << text;
            chordColumns += text.length();
        }

        i = end;

        if (i < count)
        {
            auto* item = line.items[i];
            lyrics = true;
            lyricColumns += item->toString().length();

            item->toHtml (lyricRow, *this);

            if (item->visible)
                ++visibleCount;

            if (chordColumns < lyricColumns)
            {
                chordRow.writeRepeatedByte (' ', (size_t) (lyricColumns - chordColumns));
                chordColumns = lyricColumns;
            }

            ++i;
        }
    }

    const auto chords = chordRow.toUTF8();

    if (chords.trim().isNotEmpty())
    {
        appendElement (*pageText, "span", chords, "chord");
        addLineBreak();
    }

    // In a line of chords alone lyricRow holds nothing but spacers, and these are dropped. Items
    // that are all invisible still write their markup, but add no line break.
    if (lyrics)
    {
        pageText->write (lyricRow.getData(), lyricRow.getDataSize());
        if (visibleCount >= 1)
            addLineBreak();
    }
}
