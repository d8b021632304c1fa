#include "pluginwindows/WiringView.h"

WiringView::WiringView() = default;
WiringView::~WiringView() = default;

void WiringView::setGraphPanel (std::unique_ptr<GraphEditorPanel> panel)
{
    graphPanel = std::move (panel);
    if (graphPanel != nullptr)
        addAndMakeVisible (*graphPanel);
}

void WiringView::pasteClipboardIntoWiringView()
{
    if (graphPanel != nullptr)
        graphPanel->pasteFromText (juce::SystemClipboard::getTextFromClipboard());
}
