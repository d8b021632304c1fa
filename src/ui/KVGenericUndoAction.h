#pragma once

#include "ui/KVUndoSharedState.h"

#include <juce_data_structures/juce_data_structures.h>
#include <functional>

/**
    One undoable edit: a function that applies it, one that reverts it, and the state
    both work on, which the action owns. Every action counts 10 units of the undo
    history and is never merged with another.

    Threads: message thread.
*/
class KVGenericUndoAction : public juce::UndoableAction
{
public:
    using Function = std::function<void (KVUndoSharedState*)>;

    /** Both functions must be set. Takes ownership of the state. */
    KVGenericUndoAction (Function performFunction, Function undoFunction, KVUndoSharedState* state);
    ~KVGenericUndoAction() override;

    bool perform() override;
    bool undo() override;

    KVUndoSharedState* getState() const noexcept    { return state.get(); }

private:
    Function performFunction;
    Function undoFunction;
    std::unique_ptr<KVUndoSharedState> state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVGenericUndoAction)
};
