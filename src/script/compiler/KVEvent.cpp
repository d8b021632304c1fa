/*
 * Joins the texts of its actions; without actions the result is empty.
 */
#include "script/compiler/KVEvent.h"

juce::String KVEvent::describe() const
{
    juce::String text;

    for (auto* action : actions)
        text << action->describe();

    return text;
}
