#pragma once

#include "chordpro/ChordProItem.h"

#include <functional>
#include <map>

/** One line of a parsed text: its items in text order. */
class ChordProLine
{
public:
    virtual ~ChordProLine() = default;
    juce::OwnedArray<ChordProItem> items;
};

/**
    A parsed lyrics-and-chords text (title, subtitle, lines of items) and its rendering
    as the body of an HTML page: a chord row above each lyric row, every space a
    non-breaking one, anchors after every row ("Abs_" + n), at song-part names (the
    name's key, then key + "_" + k after each row) and at markers ("Marker_" + key).

    The page is written into streams piece by piece (a long String would be measured
    and copied at every append; a song of a thousand lines gives half a megabyte).

    Threads: message thread (one parse and one render at a time).
*/
class ChordProAST
{
public:
    virtual ~ChordProAST() = default;

    void clear();
    void closeLine();
    void addItem (ChordProItem* item);

    /** Renders the tree: the page body and the number of "Abs_" anchors in it. */
    void toHtml (juce::String& body, int& anchorCount);

    /** The same, appending the body to a stream. */
    void toHtml (juce::OutputStream& body, int& anchorCount);

    juce::String title, subtitle;
    juce::OwnedArray<ChordProLine> lines;
    std::unique_ptr<ChordProLine> currentLine;

    /** What an include item puts into the page for its path (null: nothing); the
        viewer allows only files inside the lyrics folder. */
    std::function<juce::String (const juce::String& path)> includeReader;

    //==============================================================================
    // Render state, reset at every render.
    juce::OutputStream* pageText = nullptr;   ///< where rows go while rendering
    juce::MemoryOutputStream lyricRow;        ///< the lyric row of the line being rendered
    int anchorCount = 0;
    juce::String currentPartAnchor;
    int partLineCounter = 0;
    std::map<juce::String, juce::String> currentStyleProperties;

    void addLineBreak();
    void appendStyleSpan (juce::OutputStream& page) const;

    //==============================================================================
    /** Every character as "&#" + code point + ";". */
    static juce::String htmlEscape (const juce::String& text);
    /** "<" + tag + " class=" + cls + ">", the text with every character escaped and
        every space as "&nbsp;", "</" + tag + ">". */
    static void appendEscapedElement (juce::OutputStream& page, const char* tag, const juce::String& text, const char* cls);
    /** "<" + tag (+ " class=" + cls) + ">", the text with each "&#32;" and space as
        "&nbsp;", "</" + tag + ">". */
    static void appendElement (juce::OutputStream& page, const char* tag, const juce::String& text, const juce::String& cls);
    /** "<a name=\"" + name + "\" ></a>". */
    static void appendAnchor (juce::OutputStream& page, const juce::String& name);
    /** Base64 of the UTF-8 bytes of the lower-cased name: the anchor of a song part or
        marker name (song parts keep the same key). */
    static juce::String makeKey (const juce::String& name);

private:
    void renderLine (const ChordProLine& line);
};
