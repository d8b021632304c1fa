#pragma once

#include "internalplugins/audiofileplayer/NumWidgetComponent.h"

/**
    The MIDI click panel of the Audio File Player's editor, shown above the lanes while
    click generation is on: the click channel and the note, velocity and length of the
    accent and the beat clicks, each a NumWidgetComponent that writes into the block.

    Threads: message thread.
*/
class ClickLaneComponent : public juce::Component,
                           public juce::Button::Listener,
                           public juce::Slider::Listener
{
public:
    ClickLaneComponent();

    void buttonClicked (juce::Button*) override {}
    void sliderValueChanged (juce::Slider*) override {}

    void paint (juce::Graphics&) override;
    void resized() override;

    NumWidgetComponent channel { NumWidgetComponent::channelKind, true };
    NumWidgetComponent accentNote { NumWidgetComponent::noteKind, true };
    NumWidgetComponent accentVelocity { NumWidgetComponent::velocityKind, true };
    NumWidgetComponent accentLength { NumWidgetComponent::lengthKind, true };
    NumWidgetComponent beatNote { NumWidgetComponent::noteKind, false };
    NumWidgetComponent beatVelocity { NumWidgetComponent::velocityKind, false };
    NumWidgetComponent beatLength { NumWidgetComponent::lengthKind, false };

private:
    juce::Image background;
};
