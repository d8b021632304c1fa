/*
 * Lays seven number pickers over a fixed background image; the pickers hold the values and the
 * panel itself just places and shows them.
 */
#include "internalplugins/audiofileplayer/ClickLaneComponent.h"

#include "internalplugins/audiofileplayer/AudioFilePlayerArtwork.h"

ClickLaneComponent::ClickLaneComponent() : background (AudioFilePlayerArtwork::clickPanel())
{
    for (auto* picker : { &channel, &accentNote, &accentVelocity, &accentLength, &beatNote, &beatVelocity, &beatLength })
        addAndMakeVisible (picker);
}

void ClickLaneComponent::paint (juce::Graphics& g)
{
    g.drawImageAt (background, 0, 0);
}

void ClickLaneComponent::resized()
{
    // Offsets are absolute pixels and do not follow the width; the last picker ends at 750, within
    // the 800 pixels the main component gives the panel.
    const std::pair<NumWidgetComponent*, int> places[] = { { &channel, 148 }, { &accentNote, 292 }, { &accentVelocity, 359 },
                                                           { &accentLength, 426 }, { &beatNote, 566 }, { &beatVelocity, 635 },
                                                           { &beatLength, 702 } };

    for (auto& [picker, x] : places)
        picker->setBounds (x, 13, 48, 43);
}
