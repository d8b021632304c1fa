#include "pluginwindows/GraphEditorPanel.h"

GraphEditorPanel::GraphEditorPanel() = default;
GraphEditorPanel::~GraphEditorPanel() = default;

void GraphEditorPanel::pasteFromText (const juce::String& text)
{
    lastPastedText = text;
}
