/*
 * Lays out and drives the controls of a gain block. The fader and the knob are bound directly to
 * the block, and the mute button writes through setParameterValue. Changes come back through
 * parameterChanged, which the block can reach once the editor has registered itself with
 * setOpenEditor. Levels are not pushed; a timer polls them while the editor is visible.
 */
#include "internalplugins/GainControlEditor.h"

#include "internalplugins/GainControlAudioProcessor.h"
#include "internalplugins/MixerLaws.h"
#include "ui/VantorLookAndFeel.h"
#include "widgets/VantorKnob.h"
#include "widgets/VantorMeter.h"
#include "widgets/VantorSlider.h"

namespace
{
    constexpr int meterWidth = 20, faderWidth = 60, buttonHeight = 20;
}

GainControlEditor::GainControlEditor (GainControlAudioProcessor& b)
    : juce::AudioProcessorEditor (b), block (b)
{
    const bool mono = block.getVariant() == 0;

    leftMeter = std::make_unique<VantorMeter> (nullptr, 0);
    leftMeter->setCaption (mono ? juce::String() : juce::String ("L"));
    addAndMakeVisible (*leftMeter);

    // Made on the mono variant too but kept hidden, because getRightMeter dereferences it without
    // a check. The knob below follows the same rule.
    rightMeter = std::make_unique<VantorMeter> (nullptr, 0);
    rightMeter->setCaption ("R");
    addChildComponent (*rightMeter);
    rightMeter->setVisible (! mono);

    fader = std::make_unique<VantorSlider> (nullptr, 1);
    fader->binding().setDirectProcessor (&block);
    fader->setMappedParameter (0);
    fader->setResetValue (MixerLaws::unityVolume());
    fader->setCaption ("[value]", true);
    fader->setWidgetValue (block.getParameterValue (0), true);
    addAndMakeVisible (*fader);

    knob = std::make_unique<VantorKnob> (nullptr, 4);
    knob->binding().setDirectProcessor (&block);
    knob->setMappedParameter (1);
    knob->setResetValue (0.5);
    knob->setCaption (block.getVariant() == 2 ? "Balance" : "Pan");
    addChildComponent (*knob);

    // On the mono variant parameter 1 is the mute, so its value must not be shown on the knob.
    if (! mono)
    {
        knob->setWidgetValue (block.getParameterValue (1), true);
        knob->setVisible (true);
    }

    muteButton.setButtonText ("Mute");
    // A click does not flip the button by itself. buttonClicked asks the block for the opposite
    // state, and the button changes when parameterChanged reports it.
    muteButton.setClickingTogglesState (false);
    muteButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffff0000));
    muteButton.setToggleState (block.isMuted(), juce::dontSendNotification);
    muteButton.addListener (this);
    addAndMakeVisible (muteButton);

    // Registered once all the controls exist, since parameterChanged uses them unchecked. setSize
    // comes last for the same reason: it calls resized, which places them.
    block.setOpenEditor (this);
    // The stereo kinds are wide enough for the pan or balance knob beside the meters.
    setSize (mono ? 130 : 180, 280);
}

GainControlEditor::~GainControlEditor()
{
    stopTimer();
    // Unregistered before the controls are destroyed, so the block no longer holds a pointer to
    // this editor.
    block.setOpenEditor (nullptr);
}

void GainControlEditor::parameterChanged (int index, float value)
{
    const bool mono = block.getVariant() == 0;

    // Indexes 2 and 3 fall through all the branches, as updateMeters shows the levels.
    if (index == 0)
        fader->setWidgetValue (value, true);
    else if (index == 1 && ! mono)
        knob->setWidgetValue (value, true);
    else if (index == 1 || index == 4)
        muteButton.setToggleState (value > 0.5f, juce::dontSendNotification);
}

void GainControlEditor::updateMeters()
{
    leftMeter->setWidgetValue (block.getLeftLevel(), true);

    if (block.getVariant() != 0)
        rightMeter->setWidgetValue (block.getRightLevel(), true);
}

void GainControlEditor::buttonClicked (juce::Button* button)
{
    // Index 4 serves every variant because the block turns it into 1 on the mono one. The toggle
    // state still shows the old value here, so it is inverted.
    if (button == &muteButton)
        block.setParameterValue (4, muteButton.getToggleState() ? 0.0f : 1.0f);
}

void GainControlEditor::paint (juce::Graphics& g)
{
    VantorLookAndFeel::fillWithBackgroundTile (g, *this, juce::Colours::black);
}

void GainControlEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The height left for the controls above the mute button: at the initial 280 it is 280 - 20 -
    // 15 = 245.
    const int b = h - buttonHeight - 15;

    fader->setBounds (20, 5, faderWidth, b);

    if (block.getVariant() == 0)
    {
        leftMeter->setBounds (100, 5, meterWidth, b);
    }
    else
    {
        const int meterHeight = (int) (b * 0.65);
        leftMeter->setBounds (100, 5, meterWidth, meterHeight);
        rightMeter->setBounds (120, 5, meterWidth, meterHeight);

        // The knob is centred on x = 120, where the two meters meet, and its bottom lines up with
        // the fader's. With b = 245, k is 98 and y is 152, so it ends at 250.
        const int k = (int) (0.4 * b);
        const int y = (int) (b + 5 - 0.4 * b);
        knob->setBounds (120 - k / 2, y, k, k);
    }

    // The button takes 90 % of the width, centred: 162 of 180 pixels, starting at x = 9.
    const int m = juce::roundToInt (0.9 * w);
    muteButton.setBounds ((int) (w / 2 - m / 2.0), b + 10, m, buttonHeight);
}

void GainControlEditor::visibilityChanged()
{
    // The meters are polled only while they can be seen; hiding the editor stops the timer.
    if (isVisible())
        startTimer (50);
    else
        stopTimer();
}
