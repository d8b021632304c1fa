/*
 * Hosts the scriptlet panel in a plug-in editor window and forwards the block's row and message
 * updates to it. The constructor builds the panel, takes the editor's size from it and shows the
 * block's current message. After that, resized keeps the panel filling the window.
 */
#include "internalplugins/ScriptletProcessorEditor.h"
#include "internalplugins/ScriptletPanel.h"
#include "internalplugins/ScriptletProcessor.h"
#include "ui/VantorLookAndFeel.h"

ScriptletProcessorEditor::ScriptletProcessorEditor (ScriptletProcessor& block)
    : juce::AudioProcessorEditor (block)
{
    // Without a look-and-feel the image stays invalid, and paint falls back to plain grey.
    if (auto* lf = VantorLookAndFeel::getDefault())
        background = lf->getBackgroundImage();

    // The panel must exist before any sizing call below, because resized dereferences it.
    panel = std::make_unique<ScriptletPanel> (block);
    addAndMakeVisible (*panel);

    // The limits resize the editor (and so the panel) at once: the panel's own size is
    // taken first.
    const auto width = panel->getWidth(), height = panel->getHeight();
    setResizable (true, true);
    // Equal minimum and maximum widths leave only the height adjustable.
    setResizeLimits (width, 120, width, 10120);
    setSize (width, height);
    panel->setDisplayMessage (block.getDisplayMessage());
}

ScriptletProcessorEditor::~ScriptletProcessorEditor() = default;

void ScriptletProcessorEditor::setParameterRowValue (int index, float value)
{
    panel->setRowValue (index, value);
}

void ScriptletProcessorEditor::rebuildParameterRows()
{
    panel->rebuildParameterRows();
}

void ScriptletProcessorEditor::setDisplayMessage (const juce::String& text)
{
    panel->setDisplayMessage (text);
}

void ScriptletProcessorEditor::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.setTiledImageFill (background, 0, 0, 1.0f);
    else
        g.setColour (juce::Colour (0xff323232));

    g.fillAll();
}

void ScriptletProcessorEditor::resized()
{
    panel->setBounds (getLocalBounds());
}
