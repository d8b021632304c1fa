/*
 * Builds one mixer strip and keeps its controls in step with the block's parameters. Control flows
 * two ways: user actions on the buttons and the output list are written to the block here, while
 * the fader and knob reach it through their own direct bindings. In the other direction, the show
 * methods bring block values, levels and names onto the controls. Each parameter is addressed as
 * kindsPerStrip times the strip index plus its kind. Renaming and the mono/stereo switch bypass
 * the parameters: one sets a channel name, the other changes the bus layout.
 */
#include "internalplugins/AudioMixerChannelComponent.h"

#include "base/NotificationNames.h"
#include "internalplugins/AudioMixerProcessor.h"
#include "internalplugins/MixerLaws.h"
#include "internalplugins/UtilityBlockHost.h"
#include "engine/RackSpace.h"
#include "pluginwindows/PluginWindow.h"
#include "ui/DrawingHelpers.h"
#include "ui/MessageBoxes.h"
#include "widgets/VantorKnob.h"
#include "widgets/VantorLabel.h"
#include "widgets/VantorMeter.h"
#include "widgets/VantorSlider.h"

namespace
{
    // With its spaces each caption is 15 characters long: 4 + 7 + 4 here, 6 + 3 + 6 for pan.
    const char* const balanceCaption = "    BALANCE    ";
    const char* const panCaption = "      PAN      ";

    /** The input-mode icons, drawn here: two rings for stereo, one for mono. */
    juce::Image makeInputIcon (bool stereo)
    {
        // The last argument clears the image to transparent, so only the rings show over the
        // button.
        juce::Image image (juce::Image::ARGB, 24, 24, true);
        juce::Graphics g (image);
        g.setColour (juce::Colour (0xffd8d8d8));

        if (stereo)
        {
            // The stereo rings span x 2.5 to 13.5 and 10.5 to 21.5, overlapping by 3 pixels around
            // the centre at 12. The mono ring and its dot share that centre.
            g.drawEllipse (2.5f, 6.5f, 11.0f, 11.0f, 1.6f);
            g.drawEllipse (10.5f, 6.5f, 11.0f, 11.0f, 1.6f);
        }
        else
        {
            g.drawEllipse (6.5f, 6.5f, 11.0f, 11.0f, 1.6f);
            g.fillEllipse (10.0f, 10.0f, 4.0f, 4.0f);
        }

        return image;
    }

    // Turns an output parameter of 0 to 1 into a list index by truncation. With 8 strips, 0.5
    // gives 3.5 and so index 3, "Output 7-8"; only 1.0 reaches index 7. The inner jmax keeps the
    // upper limit at 0 when there are no strips.
    int pairIndexFor (int numStrips, float value)
    {
        return juce::jlimit (0, juce::jmax (0, numStrips - 1), (int) ((float) (numStrips - 1) * value));
    }
}

