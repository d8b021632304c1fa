/*
 * Stores a marker's action sequence as an XML element whose name ends in the marker's number, so
 * loading must use the same number as saving.
 */
#include "internalplugins/streamingplayer/Marker.h"

Marker::Marker (float t, int k, juce::uint32 c, const juce::String& n)
    : kind (k), colour (c), name (n), time (t)
{
}

Marker::~Marker() = default;

std::unique_ptr<juce::XmlElement> Marker::createActionsXml (int markerNumber) const
{
    auto timeline = std::make_unique<juce::XmlElement> ("SFPMarkerTimeline_" + juce::String (markerNumber));

    for (auto* action : actions.actions)
        timeline->addChildElement (action->toXml().release());

    return timeline;
}

void Marker::loadActionsFromXml (const juce::XmlElement& markerElement, int markerNumber)
{
    // Cleared before the lookup, so a missing element leaves no actions; children that
    // MarkerAction::fromXml rejects are dropped.
    actions.actions.clear();

    if (auto* timeline = markerElement.getChildByName ("SFPMarkerTimeline_" + juce::String (markerNumber)))
        for (auto* child : timeline->getChildIterator())
            if (auto action = MarkerAction::fromXml (*child))
                actions.actions.add (action.release());
}
