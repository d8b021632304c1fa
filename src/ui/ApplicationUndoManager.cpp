#include "ui/ApplicationUndoManager.h"

namespace
{
std::unique_ptr<juce::UndoManager>& undoManager()
{
    static std::unique_ptr<juce::UndoManager> manager;
    return manager;
}
} // namespace

juce::UndoManager* getApplicationUndoManager()
{
    auto& m = undoManager();
    if (m == nullptr)
        m = std::make_unique<juce::UndoManager> (30000, 30);
    return m.get();
}

void clearApplicationUndoHistory()
{
    if (auto& m = undoManager())
        m->clearUndoHistory();
}

void deleteApplicationUndoManager()
{
    undoManager().reset();
}
