/*
 * Shows the block's five parameters in two channel boxes and two checkboxes, and writes the user's
 * choices back to the block. Control runs in a loop: a click or selection calls setParameterValue,
 * the block stores the value and posts updateControls, and that call redraws the controls from the
 * block. updateControls sends no notifications, which is what ends the loop. Combo box item ids
 * are the channel numbers themselves, with a separate id for OMNI.
 */
#include "internalplugins/MidiChannelRemapperEditor.h"

#include "internalplugins/MidiChannelRemapperProcessor.h"
#include "ui/VantorLookAndFeel.h"
#include "ui/WidgetArtwork.h"

#include <cmath>

MidiChannelRemapperEditor::MidiChannelRemapperEditor (MidiChannelRemapperProcessor& b)
    : juce::AudioProcessorEditor (b), block (b), logo (WidgetArtwork::makeAlertLogo())
{
    setUpLabel (inputChannelLabel, TRANS ("Input channel"), juce::Justification::centredRight);
    setUpLabel (lblOutputChannel, TRANS ("Output channel"), juce::Justification::centredRight);
    setUpLabel (descriptionLabel, TRANS ("Set the MIDI input channel that is allowed through. \nAll other channels are muted."),
                juce::Justification::centredLeft);

    tbBlock.setButtonText (TRANS ("Block all MIDI Traffic"));
    tbBlock.setTooltip (TRANS ("All incoming events will be blocked when checked"));
    tbBlock.addListener (this);
    addAndMakeVisible (tbBlock);

    tbRemapChannel.setButtonText (TRANS ("Use a different output channel (remap the input channel)"));
    tbRemapChannel.setTooltip (TRANS ("If enabled you can remap the input channel to the output channel"));
    tbRemapChannel.addListener (this);
    addAndMakeVisible (tbRemapChannel);

    for (auto* box : { &cbInputChannel, &cbOutputChannel })
    {
        box->setEditableText (false);
        box->setJustificationType (juce::Justification::centredLeft);
        box->setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));

        // Ids start at 1 because a juce::ComboBox reserves 0 for "nothing selected"; with id equal
        // to channel, no lookup is needed in either direction.
        for (int ch = 1; ch <= 16; ++ch)
            box->addItem (juce::String (ch), ch);

        box->addListener (this);
        addAndMakeVisible (*box);
    }

    cbInputChannel.setTooltip (TRANS ("Input channel"));
    cbInputChannel.setTextWhenNothingSelected ("OMNI");
    cbInputChannel.addSeparator();
    // Only the input box gets this item. Its id lies far outside 1 ... 16, so it can't be mistaken
    // for a channel.
    cbInputChannel.addItem ("OMNI", omniItemId);
    cbOutputChannel.setTooltip (TRANS ("Output channel"));
    cbOutputChannel.setTextWhenNothingSelected ("16");

    // Registered once the controls are filled in. The setSize call below lays them out, and
    // updateControls then shows the block's current values.
    block.setOpenEditor (this);
    setSize (420, 160);
    updateControls();
}

MidiChannelRemapperEditor::~MidiChannelRemapperEditor()
{
    // The block drops its pointer to the editor before the editor's controls are destroyed.
    block.setOpenEditor (nullptr);
    block.editorBeingDeleted (this);
}

void MidiChannelRemapperEditor::setUpLabel (juce::Label& label, const juce::String& text, juce::Justification justification)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (15.0f, juce::Font::plain));
    label.setJustificationType (justification);
    label.setEditable (false, false, false);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (label);
}

void MidiChannelRemapperEditor::updateControls()
{
    using P = MidiChannelRemapperProcessor;

    // A notification here would come back through comboBoxChanged, and writing an input channel
    // switches OMNI off in the block. In OMNI mode the stored channel is therefore hidden behind
    // the OMNI item.
    if (block.isOmni())
        cbInputChannel.setSelectedId (omniItemId, juce::dontSendNotification);
    else
        cbInputChannel.setSelectedId ((int) std::lround (block.getParameterValue (P::inputChannelParameter) * 15.0f + 1.0f), juce::dontSendNotification);

    // Turns the 0 ... 1 value back into a channel. Channel 10 is stored as 9 / 15 = 0.6, and 0.6 *
    // 15 + 1 gives 10; rounding absorbs the float error that a plain cast could turn into 9.
    cbOutputChannel.setSelectedId ((int) std::lround (block.getParameterValue (P::outputChannelParameter) * 15.0f + 1.0f), juce::dontSendNotification);
    cbOutputChannel.setEnabled (block.isRemapping());
    lblOutputChannel.setEnabled (cbOutputChannel.isEnabled());
    tbBlock.setToggleState (block.getParameterValue (P::blockAllParameter) >= 0.5f, juce::dontSendNotification);
    tbRemapChannel.setToggleState (block.getParameterValue (P::remapChannelParameter) >= 0.5f, juce::dontSendNotification);
}

void MidiChannelRemapperEditor::buttonClicked (juce::Button* button)
{
    using P = MidiChannelRemapperProcessor;
    // JUCE has already flipped the toggle when the click arrives, so this is the new state.
    const float value = button->getToggleState() ? 1.0f : 0.0f;

    if (button == &tbBlock)
        block.setParameterValue (P::blockAllParameter, value);
    else if (button == &tbRemapChannel)
        block.setParameterValue (P::remapChannelParameter, value);
}

void MidiChannelRemapperEditor::comboBoxChanged (juce::ComboBox* box)
{
    using P = MidiChannelRemapperProcessor;
    const int id = box->getSelectedId();

    // Nothing is selected, so there is no channel to write; id 0 would otherwise become -1 / 15.
    if (id == 0)
        return;

    if (box == &cbInputChannel)
    {
        // OMNI has its own parameter. Choosing a numbered channel needs no second write to leave
        // OMNI, because storing the input channel clears that mode in the block.
        if (id == omniItemId)
            block.setParameterValue (P::omniModeParameter, 1.0f);
        else
            block.setParameterValue (P::inputChannelParameter, (float) (id - 1) / 15.0f);
    }
    else if (box == &cbOutputChannel)
    {
        // The inverse of the conversion in updateControls: id 1 gives 0.0 and id 16 gives 1.0.
        block.setParameterValue (P::outputChannelParameter, (float) (id - 1) / 15.0f);
    }
}

void MidiChannelRemapperEditor::paint (juce::Graphics& g)
{
    VantorLookAndFeel::fillWithBackgroundTile (g, *this, juce::Colours::darkgrey);
    g.setColour (juce::Colour (0xfff0f8ff));
    // A one-pixel line between the description above and the controls, which start at y = 72.
    g.fillRect (0, 60, getWidth(), 1);

    if (logo.isValid())
        g.drawImage (logo, juce::Rectangle<float> (8.0f, 4.0f, 48.0f, 48.0f), juce::RectanglePlacement::centred);
}

void MidiChannelRemapperEditor::resized()
{
    // Fixed positions for the 420 by 160 size set in the constructor; the right-hand controls end
    // at x = 408. A change of that size has to be matched here.
    inputChannelLabel.setBounds (8, 72, 104, 24);
    lblOutputChannel.setBounds (216, 72, 112, 24);
    tbBlock.setBounds (16, 128, 168, 24);
    descriptionLabel.setBounds (64, 8, 344, 40);
    tbRemapChannel.setBounds (16, 104, 392, 24);
    cbInputChannel.setBounds (112, 72, 80, 24);
    cbOutputChannel.setBounds (328, 72, 80, 24);
}
