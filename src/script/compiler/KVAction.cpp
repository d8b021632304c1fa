/*
 * Builds the base text, which KVScriptAction extends with its code address.
 */
#include "script/compiler/KVAction.h"

juce::String KVAction::describe() const
{
    return "Comment: " + comment + "\n";
}
