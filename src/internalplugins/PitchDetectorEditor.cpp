/*
 * Shows one centred meter, which the constructor creates before setSize(), because that call runs
 * resized() and resized() dereferences the meter.
 */
#include "internalplugins/PitchDetectorEditor.h"

#include "internalplugins/PitchDetectorAudioProcessor.h"
#include "ui/VantorLookAndFeel.h"
#include "widgets/VantorMeter.h"

PitchDetectorEditor::PitchDetectorEditor (PitchDetectorAudioProcessor& block)
    : juce::AudioProcessorEditor (block)
{
    meter = std::make_unique<VantorMeter> (nullptr, 0);
    meter->setCaption ({});
    addAndMakeVisible (*meter);
    setSize (100, 150);
}

PitchDetectorEditor::~PitchDetectorEditor() = default;

void PitchDetectorEditor::paint (juce::Graphics& g)
{
    VantorLookAndFeel::fillWithBackgroundTile (g, *this, juce::Colours::black);
}

void PitchDetectorEditor::resized()
{
    // At 100 by 150 this gives x = 40, 20 wide and 140 high.
    meter->setBounds ((getWidth() - 20) / 2, 5, 20, getHeight() - 10);
}
