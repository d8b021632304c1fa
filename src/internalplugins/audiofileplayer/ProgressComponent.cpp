/*
 * Paints the bar as two flat fills, its width cut to whole pixels: 0.5 of 101 pixels fills 50.
 */
#include "internalplugins/audiofileplayer/ProgressComponent.h"

#include "internalplugins/audiofileplayer/AudioFilePlayerArtwork.h"

void ProgressComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (AudioFilePlayerArtwork::darkBackground));
    g.setColour (juce::Colour (AudioFilePlayerArtwork::accent));
    g.fillRect (0, 0, (int) ((float) getWidth() * progress), getHeight());
}
