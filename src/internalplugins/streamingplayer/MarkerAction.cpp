/*
 * Converts a marker action to and from XML and passes it to the registry's queue when it is
 * triggered. The kind is checked on loading, so elements of an unregistered kind yield no action.
 */
#include "internalplugins/streamingplayer/MarkerAction.h"

#include "internalplugins/streamingplayer/actions/MarkerActionRegistry.h"

MarkerAction::MarkerAction (const juce::String& name, const std::map<juce::String, juce::var>& settings)
    : actionName (name), values (settings)
{
}

MarkerAction::~MarkerAction() = default;

std::unique_ptr<juce::XmlElement> MarkerAction::toXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("XML_Marker_Action");
    element->setAttribute ("ActionName", actionName);
    auto* states = element->createNewChildElement ("States");

    for (const auto& [key, value] : values)
    {
        const auto text = value.toString();
        // Points into text, which must outlive its use here. The value 5 becomes the text "5" and
        // is stored as "NQ==".
        const auto* utf8 = text.toRawUTF8();
        states->setAttribute (key, juce::Base64::toBase64 (utf8, std::strlen (utf8)));
    }

    return element;
}

std::unique_ptr<MarkerAction> MarkerAction::fromXml (const juce::XmlElement& element)
{
    if (! element.hasTagName ("XML_Marker_Action"))
        return {};

    const auto name = element.getStringAttribute ("ActionName");
    const auto* states = element.getChildByName ("States");

    // A missing "States" child rejects the action, while an empty one gives an action without
    // settings.
    if (! MarkerActionRegistry::isKnownKind (name) || states == nullptr)
        return {};

    std::map<juce::String, juce::var> values;

    for (int i = 0; i < states->getNumAttributes(); ++i)
    {
        juce::MemoryOutputStream decoded;
        juce::String text;

        // A value that is not valid Base64 keeps its key, with an empty text.
        if (juce::Base64::convertFromBase64 (decoded, states->getAttributeValue (i)))
            text = decoded.toUTF8();

        values[states->getAttributeName (i)] = text;
    }

    return std::make_unique<MarkerAction> (name, values);
}

void MarkerAction::trigger (EngineContext* context) const
{
    if (auto* registry = MarkerActionRegistry::findInstance())
        registry->queue (actionName, values, context);
}
