#include "ui/ApplicationUndoManager.h"

#include "ui/UIToolkitServices.h"

namespace
{
std::unique_ptr<juce::UndoManager>& undoManager()
{
    static std::unique_ptr<juce::UndoManager> manager;
    return manager;
}

// An undo function may cause the history to be cleared; the clearing waits until the
// undo has returned, since the manager is still working through the transaction.
bool undoing = false;
bool clearAfterUndo = false;
} // namespace

juce::UndoManager* getApplicationUndoManager()
{
    auto& m = undoManager();

    if (m == nullptr)
        m = std::make_unique<juce::UndoManager> (30000, 30);

    return m.get();
}

void performUndoableAction (KVGenericUndoAction::Function undoFn, KVUndoSharedState* state,
                            KVGenericUndoAction::Function performFn)
{
    auto* action = new KVGenericUndoAction (std::move (performFn), std::move (undoFn), state);
    auto* manager = getApplicationUndoManager();
    manager->beginNewTransaction();
    manager->perform (action);
}

void undoLastAction()
{
    auto* manager = getApplicationUndoManager();

    if (manager->canUndo())
    {
        undoing = true;
        manager->undo();
        undoing = false;

        if (clearAfterUndo)
        {
            clearAfterUndo = false;
            clearApplicationUndoHistory();
        }
    }
    else
    {
        if (auto& show = UIToolkitServices::get().showStatusMessage)
            show ("###ff600000Nothing to undo", true);
    }
}

void redoLastAction()
{
    auto* manager = getApplicationUndoManager();

    if (manager->canRedo())
        manager->redo();
}

void clearApplicationUndoHistory()
{
    if (undoing)
    {
        clearAfterUndo = true;
        return;
    }

    // The manager keeps undone transactions aside after a newer edit, and clearing its
    // history leaves those alone; a new manager lets every recorded state go.
    if (auto& m = undoManager())
        m = std::make_unique<juce::UndoManager> (30000, 30);
}

void deleteApplicationUndoManager()
{
    undoManager().reset();
}

void clearUndoHistoryNow()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm != nullptr && mm->isThisTheMessageThread())
        clearApplicationUndoHistory();
}

void sendUndoUnsupported (juce::ActionBroadcaster* broadcaster)
{
    clearUndoHistoryNow();

    if (broadcaster != nullptr)
        broadcaster->sendActionMessage (undoUnsupportedMessage);
}
