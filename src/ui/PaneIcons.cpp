/*
 * Parses SVG text as XML and builds a drawable from it.
 */
#include "ui/PaneIcons.h"

#include "base/XmlFileReader.h"

std::unique_ptr<juce::Drawable> PaneIcons::fromSvg (const char* svg)
{
    if (auto xml = parseXmlText (svg))
        return juce::Drawable::createFromSVG (*xml);

    return {};
}
