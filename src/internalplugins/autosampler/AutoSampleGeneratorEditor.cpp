/*
 * Hosts the generator's component, takes its size from it and then fills its controls from the
 * block.
 */
#include "internalplugins/autosampler/AutoSampleGeneratorEditor.h"

#include "internalplugins/autosampler/AutoSampleGeneratorProcessor.h"
#include "ui/VantorLookAndFeel.h"

AutoSampleGeneratorEditor::AutoSampleGeneratorEditor (AutoSampleGeneratorProcessor& block)
    : juce::AudioProcessorEditor (block)
{
    component = std::make_unique<AutoSampleGeneratorEditorComponent> (block);
    addAndMakeVisible (*component);
    setSize (component->getWidth(), component->getHeight());
    component->loadFromProcessor();
}

AutoSampleGeneratorEditor::~AutoSampleGeneratorEditor()
{
    // Destroying the component also stores its controls into the block.
    component.reset();
}

void AutoSampleGeneratorEditor::paint (juce::Graphics& g)
{
    VantorLookAndFeel::fillWithBackgroundTile (g, *this, juce::Colours::lightgrey);
}

void AutoSampleGeneratorEditor::resized()
{
    // Guards against a resize arriving while there is no component, before it is built or after
    // the reset.
    if (component != nullptr)
        component->setBounds (getLocalBounds());
}
