/*
 * Builds a fader and a meter for each channel of an input or output block and lays them out side
 * by side. Faders write to the block's parameters, while values coming from the block are shown
 * display-only, so they do not travel back. A timer that runs only while the editor is visible
 * feeds the meters.
 */
#include "widgets/IOAudioProcessorEditor.h"

#include "engine/AudioCallbackHub.h"
#include "engine/EngineContext.h"
#include "engine/IOAudioProcessor.h"
#include "widgets/VantorMeter.h"
#include "widgets/VantorSlider.h"

namespace
{
    constexpr int editorHeight = 180;
}

juce::AudioProcessorEditor* IOAudioProcessorEditor::createFor (IOAudioProcessor& block)
{
    return new IOAudioProcessorEditor (block);
}

void IOAudioProcessorEditor::getWidths (int n, int& fader, int& meter)
{
    if (n < 4)        { fader = 32; meter = 24; }
    else if (n <= 24) { fader = 24; meter = 13; }
    else if (n <= 32) { fader = 20; meter = 13; }
    else              { fader = 20; meter = 1; }
}

IOAudioProcessorEditor::IOAudioProcessorEditor (IOAudioProcessor& b)
    : juce::AudioProcessorEditor (b), block (b)
{
    const int n = block.getNumChannels();
    const bool output = block.getIOType() == IOAudioProcessor::audioOutput;
    const float unity = IOAudioProcessor::gainToParameterValue (block.getIOType(), 1.0f);

    for (int i = 0; i < n; ++i)
    {
        auto* meter = meters.add (new VantorMeter (nullptr));
        meter->setCaptionVisible (false);
        addAndMakeVisible (meter);

        auto* fader = faders.add (new VantorSlider (nullptr, output ? 3 : 5));
        fader->binding().bindProcessor (&block);
        // Channel gains start at parameter 1, so channel index 0 uses parameter 1.
        fader->setMappedParameter (i + 1);
        fader->setWidgetValue (block.getParameterValue (i + 1), true);
        fader->setResetValue (unity);
        fader->setCaption (juce::String (i + 1));
        addAndMakeVisible (fader);
    }

    getWidths (n, faderWidth, meterWidth);
    // Two channels need 2 * (32 + 24) = 112 pixels and get the least width of 136; eight need 8 *
    // (24 + 13) = 296.
    setSize (juce::jmax (136, n * (faderWidth + meterWidth)), editorHeight);
}

IOAudioProcessorEditor::~IOAudioProcessorEditor()
{
    stopTimer();

    // Only the editor that the block currently points to clears the pointer, so a newer one stays
    // registered.
    if (block.openEditor == this)
        block.openEditor = nullptr;

}

void IOAudioProcessorEditor::showFaderValue (int channelIndex, float parameterValue)
{
    // OwnedArray gives null for an index out of range, so an unknown channel is ignored.
    if (auto* fader = faders[channelIndex])
        fader->setWidgetValue (parameterValue, true);
}

void IOAudioProcessorEditor::resized()
{
    int x = 5;
    const int h = getHeight() - 10;

    for (int i = 0; i < faders.size(); ++i)
    {
        faders[i]->setBounds (x, 5, faderWidth, h);
        // The meter starts 4 pixels inside the fader's bounds.
        meters[i]->setBounds (x + faderWidth - 4, 5, meterWidth, h);
        x += faderWidth + meterWidth;
    }
}

void IOAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void IOAudioProcessorEditor::visibilityChanged()
{
    if (isVisible())
        startTimer (100);
    else
        stopTimer();
}

void IOAudioProcessorEditor::timerCallback()
{
    auto& hub = block.getEngineContext().getCallbackHub();
    const bool input = block.getIOType() == IOAudioProcessor::audioInput;

    for (int i = 0; i < meters.size(); ++i)
    {
        const float level = input ? hub.getInputLevel (i) : hub.getOutputLevel (i);
        meters[i]->setValue (level);
    }
}
