/*
 * Hands newly made actions to the owning array, whose order is the order in which triggerAll
 * passes them to the registry's queue.
 */
#include "internalplugins/streamingplayer/MarkerActionSequence.h"

MarkerActionSequence::MarkerActionSequence() = default;
MarkerActionSequence::~MarkerActionSequence() = default;

void MarkerActionSequence::addAction (const juce::String& actionName, const std::map<juce::String, juce::var>& values)
{
    actions.add (new MarkerAction (actionName, values));
}

void MarkerActionSequence::triggerAll (EngineContext* context) const
{
    for (auto* action : actions)
        action->trigger (context);
}
