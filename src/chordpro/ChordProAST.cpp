#include "chordpro/ChordProAST.h"

void ChordProAST::clear()
{
    currentLine.reset();
    lines.clear();
    title.clear();
    subtitle.clear();
}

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
juce::String ChordProAST::htmlEscape (const juce::String& text)
{
    juce::String out;
    out.preallocateBytes ((size_t) text.length() * 7);

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        out << "&#" << (int) p.getAndAdvance() << ";";

    return out;
}

juce::String ChordProAST::openTag (const juce::String& tag, const juce::String& cls)
{
    return "<" + tag + (cls.isNotEmpty() ? " class=" + cls : juce::String()) + ">";
}

void ChordProAST::appendElement (juce::String& page, const juce::String& tag, const juce::String& text, const juce::String& cls)
{
    page << openTag (tag, cls) << text.replace ("&#32;", "&nbsp;").replace (" ", "&nbsp;") << "</" << tag << ">";
}

juce::String ChordProAST::makeAnchor (const juce::String& name)
{
    return "<a name=\"" + name + "\" ></a>";
}

juce::String ChordProAST::makeKey (const juce::String& name)
{
    const auto utf8 = name.toLowerCase().toStdString();
    return juce::Base64::toBase64 (utf8.data(), utf8.size());
}

void ChordProAST::addLineBreak()
{
    pageText << "<br/>";
    ++anchorCount;
    pageText << makeAnchor ("Abs_" + juce::String (anchorCount));

    if (currentPartAnchor.isNotEmpty())
    {
        ++partLineCounter;
        pageText << makeAnchor (currentPartAnchor + "_" + juce::String (partLineCounter));
    }
}

void ChordProAST::appendStyleSpan (juce::String& page) const
{
    juce::StringArray entries;
    for (auto& [name, value] : currentStyleProperties)
        entries.add (name + ":" + value);

    page << "<span style=\"" << entries.joinIntoString (";") << "\">";
}

//==============================================================================
void ChordProAST::toHtml (juce::String& body, int& count)
{
    pageText.reset();
    anchorCount = 0;
    partLineCounter = 0;
    currentPartAnchor.clear();
    currentStyleProperties.clear();

    juce::String heading;

    if (title.isNotEmpty())
        appendElement (heading, "div", htmlEscape (title), "title");

    if (subtitle.isNotEmpty())
        appendElement (heading, "div", htmlEscape (subtitle), "subtitle");

    pageText << heading;

    for (auto* line : lines)
        renderLine (*line);

    body = pageText.toUTF8();
    count = anchorCount;
}

void ChordProAST::renderLine (const ChordProLine& line)
{
    if (line.items.isEmpty())
    {
        addLineBreak();
        return;
    }

    juce::String chordRow, lyricRow, lyricHtml;
    bool lyrics = false;
    int visibleCount = 0;
    const int count = line.items.size();

    for (int i = 0; i < count;)
    {
        int end = i;
        while (end < count && line.items[end]->isChord())
            ++end;

        for (int k = i; k < end - 1; ++k)
        {
            const auto text = line.items[k]->toString();
            chordRow << text;
            const auto blanks = juce::String::repeatedString (" ", text.length());
            lyricRow << blanks;
            appendElement (lyricHtml, "span", juce::String::repeatedString ("&nbsp;", text.length()), "nbsp");
        }

        if (end > i)
            chordRow << line.items[end - 1]->toString();

        i = end;

        if (i < count)
        {
            auto* item = line.items[i];
            lyrics = true;
            lyricRow << item->toString();

            item->toHtml (lyricHtml, *this);

            if (item->visible)
                ++visibleCount;

            if (chordRow.length() < lyricRow.length())
                chordRow << juce::String::repeatedString (" ", lyricRow.length() - chordRow.length());

            ++i;
        }
    }

    if (chordRow.trim().isNotEmpty())
    {
        juce::String chords;
        appendElement (chords, "span", chordRow, "chord");
        pageText << chords;
        addLineBreak();
    }

    if (lyrics)
    {
        pageText << lyricHtml;
        if (visibleCount >= 1)
            addLineBreak();
    }
}
