/*
 * Hands the same owned state to whichever function runs and reports success each time, so the undo
 * manager never sees a failure from this action.
 */
#include "ui/KVGenericUndoAction.h"

KVGenericUndoAction::KVGenericUndoAction (Function perform, Function undo, KVUndoSharedState* s)
    : performFunction (std::move (perform)), undoFunction (std::move (undo)), state (s)
{
    jassert (performFunction && undoFunction);
}

KVGenericUndoAction::~KVGenericUndoAction()
{
    state.reset();
}

bool KVGenericUndoAction::perform()
{
    performFunction (state.get());
    return true;
}

bool KVGenericUndoAction::undo()
{
    undoFunction (state.get());
    return true;
}
