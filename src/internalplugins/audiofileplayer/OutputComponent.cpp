/*
 * Shows a lane's output and lets the user pick another from a menu. A click opens the menu without
 * waiting; its callback passes the item id to outputChosen, which updates the label and then
 * writes the lane's parameter through the editor's processor. setOutput by itself changes only the
 * display.
 */
#include "internalplugins/audiofileplayer/OutputComponent.h"

#include "internalplugins/audiofileplayer/AudioFilePlayerArtwork.h"
#include "internalplugins/audiofileplayer/AudioFilePlayerAudioProcessor.h"
#include "internalplugins/audiofileplayer/MainAudioFilePlayerComponent.h"

OutputComponent::OutputComponent (int laneIndex) : lane (laneIndex)
{
    const auto face = AudioFilePlayerArtwork::outputButton();
    AudioFilePlayerArtwork::setFaces (button, face, face, 0.999f);
    button.addListener (this);
    button.setTriggeredOnMouseDown (true);
    addAndMakeVisible (button);

    label.setFont (AudioFilePlayerArtwork::font (12.0f));
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, juce::Colour (AudioFilePlayerArtwork::accent));
    // The label covers the whole button and lies above it, so it must let clicks through.
    label.setInterceptsMouseClicks (false, false);
    label.setText ("Output 1 & 2", juce::dontSendNotification);
    addAndMakeVisible (label);

    look.setColour (juce::PopupMenu::textColourId, juce::Colour (AudioFilePlayerArtwork::accent));
    look.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (AudioFilePlayerArtwork::darkBackground));
    look.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (AudioFilePlayerArtwork::accent));
}

OutputComponent::~OutputComponent()
{
    button.removeListener (this);
}

void OutputComponent::setOutput (int newOutput)
{
    output = newOutput;
    label.setText (AudioFilePlayerAudioProcessor::getOutputName (output), juce::dontSendNotification);
}

juce::PopupMenu OutputComponent::makeMenu()
{
    juce::PopupMenu menu;
    // The menu keeps only a pointer to the look, which is a member so that it still exists while
    // the menu is open.
    menu.setLookAndFeel (&look);

    for (int n = 0; n <= 12; ++n)
        menu.addItem (n + 1, AudioFilePlayerAudioProcessor::getOutputName (n));

    return menu;
}

void OutputComponent::buttonClicked (juce::Button*)
{
    // The component can be deleted while the menu is open; the safe pointer then turns null and
    // the result is dropped.
    juce::Component::SafePointer<OutputComponent> safe (this);
    makeMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button),
                              [safe] (int result)
                              {
                                  if (safe != nullptr && result > 0)
                                      safe->outputChosen (result);
                              });
}

void OutputComponent::outputChosen (int itemId)
{
    if (itemId < 1 || itemId > 13)
        return;

    setOutput (itemId - 1);

    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
    {
        if (auto* editor = dynamic_cast<MainAudioFilePlayerComponent*> (c))
        {
            // The lanes' output parameters are consecutive, so the lane number is the offset from
            // the first.
            if (auto* parameter = editor->getProcessor().getParameters()[AudioFilePlayerAudioProcessor::laneOutputParameter + lane])
            {
                parameter->beginChangeGesture();
                // The host expects a value from 0 to 1: output 6 is sent as about 0.46 and output
                // 12 as about 0.92. The surrounding gesture calls let the host treat the change as
                // one user edit.
                parameter->setValueNotifyingHost ((float) output / 13.0f);
                parameter->endChangeGesture();
            }

            return;
        }
    }
}

void OutputComponent::resized()
{
    button.setBounds (getLocalBounds());
    label.setBounds (getLocalBounds());
}
