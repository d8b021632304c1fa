#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GraphEditorPanel;

/**
    The base of every element of the wiring canvas (blocks, pins, connections): it
    knows its canvas, carries the text of its hint bubble and can be selected
    (blocks) or highlighted (connections).

    Threads: message thread.
*/
class BaseGraphPanelComponent : public juce::Component
{
public:
    explicit BaseGraphPanelComponent (GraphEditorPanel* owner) : canvas (owner) {}
    ~BaseGraphPanelComponent() override = default;

    /** The text of the element's hint bubble. */
    virtual juce::AttributedString getBubbleText()   { return bubbleText; }

    /** Marks the element selected or highlighted; nothing in the base. */
    virtual void setSelected (bool)   {}

    GraphEditorPanel* getCanvas() const noexcept   { return canvas; }

protected:
    GraphEditorPanel* canvas;
    juce::AttributedString bubbleText;

    JUCE_DECLARE_NON_COPYABLE (BaseGraphPanelComponent)
};
