/*
 * Puts the time key's line ahead of the text KVEvent builds.
 */
#include "script/compiler/KVTimeEvent.h"

juce::String KVTimeEvent::describe() const
{
    return "Underlying time: " + juce::String (time) + "\n" + KVEvent::describe();
}
