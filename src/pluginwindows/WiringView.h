#pragma once

#include "pluginwindows/GraphEditorPanel.h"

/**
    The main window's wiring view: it holds the graph panel of the shown rackspace.

    This is the minimal form that the wiring view subsystem will replace.

    Threads: message thread.
*/
class WiringView : public juce::Component
{
public:
    WiringView();
    ~WiringView() override;

    /** The graph panel of the shown rackspace, null when none is shown. */
    GraphEditorPanel* getGraphPanel() const noexcept   { return graphPanel.get(); }

    /** Shows a graph panel (null: none). */
    void setGraphPanel (std::unique_ptr<GraphEditorPanel> panel);

    /** Hands the system clipboard's text to the graph panel. */
    void pasteClipboardIntoWiringView();

private:
    std::unique_ptr<GraphEditorPanel> graphPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WiringView)
};
