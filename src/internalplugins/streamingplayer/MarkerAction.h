#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

class EngineContext;

/**
    One action of a marker: the display name of its kind (the key of the marker action
    registry) and its settings, a map from key to value. The state stores the values as
    text, so every reader converts through juce::var.

    Threads: built and changed on the message thread (under the track list's model
    lock once the marker belongs to a track); trigger on any thread but the audio thread.
*/
class MarkerAction
{
public:
    MarkerAction (const juce::String& name, const std::map<juce::String, juce::var>& settings);
    virtual ~MarkerAction();

    juce::String actionName;
    std::map<juce::String, juce::var> values;

    /** The "XML_Marker_Action" element of the state: "ActionName" and a "States" child
        with one attribute per value, its text as Base64 of the UTF-8 bytes. */
    std::unique_ptr<juce::XmlElement> toXml() const;

    /** Reads one "XML_Marker_Action" element; null when it is not one, its kind is not
        registered or it has no "States" child. */
    static std::unique_ptr<MarkerAction> fromXml (const juce::XmlElement& element);

    /** Queues a copy of the action for the "ActionScheduler" thread, to run with the
        given engine (the rackspace engine of the block that fired it; may be null). An
        action of a kind the registry does not know, or with no registry, is skipped. */
    void trigger (EngineContext* context) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkerAction)
};
