/*
 * Appends each item's HTML to the page while the tree renders a line. Lyrics are escaped character
 * by character; chords and meta values go through appendElement. Song parts and style changes also
 * leave state in the tree for what follows, so items must be rendered in text order.
 */
#include "chordpro/ChordProItem.h"

#include "chordpro/ChordProAST.h"

void TextChunk::toHtml (juce::OutputStream& page, ChordProAST&) const
{
    ChordProAST::appendEscapedElement (page, "span", text, "lyrics");
}

void ChordChunk::toHtml (juce::OutputStream& page, ChordProAST&) const
{
    ChordProAST::appendElement (page, "span", text, "chord");
}

void MetaChunk::toHtml (juce::OutputStream& page, ChordProAST&) const
{
    // The value stands as written; the page forbids scripts (see the viewer).
    ChordProAST::appendElement (page, "span", value, name);
}

void IncludeChunk::toHtml (juce::OutputStream& page, ChordProAST& tree) const
{
    if (tree.includeReader != nullptr)
        page << tree.includeReader (value);
}

void ImageChunk::toHtml (juce::OutputStream& page, ChordProAST&) const
{
    page << "<img src = \"" << file << "\"";

    for (auto* attribute : { "width", "height" })
    {
        // Attribute names keep the case typed in the source, so Width is not found here. An empty
        // value leaves the attribute out.
        const auto found = attributes.find (attribute);
        if (found != attributes.end() && found->second.isNotEmpty())
            page << " " << attribute << "=\"" << found->second << "\"";
    }

    page << "<div classname=image>";
}

void StartOfChorus::toHtml (juce::OutputStream& page, ChordProAST&) const
{
    page << "<div class=chorus>";
}

void EndOfChorus::toHtml (juce::OutputStream& page, ChordProAST&) const
{
    page << "</div>";
}

void SongPartNameChunk::toHtml (juce::OutputStream& page, ChordProAST& tree) const
{
    const auto key = ChordProAST::makeKey (name);
    ChordProAST::appendAnchor (page, key);
    tree.currentPartAnchor = key;
    // Rows after this name are counted from zero again, under the new key.
    tree.partLineCounter = 0;
}

void MarkerChunk::toHtml (juce::OutputStream& page, ChordProAST&) const
{
    ChordProAST::appendAnchor (page, "Marker_" + ChordProAST::makeKey (name));
}

void TextColorChunk::toHtml (juce::OutputStream& page, ChordProAST& tree) const
{
    // The map keeps a weight set earlier, so a change of colour does not drop it.
    tree.currentStyleProperties["color"] = colour;
    tree.appendStyleSpan (page);
}

void TextWeightChunk::toHtml (juce::OutputStream& page, ChordProAST& tree) const
{
    tree.currentStyleProperties["font-weight"] = juce::String (weight);
    tree.appendStyleSpan (page);
}
