/*
 * Turns one ITEM element into a template and, on request, its gig text into an XML document.
 * Picture and gig both go through decodeMemoryBlockText, while parseGig checks the gig only when
 * it is asked for.
 */
#include "ui/KVTemplateItem.h"

#include "base/DocumentNames.h"
#include "base/XmlFileReader.h"

namespace
{
// Expects the text form of juce::MemoryBlock, a byte count, a point and the data, not standard
// base-64. A text such as "0." decodes to no bytes and counts as a failure.
bool decodeMemoryBlockText (const juce::String& text, juce::MemoryBlock& block)
{
    block.reset();
    return text.isNotEmpty() && block.fromBase64Encoding (text) && ! block.isEmpty();
}
} // namespace

juce::Image decodeTemplatePicture (const juce::String& memoryBlockText)
{
    juce::MemoryBlock bytes;

    if (! decodeMemoryBlockText (memoryBlockText, bytes))
        return {};

    return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
}

void KVTemplateItem::readFrom (const juce::XmlElement& element)
{
    title = element.getStringAttribute ("title", "unknown");
    description = element.getStringAttribute ("description");
    picture = decodeTemplatePicture (element.getStringAttribute ("image"));

    // Cleared first, so that reading into a used item cannot keep the previous gig when this one
    // does not decode.
    gigText = {};
    juce::MemoryBlock gig;

    if (decodeMemoryBlockText (element.getStringAttribute ("gig"), gig))
        textFromUtf8Bytes (gig.getData(), gig.getSize(), gigText);
}

std::unique_ptr<juce::XmlElement> KVTemplateItem::parseGig (juce::String& error) const
{
    if (gigText.isEmpty())
    {
        error = "The template \"" + title + "\" holds no gig.";
        return {};
    }

    auto root = parseXmlText (gigText);

    if (root == nullptr || ! root->hasTagName (DocumentNames::gig))
    {
        error = "The template \"" + title + "\" does not hold a valid gig.";
        return {};
    }

    // The caller owns the tree, and each call parses the text anew. error is written only on
    // failure.
    return root;
}
