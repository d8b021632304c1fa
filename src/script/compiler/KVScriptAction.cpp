/*
 * Puts the base class's comment line before the code address line.
 */
#include "script/compiler/KVScriptAction.h"

juce::String KVScriptAction::describe() const
{
    return KVAction::describe() + "   KVScript Address: " + juce::String (codeAddress) + "\n";
}
