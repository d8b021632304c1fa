#pragma once

#include "base/NotificationNames.h"
#include "ui/KVGenericUndoAction.h"

/*
    The one undo history of the application. Every undoable edit is one unnamed
    transaction: performUndoableAction applies it at once and records it;
    undoLastAction reverts the newest transaction not yet undone, or shows the red
    status "Nothing to undo"; redoLastAction applies the newest undone transaction
    again. An edit made after an undo discards the undone transactions. The history keeps 30000 units (3000 edits, never fewer than 30).

    The history must not outlive what its states point to: code that removes or rebuilds
    such things sends "MSG_UNDO_UNSUPPORTED" through sendUndoUnsupported (or calls
    clearUndoHistoryNow before broadcasting it itself). The history is cleared at once
    when that happens on the message thread, so an undo already waiting in the message
    queue finds nothing to undo; the delivery of the message clears it again.

    Threads: message thread.
*/

/** The application-wide undo history, created on first use. */
juce::UndoManager* getApplicationUndoManager();

/** Records and applies one edit: performFn runs with the state before this returns.
    The action owns the state. Both functions must be set. */
void performUndoableAction (KVGenericUndoAction::Function undoFn, KVUndoSharedState* state,
                            KVGenericUndoAction::Function performFn);

/** Reverts the newest transaction, or shows "Nothing to undo" in red on the status line. */
void undoLastAction();

/** Applies the newest undone transaction again; nothing when there is none. */
void redoLastAction();

/** Clears the history when it exists. */
void clearApplicationUndoHistory();

/** The name of the message that clears the history. */
inline constexpr const char* undoUnsupportedMessage = NotificationNames::undoUnsupported;

/** Clears the history at once when called on the message thread; elsewhere nothing (the
    message's delivery clears it). Any thread. */
void clearUndoHistoryNow();

/** clearUndoHistoryNow, then sends "MSG_UNDO_UNSUPPORTED" through the broadcaster (when
    there is one). Any thread. */
void sendUndoUnsupported (juce::ActionBroadcaster* broadcaster);

/** Deletes the history (at shut-down). */
void deleteApplicationUndoManager();
