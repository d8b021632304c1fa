#pragma once

#include "internalplugins/streamingplayer/MarkerAction.h"

/**
    The ordered actions of one marker; the sequence owns them.

    Threads: as MarkerAction.
*/
class MarkerActionSequence
{
public:
    MarkerActionSequence();
    virtual ~MarkerActionSequence();

    juce::OwnedArray<MarkerAction> actions;

    /** Appends a new action with copies of the name and values. */
    void addAction (const juce::String& actionName, const std::map<juce::String, juce::var>& values);

    /** Queues every action in order (MarkerAction::trigger). */
    void triggerAll (EngineContext* context) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkerActionSequence)
};
