#include "widgets/KVVisualScaleEditor.h"
#include "base/XmlFileReader.h"
#include "base/SafeFileWriter.h"

KVVisualScaleEditor::KVVisualScaleEditor (double minimumValue, double maximumValue, double initialValue, const juce::String& name)
    : juce::Component (name), minimum (minimumValue), maximum (maximumValue), value (initialValue)
{
    for (int i = 0; i < numPoints; ++i)
        points[(size_t) i] = minimum + (maximum - minimum) * i / (numPoints - 1);
}

void KVVisualScaleEditor::setPoint (int index, double newValue) noexcept
{
    if (index >= 0 && index < numPoints)
        points[(size_t) index] = newValue;
}

std::unique_ptr<juce::XmlElement> KVVisualScaleEditor::createXml() const
{
    auto xml = std::make_unique<juce::XmlElement> ("KVSCALE");
    xml->setAttribute ("colour", colour.toString());
    xml->setAttribute ("minimum", minimum);
    xml->setAttribute ("maximum", maximum);
    xml->setAttribute ("version", 1);

    juce::StringArray values;
    values.ensureStorageAllocated (numPoints);

    for (auto p : points)
        values.add (juce::String (p, 6));

    xml->createNewChildElement ("VALUES")->addTextElement (values.joinIntoString (" "));
    return xml;
}

bool KVVisualScaleEditor::restoreFromXml (const juce::XmlElement& xml)
{
    if (! xml.hasTagName ("KVSCALE"))
        return false;

    auto* valuesElement = xml.getChildByName ("VALUES");

    if (valuesElement == nullptr)
        return false;

    juce::StringArray values;
    values.addTokens (valuesElement->getAllSubText(), " \t\r\n", {});
    values.removeEmptyStrings();

    if (values.size() != numPoints)
        return false;

    const double newMinimum = xml.getDoubleAttribute ("minimum", minimum);
    const double newMaximum = xml.getDoubleAttribute ("maximum", maximum);

    if (! (newMaximum > newMinimum))
        return false;

    minimum = newMinimum;
    maximum = newMaximum;
    colour = juce::Colour::fromString (xml.getStringAttribute ("colour", colour.toString()));

    for (int i = 0; i < numPoints; ++i)
        points[(size_t) i] = values[i].getDoubleValue();

    return true;
}

bool KVVisualScaleEditor::loadFromFile (const juce::String& path)
{
    if (! path.endsWithIgnoreCase (".kvscale") || ! juce::File::isAbsolutePath (path))
        return false;

    const juce::File file (path);

    auto xml = parseXmlFile (file, (juce::int64) 4 << 20);
    return xml != nullptr && restoreFromXml (*xml);
}

bool KVVisualScaleEditor::saveToFile (const juce::String& path) const
{
    if (! path.endsWithIgnoreCase (".kvscale") || ! juce::File::isAbsolutePath (path))
        return false;

    return SafeFileWriter::write (juce::File (path), createXml()->toString()).wasOk();
}
