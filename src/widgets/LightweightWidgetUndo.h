#pragma once

#include "ui/ApplicationUndoManager.h"
#include "ui/KVUndoSharedState.h"
#include "widgets/VantorWidget.h"

#include <functional>
#include <vector>

/**
    The undo state of a small widget edit: the id of each edited widget with one value
    of type T per widget (an outline size, a colour ...). Undoing hands each widget still
    in the widget-id table, with its value, to the apply function given at recording;
    a widget deleted since is skipped. Every recording is one undo step of its own.

    The edit itself is applied by the caller right after recording.

    Threads: message thread.
*/
template <typename T>
class LightweightWidgetUndo : public KVUndoSharedState
{
public:
    using Apply = std::function<void (VantorWidget&, const T&)>;

    /** Records one step that gives the widget its old value back. */
    static void record (const VantorWidget& widget, const T& oldValue, Apply apply)
    {
        auto* state = new LightweightWidgetUndo();
        state->ids.push_back (widget.id);
        state->values.push_back (oldValue);
        state->applyFunction = std::move (apply);

        performUndoableAction ([] (KVUndoSharedState* s) { static_cast<LightweightWidgetUndo*> (s)->undo(); },
                               state, [] (KVUndoSharedState*) {});
    }

    /** Records one step for several widgets at once: the capture function takes each
        widget's value before the edit, in the widgets' order. */
    static void recordAll (const juce::Array<VantorWidget*>& widgets, const std::function<T (const VantorWidget&)>& capture,
                           Apply apply)
    {
        auto* state = new LightweightWidgetUndo();

        for (auto* w : widgets)
        {
            state->ids.push_back (w->id);
            state->values.push_back (capture (*w));
        }

        state->applyFunction = std::move (apply);
        performUndoableAction ([] (KVUndoSharedState* s) { static_cast<LightweightWidgetUndo*> (s)->undo(); },
                               state, [] (KVUndoSharedState*) {});
    }

private:
    void undo() const
    {
        for (size_t i = 0; i < ids.size(); ++i)
            if (auto* w = VantorWidget::findWidgetById (ids[i]))
                applyFunction (*w, values[i]);
    }

    std::vector<int> ids;
    std::vector<T> values;
    Apply applyFunction;
};
