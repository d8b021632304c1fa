/*
 * Builds a row of channel strips inside a holder that a viewport scrolls sideways, and keeps them
 * showing the block's state. Parameter changes are pushed in by the block through the editor
 * pointer registered with it, while levels are polled by a timer that runs while the editor is
 * visible.
 */
#include "internalplugins/AudioMixerEditor.h"

#include "internalplugins/AudioMixerChannelComponent.h"
#include "internalplugins/AudioMixerProcessor.h"

AudioMixerEditor::AudioMixerEditor (AudioMixerProcessor& b)
    : juce::AudioProcessorEditor (b), block (b)
{
    const int n = block.getNumStrips();

    for (int i = 0; i < n; ++i)
        stripHolder.addAndMakeVisible (strips.add (new AudioMixerChannelComponent (block, i + 1)));

    // A block without strips still gets one strip's width, so the editor is never zero wide.
    const int fullWidth = juce::jmax (1, n) * AudioMixerChannelComponent::stripWidth;
    stripHolder.setSize (fullWidth, AudioMixerChannelComponent::stripHeight);
    // The false keeps ownership here: the holder is a member, so the viewport must not delete it.
    viewport.setViewedComponent (&stripHolder, false);
    viewport.setScrollBarsShown (false, true);
    addAndMakeVisible (viewport);

    block.setOpenEditor (this);
    const int width = juce::jmin (fullWidth, getWidestEditor());
    setSize (width, AudioMixerChannelComponent::stripHeight + (width < fullWidth ? viewport.getScrollBarThickness() : 0));
}

int AudioMixerEditor::getWidestEditor()
{
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return juce::jmax (AudioMixerChannelComponent::stripWidth, display->userArea.getWidth() - 40);
    // Without a primary display, 65536 acts as no limit.
    return 1 << 16;
}

AudioMixerEditor::~AudioMixerEditor()
{
    // Polling and registration end before the strips are deleted.
    stopTimer();
    block.setOpenEditor (nullptr);
    strips.clear();
}

void AudioMixerEditor::parameterChanged (int parameterIndex, float value)
{
    // Index 16 is strip 2, kind 2 (solo); an index past the last strip gives null.
    if (auto* strip = strips[parameterIndex / AudioMixerProcessor::kindsPerStrip])
        strip->showParameter (parameterIndex % AudioMixerProcessor::kindsPerStrip, value);
}

void AudioMixerEditor::updateMeters()
{
    for (int i = 0; i < strips.size(); ++i)
        strips[i]->showLevels (block.getLeftLevel (i), block.getRightLevel (i));
}

void AudioMixerEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202020));
}

void AudioMixerEditor::resized()
{
    viewport.setBounds (getLocalBounds());

    for (int i = 0; i < strips.size(); ++i)
        strips[i]->setBounds (i * AudioMixerChannelComponent::stripWidth, 0,
                              AudioMixerChannelComponent::stripWidth, AudioMixerChannelComponent::stripHeight);
}

void AudioMixerEditor::visibilityChanged()
{
    if (isVisible())
        startTimer (50);
    else
        stopTimer();
}
