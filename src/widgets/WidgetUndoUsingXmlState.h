#pragma once

#include "ui/KVUndoSharedState.h"

#include <juce_core/juce_core.h>

#include <functional>

class VantorWidget;

/**
    The undo state of an edit that may change anything of a widget (its caption, handle,
    style, binding ...): the widget's whole "WIDGET" element, ids included, taken before
    the edit. Undoing finds the widget by that id, turns panel edit mode on, selects the
    widget alone in its panel view, hands it the stored element through the restore
    function given at recording, and marks the widget's rackspace changed. A widget
    deleted since is skipped. Each recording is one undo step of its own; a redo after
    the undo changes nothing.

    The caller records first and then makes its change; its restore function puts back
    what that change touches, read from the element.

    Threads: message thread.
*/
class WidgetUndoUsingXmlState : public KVUndoSharedState
{
public:
    using Restore = std::function<void (VantorWidget&, const juce::XmlElement&)>;

    /** Records one step holding the widget's current element. */
    static void record (VantorWidget& widget, Restore restore);

    /** Puts the stored elements back through the restore function. The rackspace
        marked changed is the one each found widget belongs to now (a rackspace that
        went took its widgets with it, so none is reached through a stale pointer). */
    void restore (const Restore& restoreFunction) const;

    /** Restore functions of the edits that record this state. */
    static void restoreCaption (VantorWidget&, const juce::XmlElement&);   // "caption"
    static void restoreHandle (VantorWidget&, const juce::XmlElement&);    // "widgetHandle", "enableOSC"
    static void restoreBinding (VantorWidget&, const juce::XmlElement&);   // "nodeId", "paramIndex"
    static void restoreStyle (VantorWidget&, const juce::XmlElement&);     // "style"
    static void restoreFont (VantorWidget&, const juce::XmlElement&);      // the font element

    juce::OwnedArray<juce::XmlElement> elements;
};
