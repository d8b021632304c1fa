#pragma once

#include <juce_core/juce_core.h>

#include <map>

class ChordProAST;

/**
    The items of a parsed lyrics-and-chords line. Each has a text form (used to count
    the columns of the lyric row) and appends its HTML to a page; the render state it
    changes (song-part anchors, text style) is held by the tree being rendered.
*/
class ChordProItem
{
public:
    explicit ChordProItem (bool isVisible) : visible (isVisible) {}
    virtual ~ChordProItem() = default;

    virtual bool isChord() const   { return false; }
    virtual juce::String toString() const   { return "ChordProItem: ERROR - should never be seen"; }
    virtual void toHtml (juce::OutputStream& page, ChordProAST& tree) const = 0;

    /** Whether the item counts as content when a lyric row decides on its line break. */
    const bool visible;
};

class TextChunk : public ChordProItem
{
public:
    explicit TextChunk (const juce::String& t) : ChordProItem (true), text (t) {}
    juce::String toString() const override   { return text; }
    void toHtml (juce::OutputStream& page, ChordProAST& tree) const override;
    const juce::String text;
};

class ChordChunk : public ChordProItem
{
public:
    explicit ChordChunk (const juce::String& t) : ChordProItem (true), text (t) {}
    bool isChord() const override            { return true; }
    juce::String toString() const override   { return text; }
    void toHtml (juce::OutputStream& page, ChordProAST& tree) const override;
    const juce::String text;   ///< the transposed chord and its padding spaces
};

class MetaChunk : public ChordProItem
{
public:
    MetaChunk (const juce::String& n, const juce::String& v) : ChordProItem (true), name (n), value (v) {}
    juce::String toString() const override   { return value; }
    void toHtml (juce::OutputStream& page, ChordProAST& tree) const override;
    const juce::String name, value;
};

/** A file whose text goes into the page as it stands; the tree's include reader
    decides which files may be read (none without one). */
class IncludeChunk : public MetaChunk
{
public:
    explicit IncludeChunk (const juce::String& path) : MetaChunk ("include", path) {}
    juce::String toString() const override   { return {}; }
    void toHtml (juce::OutputStream& page, ChordProAST& tree) const override;
};

class ImageChunk : public ChordProItem
{
public:
    ImageChunk (const juce::String& f, std::map<juce::String, juce::String> a) : ChordProItem (false), file (f), attributes (std::move (a)) {}
    juce::String toString() const override   { return {}; }
    void toHtml (juce::OutputStream& page, ChordProAST& tree) const override;
    const juce::String file;
    const std::map<juce::String, juce::String> attributes;
};

class StartOfChorus : public ChordProItem
{
public:
    StartOfChorus() : ChordProItem (false) {}
    juce::String toString() const override   { return {}; }
    void toHtml (juce::OutputStream& page, ChordProAST& tree) const override;
};

class EndOfChorus : public ChordProItem
{
public:
    EndOfChorus() : ChordProItem (false) {}
    juce::String toString() const override   { return {}; }
    void toHtml (juce::OutputStream& page, ChordProAST& tree) const override;
};

class SongPartNameChunk : public ChordProItem
{
public:
    explicit SongPartNameChunk (const juce::String& n) : ChordProItem (true), name (n) {}
    juce::String toString() const override   { return "SongPartName " + name; }
    void toHtml (juce::OutputStream& page, ChordProAST& tree) const override;
    const juce::String name;
};

class MarkerChunk : public ChordProItem
{
public:
    explicit MarkerChunk (const juce::String& n) : ChordProItem (true), name (n) {}
    juce::String toString() const override   { return "MarkerName " + name; }
    void toHtml (juce::OutputStream& page, ChordProAST& tree) const override;
    const juce::String name;
};

class TextColorChunk : public ChordProItem
{
public:
    explicit TextColorChunk (const juce::String& c) : ChordProItem (false), colour (c) {}
    juce::String toString() const override   { return "TextColor " + colour; }
    void toHtml (juce::OutputStream& page, ChordProAST& tree) const override;
    const juce::String colour;
};

class TextWeightChunk : public ChordProItem
{
public:
    explicit TextWeightChunk (int w) : ChordProItem (false), weight (w) {}
    juce::String toString() const override   { return "TextWeight " + juce::String (weight); }
    void toHtml (juce::OutputStream& page, ChordProAST& tree) const override;
    const int weight;
};