// Strip numbers count from 1, the stored index from 0: number 3 becomes index 2, is labelled "5-6"
// and has its parameters from 2 * kindsPerStrip on.
AudioMixerChannelComponent::AudioMixerChannelComponent (AudioMixerProcessor& b, int stripNumber)
    : block (b), strip (stripNumber - 1)
{
    const int p = AudioMixerProcessor::kindsPerStrip * strip;
    const int n = block.getNumStrips();

    numberLabel.setFont (juce::Font (22.0f, juce::Font::bold));
    numberLabel.setJustificationType (juce::Justification::centred);
    numberLabel.setEditable (false, false, false);
    numberLabel.setText (juce::String (2 * stripNumber - 1) + "-" + juce::String (2 * stripNumber), juce::dontSendNotification);
    addAndMakeVisible (numberLabel);

    soloButton.setButtonText ("S");
    soloButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffffd700));
    soloButton.setTooltip (juce::String ("Solo. Hold FCNP for exclusive solo. `Become As One").replace ("FCNP", "Alt"));
    soloButton.addListener (this);
    addAndMakeVisible (soloButton);

    muteButton.setButtonText ("M");
    muteButton.setTooltip ("Mute");
    muteButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffff0000));
    muteButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xfff5f5f5));
    muteButton.addListener (this);
    addAndMakeVisible (muteButton);

    // The meters are mapped to no parameter here; their levels arrive through showLevels.
    leftMeter = std::make_unique<VantorMeter> (nullptr, 0);
    leftMeter->setCaption ("L");
    addAndMakeVisible (*leftMeter);

    rightMeter = std::make_unique<VantorMeter> (nullptr, 0);
    rightMeter->setCaption ("R");
    addAndMakeVisible (*rightMeter);

    fader = std::make_unique<VantorSlider> (nullptr, 3);
    // Bound straight to the block, the fader needs no listener in this class; the knob below works
    // the same way.
    fader->binding().setDirectProcessor (&block);
    fader->setMappedParameter (p + AudioMixerProcessor::volume);
    fader->setResetValue (MixerLaws::unityVolume());
    fader->setCaption ("[value]", true);
    fader->setWidgetValue (block.getParameterValue (p + AudioMixerProcessor::volume), true);
    addAndMakeVisible (*fader);

    knob = std::make_unique<VantorKnob> (nullptr, 4);
    knob->binding().setDirectProcessor (&block);
    knob->setMappedParameter (p + AudioMixerProcessor::balance);
    knob->setResetValue (0.5);
    knob->look().setCaptionArea (true, 1);
    knob->setWidgetValue (block.getParameterValue (p + AudioMixerProcessor::balance), true);
    addAndMakeVisible (*knob);

    outputChoice.setTooltip ("Output channel");
    outputChoice.setJustificationType (juce::Justification::centred);
    outputChoice.setEditableText (false);
    outputChoice.setTextWhenNothingSelected ({});
    outputChoice.setTextWhenNoChoicesAvailable ("(no choices)");

    // Item ids start at 1 because JUCE reserves id 0 for "nothing selected". The rest of the class
    // uses the item index, which starts at 0.
    for (int k = 1; k <= n; ++k)
        outputChoice.addItem ("Output " + juce::String (2 * k - 1) + "-" + juce::String (2 * k), k);

    // Selected silently, and before the listener is added, so opening the editor writes nothing to
    // the block.
    outputChoice.setSelectedItemIndex (pairIndexFor (n, block.getParameterValue (p + AudioMixerProcessor::output)),
                                       juce::dontSendNotification);
    outputChoice.addListener (this);
    addAndMakeVisible (outputChoice);

    nameLabel = std::make_unique<VantorLabel> (nullptr, 2);
    nameLabel->setFontSize (24);
    nameLabel->setLabelText (block.getChannelName (strip));
    // Lets clicks fall through to the strip, so a double-click on the name reaches
    // mouseDoubleClick.
    nameLabel->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*nameLabel);

    inputModeButton.setTooltip ("Input mode. Click to switch between mono and stereo");
    inputModeButton.addListener (this);
    addAndMakeVisible (inputModeButton);

    soloButton.setToggleState (block.getParameterValue (p + AudioMixerProcessor::solo) > 0.5f, juce::dontSendNotification);
    muteButton.setToggleState (block.getParameterValue (p + AudioMixerProcessor::mute) > 0.5f, juce::dontSendNotification);
    // Must follow the creation of the knob, whose caption this call sets.
    showInputMode (block.isMonoInput (strip));

    // Kept last: the size change calls resized(), which dereferences the meters, fader, knob and
    // name label.
    setSize (stripWidth, stripHeight);
}

// Defined here because the header only forward-declares the widget types, and unique_ptr needs
// them complete to delete them.
AudioMixerChannelComponent::~AudioMixerChannelComponent() = default;

void AudioMixerChannelComponent::showInputMode (bool isMono)
{
    mono = isMono;
    const auto icon = makeInputIcon (! isMono);
    // The first flag keeps the bounds given by resized() instead of fitting the button to the
    // image. All three states share one icon; hover and press differ by the tint laid over it.
    inputModeButton.setImages (false, true, true,
                               icon, 1.0f, {},
                               icon, 1.0f, juce::Colour (0x81235b99),
                               icon, 1.0f, juce::Colour (0x81235b99));
    knob->setCaption (isMono ? panCaption : balanceCaption);
}

void AudioMixerChannelComponent::showParameter (int kind, float value)
{
    switch (kind)
    {
        case AudioMixerProcessor::volume:  fader->setWidgetValue (value, true); break;
        case AudioMixerProcessor::balance: knob->setWidgetValue (value, true); break;
        // Silent on purpose, as for mute: a notification would make JUCE call buttonClicked, which
        // would write the opposite value back to the block.
        case AudioMixerProcessor::solo:    soloButton.setToggleState (value > 0.5f, juce::dontSendNotification); break;
        case AudioMixerProcessor::mute:    muteButton.setToggleState (value > 0.5f, juce::dontSendNotification); break;
        case AudioMixerProcessor::output:
        {
            const int index = pairIndexFor (block.getNumStrips(), value);

            // The notification makes comboBoxChanged run later and write the value snapped to its
            // list step: with 8 strips, 0.5 selects index 3 and is written back as 3/7, about
            // 0.43. An unchanged index writes nothing.
            if (outputChoice.getSelectedItemIndex() != index)
                outputChoice.setSelectedItemIndex (index, juce::sendNotificationAsync);
            break;
        }
        default: break;
    }
}

void AudioMixerChannelComponent::showLevels (float left, float right)
{
    leftMeter->setWidgetValue (left, true);
    rightMeter->setWidgetValue (right, true);
}

void AudioMixerChannelComponent::showName (const juce::String& name)
{
    nameLabel->setLabelText (name);
}

