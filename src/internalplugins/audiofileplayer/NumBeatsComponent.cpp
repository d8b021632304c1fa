/*
 * Steps a lane's beats or bars number and offers the result to the block. Arrow and drag steps go
 * through setValue, which shows the number and then climbs the parent chain to the editor to reach
 * the block. setDisplayedValue changes only the view, so showing the block's state through it
 * writes nothing back.
 */
#include "internalplugins/audiofileplayer/NumBeatsComponent.h"

#include "internalplugins/audiofileplayer/AudioFilePlayerArtwork.h"
#include "internalplugins/audiofileplayer/AudioFilePlayerAudioProcessor.h"
#include "internalplugins/audiofileplayer/MainAudioFilePlayerComponent.h"

NumBeatsComponent::NumBeatsComponent (int laneIndex, bool beats)
    : NumberPickerComponent (AudioFilePlayerArtwork::beatsFrame (beats), 22.0f), lane (laneIndex), isBeats (beats)
{
    setSize (48, 52);
    setDisplayedValue (value);
}

NumBeatsComponent::~NumBeatsComponent() = default;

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
        // The block takes both numbers together, so the one this picker does not hold comes from
        // the lane's slot: a bars picker set to 4 on a lane with 3 beats sends 3 and 4.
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

    // Only the sign of the step counts.
    if (const int step = drag.step (e); step != 0)
        setValue (step > 0 ? (isBeats ? juce::jmin (16, value + 1) : value + 1) : juce::jmax (1, value - 1));
}

void NumBeatsComponent::resized()
{
    layOut (4, 35);
}
