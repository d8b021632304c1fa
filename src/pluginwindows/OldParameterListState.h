#pragma once

#include "ui/KVUndoSharedState.h"

#include <juce_core/juce_core.h>

#include <map>

class ParameterRandomizerEditorComponent;

/**
    One randomisation as an undo step: the parameter values before it and after it, by
    parameter index, and the sound designer they belong to (weakly: when it has gone,
    undo and redo change nothing).
*/
class OldParameterListState : public KVUndoSharedState
{
public:
    std::map<int, float> before;
    std::map<int, float> after;
    juce::WeakReference<ParameterRandomizerEditorComponent> editor;
};
