#include "internalplugins/audiofileplayer/NumBeatsComponent.h"

#include "internalplugins/audiofileplayer/AudioFilePlayerArtwork.h"
#include "internalplugins/audiofileplayer/AudioFilePlayerAudioProcessor.h"
#include "internalplugins/audiofileplayer/MainAudioFilePlayerComponent.h"

NumBeatsComponent::NumBeatsComponent (int laneIndex, bool beats)
    : lane (laneIndex), isBeats (beats), background (AudioFilePlayerArtwork::beatsFrame (beats))
{
    label.setFont (AudioFilePlayerArtwork::font (22.0f));
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, juce::Colour (AudioFilePlayerArtwork::accent));
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);

    AudioFilePlayerArtwork::setArrowFaces (decrement, false);
    AudioFilePlayerArtwork::setArrowFaces (increment, true);

    for (auto* b : { &decrement, &increment })
    {
        b->addListener (this);
        addAndMakeVisible (*b);
    }

    setSize (48, 52);
    setDisplayedValue (value);
}

NumBeatsComponent::~NumBeatsComponent()
{
    decrement.removeListener (this);
    increment.removeListener (this);
}

void NumBeatsComponent::setDisplayedValue (int v)
{
    value = v;
    label.setText (juce::String (v), juce::dontSendNotification);
}

AudioFilePlayerAudioProcessor* NumBeatsComponent::findProcessor() const
{
    // A lane view's child, inside the editor.
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (auto* editor = dynamic_cast<MainAudioFilePlayerComponent*> (c))
            return &editor->getProcessor();

    return nullptr;
}

void NumBeatsComponent::setValue (int v)
{
    setDisplayedValue (v);

    if (auto* processor = findProcessor())
    {
        const auto& slot = processor->getLanes().slot (lane);
        const int beats = isBeats ? v : slot.numBeats.load();
        const int bars = isBeats ? slot.numBars.load() : v;
        processor->trySetLaneBeatsAndBars (lane, beats, bars);
    }
}

void NumBeatsComponent::buttonClicked (juce::Button* b)
{
    setValue (b == &increment ? value + 1 : juce::jmax (0, value - 1));
}

void NumBeatsComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    if (const int step = drag.step (e); step != 0)
        setValue (step > 0 ? (isBeats ? juce::jmin (16, value + 1) : value + 1) : juce::jmax (1, value - 1));
}

void NumBeatsComponent::paint (juce::Graphics& g)
{
    g.drawImageAt (background, 0, 0);
}

void NumBeatsComponent::resized()
{
    label.setBounds (6, 4, 36, 36);
    decrement.setBounds (2, 35, 22, 15);
    increment.setBounds (24, 35, 22, 15);
}
