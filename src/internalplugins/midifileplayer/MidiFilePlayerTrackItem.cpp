/*
 * Builds one row of the track list and turns its controls into parameter changes on the processor.
 * The two checkboxes report through buttonClicked, the channel field through its onValueEntered
 * callback, and both paths find their parameter from the track's index. The instrument name and
 * the channel use are plain labels that are filled in from outside and send nothing back.
 */
#include "internalplugins/midifileplayer/MidiFilePlayerTrackItem.h"

#include "internalplugins/midifileplayer/MidiFilePlayerAudioProcessor.h"
#include "internalplugins/midifileplayer/MidiFilePlayerEditorComponent.h"

namespace
{
    const juce::Colour orange (0xfff2b20d);
}

MidiFilePlayerTrackItem::MidiFilePlayerTrackItem (MidiFilePlayerEditorComponent& o, int t, const juce::String& name)
    : tglTrackName (name), cbMap ("Map"), owner (o), track (t)
{
    tglTrackName.setName ("tglTrackName");
    tglTrackName.setButtonText (name);
    tglTrackName.setTooltip ("Track name");
    cbMap.setName ("cbMap");
    cbMap.setButtonText ("Map");
    cbMap.setTooltip ("When enabled all MIDI events are mapped to a specified channel");

    for (auto* b : { &tglTrackName, &cbMap })
    {
        b->tickColour = orange;
        b->setColour (juce::ToggleButton::textColourId, orange);
        b->addListener (this);
        addAndMakeVisible (*b);
    }

    lblTrackNumber.setText (juce::String (track + 1), juce::dontSendNotification);
    lblTrackNumber.setFont (juce::Font (22.0f));
    lblTrackNumber.setBounds (0, 6, 36, 32);
    lblInstrumentName.setFont (juce::Font (15.0f));
    lblChannelNumber.setFont (juce::Font (15.0f));
    // Placeholder until setChannelInfo replaces it.
    lblChannelNumber.setText ("Channel: multi", juce::dontSendNotification);

    for (auto* l : { &lblTrackNumber, &lblInstrumentName, &lblChannelNumber })
    {
        l->setJustificationType (juce::Justification::centredLeft);
        l->setEditable (false);
        l->setColour (juce::Label::textColourId, orange);
        addAndMakeVisible (*l);
    }

    fMidiChannelComponent2.setFont (juce::Font (15.0f));
    fMidiChannelComponent2.setJustificationType (juce::Justification::centred);
    fMidiChannelComponent2.setColour (juce::Label::textColourId, orange);
    fMidiChannelComponent2.setTooltip ("All events on this track will be mapped to this channel number");
    fMidiChannelComponent2.setRange (1, 16, "-1234567890.:");
    // The callback captures this, which is sound because the field is a member and goes away with
    // the row.
    fMidiChannelComponent2.onValueEntered = [this] (juce::String, double value)
    {
        // The fraction is cut off before the clamp, so 3.7 gives 3, 0 gives 1 and 20 gives 16.
        const int channel = juce::jlimit (1, 16, (int) value);
        // Channels 1 to 16 are spread evenly over the parameter range 0 to 1: channel 1 gives 0,
        // channel 10 gives 9 / 15 = 0.6 and channel 16 gives 1. Code that reads the parameter back
        // must use the same scale.
        owner.getProcessor().setParameter (MidiFilePlayerAudioProcessor::firstTrackParameter + 4 * track
                                           + MidiFilePlayerAudioProcessor::mapChannelNumber,
                                           (float) (channel - 1) / 15.0f);
    };
    // Added without being made visible, so the field stays hidden until something shows it.
    addChildComponent (fMidiChannelComponent2);

    // Kept last, since the size change calls resized, which lays out the children added above.
    setSize (600, 44);
}

MidiFilePlayerTrackItem::~MidiFilePlayerTrackItem()
{
    tglTrackName.removeListener (this);
    cbMap.removeListener (this);
}

void MidiFilePlayerTrackItem::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x20000000));
    g.setColour (juce::Colour (0x32808080));
    g.drawHorizontalLine (0, 0.0f, (float) getWidth());
}

void MidiFilePlayerTrackItem::resized()
{
    // The right-hand controls are placed back from the right edge, so a wider row gives its extra
    // space to the track and instrument names.
    const int w = getWidth();
    tglTrackName.setBounds (40, 3, w - 176, 24);
    cbMap.setBounds (w - 104, 2, 69, 24);
    lblInstrumentName.setBounds (66, 22, w - 170, 24);
    lblChannelNumber.setBounds (w - 104, 22, 103, 24);
    fMidiChannelComponent2.setBounds (w - 46, 3, 40, 24);
}

// Changes the label alone and leaves the mapping controls and the parameters as they are. A value
// outside -1 to 16 clears the text.
void MidiFilePlayerTrackItem::setChannelInfo (int channel)
{
    juce::String text;

    if (channel == -1)
        text = "Multiple";
    else if (channel == 0)
        text = "No channel events";
    else if (channel >= 1 && channel <= 16)
        text = "Channel " + juce::String (channel);

    lblChannelNumber.setText (text, juce::dontSendNotification);
}

void MidiFilePlayerTrackItem::buttonClicked (juce::Button* button)
{
    // Each track's parameters start 4 after those of the track before, so track index 2 starts at
    // firstTrackParameter + 8. The enum values added below are offsets within that group.
    const int base = MidiFilePlayerAudioProcessor::firstTrackParameter + 4 * track;
    const float value = button->getToggleState() ? 1.0f : 0.0f;

    if (button == &tglTrackName)
        owner.getProcessor().setParameter (base + MidiFilePlayerAudioProcessor::trackEnable, value);
    else if (button == &cbMap)
        owner.getProcessor().setParameter (base + MidiFilePlayerAudioProcessor::mappingEnable, value);
}
