#pragma once

#include "ui/BaseKVTemplateItem.h"

#include <juce_graphics/juce_graphics.h>

/**
    One ready-made gig of the template catalogue: its title, description, picture and
    the gig document as text.

    Threads: message thread.
*/
class KVTemplateItem : public BaseKVTemplateItem
{
public:
    juce::String description;
    juce::Image picture;
    juce::String gigText;   ///< the gig document (XML); empty when the template holds no gig

    /** Reads an ITEM element: "title" (default "unknown"), "description", "image" and
        "gig" (both JUCE base-64 memory-block texts; a text that does not decode leaves
        the field empty, image bytes no format recognises give no picture). */
    void readFrom (const juce::XmlElement& element);

    /** The template's gig document, checked before it may replace the current gig:
        null (with the reason) when there is no gig text, it is not well-formed XML or
        its root is not a gig (VANTOR). */
    std::unique_ptr<juce::XmlElement> parseGig (juce::String& error) const;
};

/** A picture stored as a JUCE base-64 memory-block text; invalid when the text does not
    decode or no image format recognises the bytes. */
juce::Image decodeTemplatePicture (const juce::String& memoryBlockText);