void AudioMixerChannelComponent::renameTo (const juce::String& name)
{
    block.setChannelName (strip, name);
    showName (name);
    UtilityBlockHost::broadcast (block, NotificationNames::rackSpaceModified);

    // A strip in the global rackspace sends a second message after the general one; a block
    // without a rackspace sends only the first.
    if (block.owningRackSpace != nullptr && block.owningRackSpace->isGlobalRackspace())
        UtilityBlockHost::broadcast (block, NotificationNames::showGlobalRackSpace);
}

void AudioMixerChannelComponent::clickSolo (bool exclusive)
{
    // Read before the loop, since clearing the solos may change the button through showParameter.
    // The loop clears this strip too, so an exclusive click on a lit solo leaves no strip soloed.
    const bool wasOn = soloButton.getToggleState();

    if (exclusive)
        for (int k = 0; k < block.getNumStrips(); ++k)
            block.setParameterValue (AudioMixerProcessor::kindsPerStrip * k + AudioMixerProcessor::solo, 0.0f);

    block.setParameterValue (AudioMixerProcessor::kindsPerStrip * strip + AudioMixerProcessor::solo, wasOn ? 0.0f : 1.0f);
}

void AudioMixerChannelComponent::toggleInputMode()
{
    // Works on a copy of the layout, in which the input bus index equals the strip index; a strip
    // without a bus changes nothing.
    auto layout = block.getBusesLayout();

    if (! juce::isPositiveAndBelow (strip, layout.inputBuses.size()))
        return;

    // Any set other than stereo counts as mono here and switches to stereo.
    const bool toStereo = layout.inputBuses.getReference (strip) != juce::AudioChannelSet::stereo();
    layout.inputBuses.getReference (strip) = toStereo ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
    showInputMode (! toStereo);

    // In a rackspace the change goes through the rackspace, which reconnects the block;
    // a block outside any graph takes it directly.
    if (auto* window = findParentComponentOfClass<PluginWindow>())
    {
        if (auto* rackspace = window->getRackSpace(); rackspace != nullptr && window->getNodeId() != 0)
            rackspace->setPluginBusesLayout (window->getNodeId(), layout);
    }
    else if (block.owningRackSpace == nullptr)
    {
        block.setBusesLayout (layout);
    }
}

void AudioMixerChannelComponent::buttonClicked (juce::Button* button)
{
    const int p = AudioMixerProcessor::kindsPerStrip * strip;

    // The listener call carries no modifiers, so the Alt key is read as it is at this moment. The
    // buttons do not toggle themselves on a click, so their state is still the old one and its
    // opposite is written.
    if (button == &soloButton)
        clickSolo (juce::ModifierKeys::getCurrentModifiersRealtime().isAltDown());
    else if (button == &muteButton)
        block.setParameterValue (p + AudioMixerProcessor::mute, muteButton.getToggleState() ? 0.0f : 1.0f);
    else if (button == &inputModeButton)
        toggleInputMode();
}

void AudioMixerChannelComponent::comboBoxChanged (juce::ComboBox* box)
{
    const int n = block.getNumStrips();

    // With a single strip the divisor would be 0, and an empty selection has index -1; neither is
    // written. Otherwise the index is spread over 0 to 1: with 8 strips, index 7 gives 1.0.
    if (box == &outputChoice && n > 1 && outputChoice.getSelectedItemIndex() >= 0)
        block.setParameterValue (AudioMixerProcessor::kindsPerStrip * strip + AudioMixerProcessor::output,
                                 (float) outputChoice.getSelectedItemIndex() / (float) (n - 1));
}

void AudioMixerChannelComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    // The prompt starts from the current name and returns the entry in the same variable; if it
    // reports false, the name stays.
    auto text = block.getChannelName (strip);

    if (askForText ("Channel Label", "Type in a label for this channel.", text, true))
        renameTo (text);
}

void AudioMixerChannelComponent::paint (juce::Graphics& g)
{
    drawRoundedBoxWithShadow (g, 2, 2, getWidth() - 4, getHeight() - 4, 4);
}

// Positions are fixed for the 106 x 400 strip and do not scale with the component, so a new strip
// size needs new numbers here.
void AudioMixerChannelComponent::resized()
{
    numberLabel.setBounds (0, 8, 64, 24);
    soloButton.setBounds (24, 254, 26, 24);
    muteButton.setBounds (56, 254, 26, 24);
    leftMeter->setBounds (6, 40, 16, 208);
    fader->setBounds (32, 40, 36, 208);
    knob->setBounds (12, 280, 82, 82);
    outputChoice.setBounds (8, 372, 88, 18);
    rightMeter->setBounds (16, 40, 16, 208);
    nameLabel->setBounds (74, 40, 28, 208);
    inputModeButton.setBounds (72, 8, 24, 24);
}
